// One BRICK PICK target: a colour to remove and how many pieces of it are still to go.
#pragma once

#include "engine/core/Color.h"

struct BrickPickColor {
    engine::Color brickPickColors;
    int brickPickCounts = 0;

    BrickPickColor(engine::Color brickPickColors_, int brickPickCounts_)
        : brickPickColors(brickPickColors_), brickPickCounts(brickPickCounts_) {}
};
