#include "scenes/Scenes.h"

#include "engine/World.h"
#include "scenes/GameScene.h"
#include "scenes/PlaceholderScene.h"

void RegisterScenes() {
    engine::World::Get().RegisterScene(0, BuildPlaceholderScene);
    engine::World::Get().RegisterScene(1, BuildGameScene);
}
