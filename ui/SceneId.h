// The build's scenes by number: the main menu is the first scene of the application, the game the
// second. Everything that loads a scene names it here.
#pragma once

#include "engine/core/World.h"

enum class SceneId : int {
    MAIN_MENU = 0,
    GAME = 1,
};

inline void LoadScene(SceneId scene) {
    engine::World::Get().LoadScene(static_cast<int>(scene));
}
