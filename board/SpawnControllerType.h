// The game modes. The value indexes the mode table (board/GameModes.h), and through it the best
// scores, the unlock thresholds and the leaderboards.
#pragma once

enum class SpawnControllerType : int {
    STANDARD = 0,
    SURVIVAL = 1,
    TIME_CHALLENGE = 2,  // shown as "TIME TRIAL"
    BRICK_PICK = 3,
};

constexpr int kModeCount = 4;

// The shape family of the tower pieces.
enum class ThemeTypes : int { SQUARE = 0, ARCH = 1 };
