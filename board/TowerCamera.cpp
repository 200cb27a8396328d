#include "board/TowerCamera.h"

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>

#include "board/SpawnController.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace {

// Past this the lowest ray of the view no longer meets the axis below.
constexpr float kSteepest = glm::radians(89.0f);

}  // namespace

TowerCamera::Pose TowerCamera::PoseAt(float framing) const {
    const float half = glm::radians(fieldOfView * 0.5f);
    const float basePitch = glm::radians(pitch);
    // The normal framing, and where the zone's middle shows in it: its angle above the view's axis
    // and its distance from the camera. Both framings keep that angle, so the point keeps its
    // place on the screen.
    const float baseHeight = viewTop - minDistance * std::tan(half - basePitch);
    const float rise = zoneMiddle - baseHeight;
    const float above = std::atan2(rise, minDistance) + basePitch;
    const float nearest = std::hypot(minDistance, rise);
    const float farthest = nearest * maxDistance / std::max(minDistance, 1e-3f);

    const float back = std::clamp(framing, 0.0f, 1.0f);
    const float tilt = std::clamp(framing - 1.0f, 0.0f, 1.0f);
    const float range = nearest + (farthest - nearest) * back;
    const float look = basePitch + (glm::radians(maxPitch) - basePitch) * tilt;
    // The line of sight to the zone's middle rises (above - look) over the horizontal.
    const float sight = above - look;
    return {zoneMiddle - range * std::sin(sight), range * std::cos(sight), glm::degrees(look)};
}

float TowerCamera::LowestShown(float framing) const {
    const Pose pose = PoseAt(framing);
    const float half = glm::radians(fieldOfView * 0.5f);
    const float underAxis = std::atan((2.0f * towerLow - 1.0f) * std::tan(half));
    const float lowest = glm::radians(pose.pitch) + underAxis;
    if (lowest >= kSteepest) return -1e6f;
    return pose.height - pose.distance * std::tan(lowest);
}

float TowerCamera::TargetFraming() const {
    if (!board || board->spawnedClones.empty()) return 0.0f;
    const float wanted = board->spawnedClones.back()->position().y - towerMargin;
    if (LowestShown(0.0f) <= wanted) return 0.0f;
    if (LowestShown(kMaxFraming) > wanted) return kMaxFraming;
    // Each framing shows at least as far down as the one before: halve the interval.
    float low = 0.0f;
    float high = kMaxFraming;
    for (int i = 0; i < 24; ++i) {
        const float mid = 0.5f * (low + high);
        (LowestShown(mid) <= wanted ? high : low) = mid;
    }
    return high;
}

void TowerCamera::PlaceAt(float framing) {
    framing_ = std::clamp(framing, 0.0f, kMaxFraming);
    const Pose pose = PoseAt(framing_);
    gameObject()->SetPosition(glm::vec3(0.0f, pose.height, -pose.distance));
    gameObject()->SetEulerAngles(glm::vec3(pose.pitch, 0.0f, 0.0f));
    if (!fogged) return;
    // The fog starts in front of the axis, or in front of the tower's top when the camera looks
    // down at it from far above, so the top lines stay clear and what is below them fades.
    float start = pose.distance - fogNear;
    if (board && !board->spawnedClones.empty()) {
        const float down = glm::radians(pose.pitch);
        const float below = pose.height - board->spawnedClones.back()->position().y;
        const float topDepth = pose.distance * std::cos(down) + below * std::sin(down);
        start = std::max(start, topDepth - fogNear - 1.0f);
    }
    fogged->fogStart = start;
    fogged->fogEnd = start + fogNear + fogFar;
}

void TowerCamera::Start() {
    PlaceAt(TargetFraming());
}

void TowerCamera::LateUpdate() {
    const float target = TargetFraming();
    const float dt = engine::Time::deltaTime;
    if (smoothTime <= 0.0f || dt <= 0.0f) {
        speed_ = 0.0f;
        PlaceAt(dt > 0.0f ? target : framing_);
        return;
    }
    // A critically damped spring: the framing sets off and settles without a jolt, and a large
    // change (a restart, a cleared stack) is taken at no more than maxSpeed.
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float reach = maxSpeed * smoothTime;
    const float change = std::clamp(framing_ - target, -reach, reach);
    const float goal = framing_ - change;
    const float pull = (speed_ + omega * change) * dt;
    speed_ = (speed_ - omega * pull) * decay;
    float next = goal + (change + pull) * decay;
    // No overshoot past the goal.
    if ((goal > framing_) == (next > goal)) {
        next = goal;
        speed_ = 0.0f;
    }
    PlaceAt(next);
}
