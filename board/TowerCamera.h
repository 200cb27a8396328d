// Keeps the tower in the picture. The camera looks at the tower with a fixed pitch and field of
// view and keeps the top of its view at a fixed world height (the player zone, with room for the
// HUD). Removed lines make the tower sink: when its top goes below the lowest point the view
// shows, the camera backs away along its view axis until a few of the tower's top lines show
// again, and comes back as the tower rises, easing both ways. The fog of the pieces' material
// moves with the distance, so what is far below still fades into the background.
#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/render/Render.h"

class SpawnController;

class TowerCamera : public engine::Component {
public:
    SpawnController* board = nullptr;
    // Fog of this material follows the camera's distance.
    std::shared_ptr<engine::Material> fogged;
    // Degrees the view looks down, and the vertical field of view.
    float pitch = 11.0f;
    float fieldOfView = 46.0f;
    // World height that stays at the top edge of the view.
    float viewTop = 10.0f;
    // Height below the tower's top line that stays in view.
    float towerMargin = 4.0f;
    // Distance of the camera from the tower axis, nearest (the normal framing) and farthest.
    float minDistance = 17.0f;
    float maxDistance = 38.0f;
    // Seconds for the distance to close most of the way to its goal.
    float smoothTime = 0.5f;
    // Fog from (distance - fogNear) to (distance + fogFar) in view depth.
    float fogNear = 3.0f;
    float fogFar = 9.0f;

    // The distance the camera heads for, for the tower as it is now.
    float TargetDistance() const;
    // Places the camera at a distance from the axis with the view's top edge at viewTop.
    void PlaceAt(float distance);
    float distance() const { return distance_; }

protected:
    void Start() override;
    void LateUpdate() override;

private:
    float distance_ = 0.0f;
};
