/*
 * Turns its object each update by speed times the frame's delta time.
 */
#include "effects/SimpleRotator.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

void SimpleRotator::Update() {
    gameObject()->Rotate(glm::vec3(0, 1, 0), speed * engine::Time::deltaTime, engine::Space::World);
}
