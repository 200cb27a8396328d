// A simple player for the headless runs and the soak tests. When the board is playing, the tower
// is settled (nothing falling, no line waiting for its removal) and the player piece is free to
// move, it tries every turn (0 to 3 quarter turns) with and without a flip, simulates where the
// piece would land on a copy of the tower's slot occupancy, and picks the placement that
// completes the most lines; ties go to the lowest resulting tower, then the fewest holes, then
// the fewest swipes. It then swipes one step per frame (flip first, then turns) and drops.
// There is no randomness of its own: for one seed of the game's source a run plays the same.
#pragma once

#include <array>
#include <cstdint>

#include "engine/core/Component.h"

class SpawnController;
enum class FlipAxis;

class BoardBot : public engine::Component {
public:
    // The board it plays; it stops when the board goes.
    SpawnController* board = nullptr;
    // Swipes go through the touch input (every subscriber hears them) or straight to the board.
    bool useInput = true;
    // After the game-over screen came up: start again in place.
    bool restartWhenOver = false;
    // Swipes spent on one piece before it is dropped as it is.
    int maxSwipesPerPiece = 6;

    // What it has done so far.
    int piecesDropped = 0;
    int swipesSent = 0;
    int restarts = 0;

    // The placement the bot would choose for the board as it is now. Exposed for tests.
    struct Choice {
        bool flip = false;
        // Quarter turns of direction +1 (left swipes); 3 is played as one right swipe.
        int turns = 0;
        int linesCompleted = 0;
        int towerHeight = 0;
        int holes = 0;
    };
    Choice Evaluate() const;

protected:
    void Update() override;

private:
    static constexpr int kMaxRows = 160;
    using Rows = std::array<std::uint8_t, kMaxRows>;

    void Swipe(float dx, float dy);
    bool Settled() const;

    // The plan for the current piece, made once it may first be moved.
    int plannedFor_ = -1;
    bool flipPending_ = false;
    int turnsPending_ = 0;
    int swipesThisPiece_ = 0;
};
