// The slow drift of the background theme: each call gives the next three colours (strong shade,
// pale shade, translucent white) on the way from one palette triple to the next, 1500 steps per
// drift.
#pragma once

#include <array>

#include "engine/core/Color.h"

class ThemeColorHandler {
public:
    ThemeColorHandler();

    std::array<engine::Color, 3> colorFrom{};
    std::array<engine::Color, 3> colorTo{};
    int stepColor = 1500;
    int count = 0;
    // Alpha given to the third colour of every triple.
    float alpha = 0.6705f;

    std::array<engine::Color, 3> GetNextColor();

private:
    void LoadRandomTriple(std::array<engine::Color, 3>& into) const;
};
