#include "board/TowerCamera.h"

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>

#include "board/SpawnController.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace {

// Vertical extent of the view on the tower axis per unit of distance, above and below the axis
// point straight ahead.
float Above(float pitch, float halfFov) {
    return std::tan(glm::radians(halfFov - pitch));
}
float Below(float pitch, float halfFov) {
    return std::tan(glm::radians(halfFov + pitch));
}

}  // namespace

float TowerCamera::TargetDistance() const {
    if (!board || board->spawnedClones.empty()) return minDistance;
    const float towerTop = board->spawnedClones.back()->position().y;
    const float span = viewTop - (towerTop - towerMargin);
    const float perUnit = Above(pitch, fieldOfView * 0.5f) + Below(pitch, fieldOfView * 0.5f);
    return std::clamp(span / perUnit, minDistance, maxDistance);
}

void TowerCamera::PlaceAt(float distance) {
    distance_ = distance;
    const float height = viewTop - distance * Above(pitch, fieldOfView * 0.5f);
    gameObject()->SetPosition(glm::vec3(0.0f, height, -distance));
    gameObject()->SetEulerAngles(glm::vec3(pitch, 0.0f, 0.0f));
    if (fogged) {
        fogged->fogStart = distance - fogNear;
        fogged->fogEnd = distance + fogFar;
    }
}

void TowerCamera::Start() {
    PlaceAt(TargetDistance());
}

void TowerCamera::LateUpdate() {
    const float target = TargetDistance();
    const float dt = engine::Time::deltaTime;
    const float blend = smoothTime > 0.0f ? 1.0f - std::exp(-dt / smoothTime) : 1.0f;
    PlaceAt(distance_ + (target - distance_) * blend);
}
