// The colour sequence of new tower lines: each call gives the next line's colour, fading in RGB
// from one random piece colour to another over a band of stepColor lines, then picking a new
// target. The board makes one per game and the menu one per visit; each asks it once per line
// it builds, whatever that line ends up showing, so the bands stay in step with the tower.
#pragma once

#include "colour/ColorUtils.h"
#include "engine/core/Color.h"

class StackColorHandler {
public:
    // Start of the current band; the first call replaces it before it is ever shown.
    engine::Color colorFrom = ColorUtils::GetRandomColor();
    // End of the current band, drawn after colorFrom.
    engine::Color colorTo = ColorUtils::GetRandomColor();
    // Calls per band.
    int stepColor = 16;
    // Calls so far.
    int count = 0;

    engine::Color GetNextColor();
};
