// Keeps the player piece readable and the tower's top in the picture. The camera looks at the
// tower axis with a field of view that never changes, and always shows the middle of the player
// zone at the same place on the screen, so the piece stays under the HUD's top row: the point
// stays on one line of sight while the camera moves. When removed lines make the tower sink below
// what the view shows, the camera first backs away along that line of sight, but only so far that
// the piece keeps most of its size; past that it rises and looks further down, turning about the
// player zone, so the tower's top lines show below the piece. Both moves ease in one smooth motion
// and come back as the tower rises. The fog of the pieces' material moves with the camera, so what
// is far below the tower's top still fades into the background.
#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/render/Render.h"

class SpawnController;

class TowerCamera : public engine::Component {
public:
    SpawnController* board = nullptr;
    // Fog of this material follows the camera.
    std::shared_ptr<engine::Material> fogged;
    // Degrees the view looks down in the normal framing, the most it looks down when the tower
    // is far below, and the vertical field of view.
    float pitch = 11.0f;
    float maxPitch = 40.0f;
    float fieldOfView = 46.0f;
    // World height that shows at the top edge of the view in the normal framing.
    float viewTop = 10.1f;
    // World height on the axis that keeps its place on the screen: the middle of the player
    // zone, about which the camera turns when it looks down.
    float zoneMiddle = 6.6f;
    // The tower's top line stays this far above the line across the screen at towerLow (a
    // fraction of the screen's height from its top), so the top lines read below the piece.
    float towerMargin = 0.5f;
    float towerLow = 0.8f;
    // Distance of the camera from the tower axis in the normal framing, and the farthest it backs
    // away (at the normal pitch); their ratio bounds how much smaller the piece may get.
    float minDistance = 17.0f;
    float maxDistance = 20.4f;
    // Seconds for the framing to close most of the way to its goal, and its fastest change in
    // framing units per second.
    float smoothTime = 0.5f;
    float maxSpeed = 1.2f;
    // Fog from (distance - fogNear) to (distance + fogFar) in view depth.
    float fogNear = 3.0f;
    float fogFar = 9.0f;

    // The framing is one number: 0 is the normal framing, 1 the farthest back at the normal
    // pitch, 2 the farthest back at the steepest pitch. Each step shows more of the tower.
    static constexpr float kMaxFraming = 2.0f;
    // The least framing that shows the tower's top lines as the tower is now.
    float TargetFraming() const;
    // Places the camera at a framing.
    void PlaceAt(float framing);
    float framing() const { return framing_; }
    // Height on the axis that shows at towerLow on the screen at a framing.
    float LowestShown(float framing) const;

protected:
    void Start() override;
    void LateUpdate() override;

private:
    struct Pose {
        float height;    // camera height
        float distance;  // from the axis, horizontally
        float pitch;     // degrees down
    };
    Pose PoseAt(float framing) const;

    float framing_ = 0.0f;
    float speed_ = 0.0f;
};
