// What both scenes start from: a camera whose background is a vertical gradient in the first
// theme colours, and the directional light from the upper left on the camera's side of the tower.
// Each scene then places the camera and takes the background material for its theme drift.
#pragma once

#include <memory>

#include "engine/core/Color.h"
#include "engine/core/GameObject.h"
#include "engine/render/Render.h"

// The first colours of the background and the fog; the theme drift takes over at once.
inline constexpr engine::Color kFirstTopColor{33 / 255.0f, 150 / 255.0f, 243 / 255.0f, 1.0f};
inline constexpr engine::Color kFirstBottomColor{187 / 255.0f, 222 / 255.0f, 251 / 255.0f, 1.0f};

struct SceneCamera {
    engine::GameObject* object = nullptr;
    engine::Camera* camera = nullptr;
    // The gradient behind everything, with "_TopColor" and "_BottomColor".
    std::shared_ptr<engine::Material> background;
};

// Creates "Main Camera" with the given vertical field of view and its gradient background.
SceneCamera CreateSceneCamera(float fieldOfViewDegrees);
// Creates "Directional Light", the scene's one light.
void CreateSceneLight();
