// The piece palette: the colour of each of the twelve piece shapes, and of the mirrored forms
// of the three that look different upside down. Compile-time data: reading a colour never
// allocates.
#pragma once

#include <array>

#include "engine/core/Color.h"

class PiecePalette {
public:
    PiecePalette() = delete;

    // The piece shapes the palette colours, numbered 0..11 (board/FallingPatterns.h).
    static constexpr int kShapes = 12;

    // Patterns 9..11 look different upside down, so their mirrored forms get colours of their
    // own this many entries further on.
    static constexpr int COLOR_REVERSE_OFFSET = 3;

    // Entry i colours pattern i; entries 12..14 colour the mirrored forms of patterns 9..11.
    static constexpr std::array<engine::Color32, 15> colorPatterns = {{
        {179, 233, 255, 255},  //  0 #B3E9FF
        {33, 237, 255, 255},   //  1 #21EDFF
        {206, 255, 51, 255},   //  2 #CEFF33
        {154, 255, 230, 255},  //  3 #9AFFE6
        {167, 255, 143, 255},  //  4 #A7FF8F
        {149, 255, 93, 255},   //  5 #95FF5D
        {218, 235, 22, 255},   //  6 #DAEB16
        {255, 196, 177, 255},  //  7 #FFC4B1
        {255, 64, 92, 255},    //  8 #FF405C
        {255, 104, 75, 255},   //  9 #FF684B
        {255, 106, 111, 255},  // 10 #FF6A6F
        {255, 60, 64, 255},    // 11 #FF3C40
        {255, 185, 255, 255},  // 12 #FFB9FF
        {254, 95, 255, 255},   // 13 #FE5FFF
        {215, 100, 255, 255},  // 14 #D764FF
    }};

    // The colour of pattern index, upside down when reverse. Expects index 0..11, or 0..14 with
    // reverse false; anything outside the palette gives white.
    static engine::Color GetPatterColor(int index, bool reverse);
};
