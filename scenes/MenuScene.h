// The menu scene (scene 0, the first of the application): the camera framing the demo tower on
// any window shape, the gradient background and, under the camera, the "MenuBackground" parent
// of the background's light effects,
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

    // The reference window the view is laid out for, in pixels.
    static constexpr float screenWidth = 540.0f;
    static constexpr float screenHeight = 960.0f;
};

// Half the width and half the height, in world units, that the menu camera shows at a distance in
// front of it in a window of the reference shape. Background effects under the camera's
// "MenuBackground" child (whose local +z looks into the scene) are placed with it.
glm::vec2 MenuSceneViewHalfSize(float depth);

// Builds scene 0. Registered with the world as the menu scene.
void BuildMenuScene();
