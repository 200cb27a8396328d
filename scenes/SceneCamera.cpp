/*
 * Makes the camera and light that a scene starts from. Both functions create their objects anew on
 * each call, so a scene calls each of them once while it is being built.
 */
#include "scenes/SceneCamera.h"

#include <glm/glm.hpp>

SceneCamera CreateSceneCamera(float fieldOfViewDegrees) {
    SceneCamera made;
    made.object = engine::GameObject::Create("Main Camera");
    made.camera = made.object->AddComponent<engine::Camera>();
    made.camera->fieldOfViewDegrees = fieldOfViewDegrees;
    made.camera->nearPlane = 0.3f;
    made.camera->farPlane = 120.0f;
    made.background = std::make_shared<engine::Material>(engine::ShaderKind::Gradient);
    made.background->SetColor("_TopColor", kFirstTopColor);
    made.background->SetColor("_BottomColor", kFirstBottomColor);
    // The camera and the returned struct refer to the same material, so a colour set later through
    // the struct changes the background on screen.
    made.camera->background = made.background;
    made.camera->clearColor = kFirstBottomColor;
    return made;
}

void CreateSceneLight() {
    auto* light = engine::GameObject::Create("Directional Light")->AddComponent<engine::Light>();
    // From the upper left, on the camera's side of the tower.
    light->direction = glm::normalize(glm::vec3(0.45f, -0.85f, 0.55f));
    light->ambient = engine::Color(0.52f, 0.52f, 0.56f, 1.0f);
}
