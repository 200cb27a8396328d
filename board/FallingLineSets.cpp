#include "board/FallingLineSets.h"

#include <algorithm>

namespace {
// More lines than any set can hold (a set never spans more than the tower and the player zone).
constexpr std::size_t kReservedLines = 64;
}  // namespace

FallingLineSets::FallingLineSets() {
    fallingLines.reserve(kReservedLines);
}

bool FallingLineSets::Contains(const GameLine* gameLine) const {
    return std::find(fallingLines.begin(), fallingLines.end(), gameLine) != fallingLines.end();
}

void FallingLineSets::Reset() {
    fallingLines.clear();
    indexToCheck = 0;
    lineStopIndex = 0;
    fallingLineStopIndex = 0;
    bellowLineToStartCheck.fill(nullptr);
    aboveLineToStartCheck.fill(nullptr);
    isFalling = false;
    isPlayerSet = false;
}
