/*
 * Ties each SceneId number to its build function, which is handed over as a pointer and not called
 * here.
 */
#include "scenes/Scenes.h"

#include "engine/core/World.h"
#include "scenes/GameScene.h"
#include "scenes/MenuScene.h"
#include "ui/SceneId.h"

void RegisterScenes() {
    engine::World::Get().RegisterScene(static_cast<int>(SceneId::MAIN_MENU), BuildMenuScene);
    engine::World::Get().RegisterScene(static_cast<int>(SceneId::GAME), BuildGameScene);
}
