// A group of lines falling together down the tower's shaft until they rest on it: the player's
// dropped piece, or the lines released above removed lines. Besides its lines the record keeps
// what the stack-top search found: per column the tower piece the set will rest on and the set's
// lowest piece, and which column decides the landing. Holds references only; the lines and
// pieces belong to the board's pools.
#pragma once

#include <array>
#include <vector>

#include "board/GameLine.h"

namespace engine {
class GameObject;
}

class FallingLineSets {
public:
    FallingLineSets();

    // The lines of the set, lowest first, one pitch apart.
    std::vector<GameLine*> fallingLines;
    // The deciding column: the one whose gap to its support is smallest; -1 when none was found.
    int indexToCheck = 0;
    // Tower index the line holding the deciding piece takes on landing.
    int lineStopIndex = 0;
    // Index within fallingLines of the line holding the deciding piece.
    int fallingLineStopIndex = 0;
    // Per column, the highest tower piece under the set; nullptr means the floor.
    std::array<engine::GameObject*, NO_PIECES> bellowLineToStartCheck{};
    // Per column, the set's lowest piece; nullptr when the set has none there.
    std::array<engine::GameObject*, NO_PIECES> aboveLineToStartCheck{};
    bool isFalling = false;
    // Made from the player's piece or from one spawn's cubes; informational only.
    bool isPlayerSet = false;

    std::vector<GameLine*>& FallingLines() { return fallingLines; }
    const std::vector<GameLine*>& FallingLines() const { return fallingLines; }
    int IndexToCheck() const { return indexToCheck; }
    void SetIndexToCheck(int value) { indexToCheck = value; }
    int LineStopIndex() const { return lineStopIndex; }
    void SetLineStopIndex(int value) { lineStopIndex = value; }
    int FallingLineStopIndex() const { return fallingLineStopIndex; }
    void SetFallingLineStopIndex(int value) { fallingLineStopIndex = value; }
    std::array<engine::GameObject*, NO_PIECES>& BellowLineToStartCheck() {
        return bellowLineToStartCheck;
    }
    std::array<engine::GameObject*, NO_PIECES>& AboveLineToStartCheck() {
        return aboveLineToStartCheck;
    }
    bool IsFalling() const { return isFalling; }
    void SetIsFalling(bool value) { isFalling = value; }
    bool IsPlayerSet() const { return isPlayerSet; }
    void SetIsPlayerSet(bool value) { isPlayerSet = value; }

    void AddLine(GameLine* gameLine) { fallingLines.push_back(gameLine); }
    bool Contains(const GameLine* gameLine) const;

    // Back to the defaults, keeping the storage of the line list: the board recycles records
    // so that dropping and releasing lines during play does not allocate.
    void Reset();
};
