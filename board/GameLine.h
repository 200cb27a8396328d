// One line of the tower: a horizontal layer of four slots around the tower axis, each holding a
// piece (a child scene object carrying a ColoredMesh) or nothing, and the mark that the line is
// complete and waits for its removal. Slot numbers always name cells of the tower, in the frame
// of the game world container; the board renumbers a turned or flipped player line so that this
// holds for it too.
#pragma once

#include <array>

#include "engine/core/Component.h"

namespace engine {
class GameObject;
}

// Slots in a line. Every array of line pieces has exactly this many entries.
inline constexpr int NO_PIECES = 4;

class GameLine : public engine::Component {
public:
    // The line has been queued for removal; cleared each time the clone comes out of its pool.
    bool isRemoving = false;
    // linePieces[s] is the piece in slot s, or nullptr. The same array serves the component's
    // whole life: entries are emptied, never the array replaced.
    std::array<engine::GameObject*, NO_PIECES> linePieces{};

    bool IsRemoving() const { return isRemoving; }
    void SetIsRemoving(bool value) { isRemoving = value; }
    std::array<engine::GameObject*, NO_PIECES>& LinePieces() { return linePieces; }
    const std::array<engine::GameObject*, NO_PIECES>& LinePieces() const { return linePieces; }

    // Filled slots.
    int PieceCount() const;

protected:
    void OnEnable() override;
};
