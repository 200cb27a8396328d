/*
 * Scene components that act on their own object or on the application's shared frame-rate target.
 */
#include "util/SmallComponents.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/UI.h"

void ObjectDisable::DisableObject() {
    gameObject()->SetActive(false);
}

void Frame::Start() {
    engine::Application::targetFrameRate = 60;
}

void FrameRate::Start() {
    engine::Application::targetFrameRate = 60;
}

void SimpleRotator::Update() {
    // Scaling by deltaTime makes speed per second: 10 at 60 fps turns about 0.17 degrees a frame.
    gameObject()->Rotate(glm::vec3(0, 1, 0), speed * engine::Time::deltaTime, engine::Space::World);
}
