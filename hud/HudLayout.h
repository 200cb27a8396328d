// Where the game scene shows the next-piece preview and the BRICK PICK target markers, in
// reference pixels from the top-left corner of the 540 x 960 screen: the scene places them
// there, the HUD puts its labels and counters beside them.
#pragma once

#include <array>
#include <glm/glm.hpp>

struct HudLayout {
    static constexpr glm::vec2 previewPixel{466.0f, 262.0f};
    static constexpr std::array<glm::vec2, 3> brickPickMarkerPixels{
        {{36.0f, 215.0f}, {36.0f, 265.0f}, {36.0f, 315.0f}}};
};
