// The menu scene (scene 0, the first of the application): the camera framing the demo tower on
// any window shape, the gradient background and the background parent for the light effects,
// the turning demo world with its two pre-warmed pools, and the menu's UI: the title, the main
// panel, the mode panel, the locked-mode dialog and the two dialogs of the exit flow, wired to
// MainMenuHandler and ExitPopUpUtils on the menu's root object.
#pragma once

#include <glm/glm.hpp>

struct MenuSceneLayout {
    // The demo tower: sixteen lines a pitch apart, the top one leaving at the limit
    // (MainMenuHandler::kTopLimit) and its replacement coming in at the foot.
    static constexpr int startStepsCount = 16;
    static constexpr float pieceHeight = 1.0f;
    static constexpr float bottomPositionStart = -3.4f;
    static constexpr float rotationSpeed = 12.0f;
    static constexpr float cellOffset = 0.5f;

    // The camera looks along +z at the tower's axis, a little from above. The view's height at
    // the axis (about -1.2 to 11.6) is the same on every window shape, so the tower fills the
    // height of a portrait window and stands in the middle of a landscape one; its top, where
    // lines leave, and its foot, where they come in, stay just out of view.
    static constexpr float fieldOfView = 36.0f;
    static constexpr float cameraPitch = 6.0f;
    static constexpr glm::vec3 cameraPosition{0.0f, 7.3f, -19.7f};

    // The light effects' parent stands behind the tower, seen from the camera.
    static constexpr glm::vec3 backgroundPosition{0.0f, 5.2f, 9.0f};
};

// Builds scene 0. Registered with the world as the menu scene.
void BuildMenuScene();
