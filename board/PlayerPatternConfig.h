// The choice of the next player piece: which shape, upside down or not, the quarter-turn offset
// of its slots and its colour. One record per board, rewritten in place at every spawn; between
// spawns it describes the piece shown in the preview.
#pragma once

#include "engine/core/Color.h"

struct PlayerPatternConfig {
    // Shape, 0..11, into FallingPatterns::fallingPatterns.
    int index = 0;
    // The shape's rows are used from the highest to the lowest.
    bool reverse = false;
    // 0..3, added to every slot number of the shape, modulo 4.
    int lineIndexesOffset = 0;
    engine::Color color{0.0f, 0.0f, 0.0f, 0.0f};
};
