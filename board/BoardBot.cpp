/*
 * Plays the board with at most one swipe per frame. Update waits until the board takes input, has
 * Evaluate choose a placement once per spawn index, then spends that stored plan over the
 * following frames and finishes with a downward swipe. Evaluate copies tower and piece into 4-bit
 * row masks and tries the placements on those, so planning changes nothing on the board.
 */
#include "board/BoardBot.h"

#include <algorithm>
#include <glm/glm.hpp>

#include "board/GameLine.h"
#include "board/SpawnController.h"
#include "engine/input/Input.h"

namespace {

// Swipe length in pixels: well past any recogniser threshold.
constexpr float kSwipe = 200.0f;

// Bit s stands for slot s, so slots 0 and 2 filled give 0b0101 and a full line is 0xF.
std::uint8_t MaskOf(const GameLine* line) {
    std::uint8_t mask = 0;
    for (int s = 0; s < NO_PIECES; ++s)
        if (line->linePieces[static_cast<std::size_t>(s)])
            mask |= static_cast<std::uint8_t>(1u << s);
    return mask;
}

// A turn of direction +1 carries slot s onto slot s + 1.
std::uint8_t TurnMask(std::uint8_t mask) {
    // Slot 3 wraps round to slot 0: 0b1001 becomes 0b0011.
    return static_cast<std::uint8_t>(((mask << 1) | (mask >> 3)) & 0xF);
}

// Both bits are read before either is cleared; otherwise the exchange would lose them.
std::uint8_t Swap(std::uint8_t mask, int a, int b) {
    const bool hasA = mask & (1u << a);
    const bool hasB = mask & (1u << b);
    mask &= static_cast<std::uint8_t>(~((1u << a) | (1u << b)));
    if (hasA) mask |= static_cast<std::uint8_t>(1u << b);
    if (hasB) mask |= static_cast<std::uint8_t>(1u << a);
    return mask;
}

}  // namespace

// Lines being removed still stand in spawnedClones, so an empty fallingLines is not enough: a plan
// made now would count rows about to vanish.
bool BoardBot::Settled() const {
    if (!board->fallingLines.empty()) return false;
    for (const engine::GameObject* object : board->spawnedClones)
        if (object->GetComponent<GameLine>()->isRemoving) return false;
    return true;
}

// Returns the default Choice without a board or a piece. On a full tie the first candidate tried
// stays, as the comparison is strict.
BoardBot::Choice BoardBot::Evaluate() const {
    Choice best;
    if (!board) return best;

    // The tower as slot masks, lowest first.
    Rows tower{};
    // Reading at most 80 rows leaves headroom in the 160: the piece's lowest line lands on row 80
    // at the highest.
    const int towerRows = std::min(static_cast<int>(board->spawnedClones.size()), kMaxRows / 2);
    for (int t = 0; t < towerRows; ++t)
        tower[static_cast<std::size_t>(t)] =
            MaskOf(board->spawnedClones[static_cast<std::size_t>(t)]->GetComponent<GameLine>());
    // An empty column holds -1, so that top + 1 gives the floor, row 0.
    std::array<int, NO_PIECES> top{-1, -1, -1, -1};
    for (int t = 0; t < towerRows; ++t)
        for (int c = 0; c < NO_PIECES; ++c)
            if (tower[static_cast<std::size_t>(t)] & (1u << c))
                top[static_cast<std::size_t>(c)] = t;

    // The piece as slot masks, lowest first, in tower slot numbers.
    std::array<std::uint8_t, 4> piece{};
    const int pieceRows = std::min(static_cast<int>(board->rotatingPlayerClones.size()), 4);
    for (int k = 0; k < pieceRows; ++k)
        piece[static_cast<std::size_t>(k)] = MaskOf(
            board->rotatingPlayerClones[static_cast<std::size_t>(k)]->GetComponent<GameLine>());
    if (pieceRows == 0) return best;

    // The slots a flip exchanges depend on the container's current yaw. The flip is therefore
    // applied before the turns here, the order in which Update swipes them.
    const FlipAxis axis =
        SpawnController::FlipAxisForYaw(board->gameWorldContainer->eulerAngles().y);
    const bool acrossX = axis == FlipAxis::Back || axis == FlipAxis::Forward;

    bool haveBest = false;
    int bestSwipes = 0;
    for (int flip = 0; flip < 2; ++flip) {
        std::array<std::uint8_t, 4> shape = piece;
        if (flip) {
            // The half turn reverses the rows and mirrors each one across the flip axis.
            std::reverse(shape.begin(), shape.begin() + pieceRows);
            // A lone piece in slot 0 (0b0001) goes to slot 3 when acrossX holds, otherwise to slot
            // 1.
            for (int k = 0; k < pieceRows; ++k) {
                std::uint8_t& m = shape[static_cast<std::size_t>(k)];
                m = acrossX ? Swap(Swap(m, 0, 3), 1, 2) : Swap(Swap(m, 0, 1), 2, 3);
            }
        }
        for (int turns = 0; turns < NO_PIECES; ++turns) {
            // Where the piece lands: its lowest line's tower row.
            int o = 0;
            // Only the lowest filled cell of each column matters, hence the break. With the
            // tower's top at row 4 and that cell in piece row 1, o must be at least 4; the largest
            // demand wins.
            for (int c = 0; c < NO_PIECES; ++c) {
                for (int k = 0; k < pieceRows; ++k) {
                    if (shape[static_cast<std::size_t>(k)] & (1u << c)) {
                        o = std::max(o, top[static_cast<std::size_t>(c)] + 1 - k);
                        break;
                    }
                }
            }
            Rows merged = tower;
            int rows = towerRows;
            for (int k = 0; k < pieceRows && o + k < kMaxRows; ++k) {
                merged[static_cast<std::size_t>(o + k)] |= shape[static_cast<std::size_t>(k)];
                rows = std::max(rows, o + k + 1);
            }
            // Full rows go; what remains is the resulting tower.
            int completed = 0;
            Rows rest{};
            int restRows = 0;
            for (int t = 0; t < rows; ++t) {
                if (merged[static_cast<std::size_t>(t)] == 0xF) {
                    ++completed;
                } else {
                    rest[static_cast<std::size_t>(restRows++)] =
                        merged[static_cast<std::size_t>(t)];
                }
            }
            // Empty cells below a column's highest filled one: filled at rows 0 and 3 only, it
            // adds 2. An empty column adds none.
            int holes = 0;
            for (int c = 0; c < NO_PIECES; ++c) {
                int highest = -1;
                for (int t = 0; t < restRows; ++t)
                    if (rest[static_cast<std::size_t>(t)] & (1u << c)) highest = t;
                for (int t = 0; t < highest; ++t)
                    if (!(rest[static_cast<std::size_t>(t)] & (1u << c))) ++holes;
            }
            const int swipes = flip + (turns == 3 ? 1 : turns);
            // haveBest is needed because the default Choice has height 0, which would beat real
            // placements.
            const bool better =
                !haveBest || completed > best.linesCompleted ||
                (completed == best.linesCompleted &&
                 (restRows < best.towerHeight ||
                  (restRows == best.towerHeight &&
                   (holes < best.holes || (holes == best.holes && swipes < bestSwipes)))));
            if (better) {
                best = Choice{flip == 1, turns, completed, restRows, holes};
                bestSwipes = swipes;
                haveBest = true;
            }
            for (int k = 0; k < pieceRows; ++k)
                shape[static_cast<std::size_t>(k)] = TurnMask(shape[static_cast<std::size_t>(k)]);
        }
    }
    return best;
}

void BoardBot::Swipe(float dx, float dy) {
    ++swipesSent;
    ++swipesThisPiece_;
    if (useInput) {
        engine::Input::SendSwipe(glm::vec2(dx, dy));
    } else {
        board->OnFingerSwipe(engine::Finger{glm::vec2(dx, dy)});
    }
}

void BoardBot::Update() {
    if (!board || board->destroyed()) return;
    if (board->gameOver) {
        // Forgetting the plan makes the new game's first piece get its own, even if its spawn
        // index equals the last one planned.
        if (restartWhenOver && !board->isEnding) {
            ++restarts;
            plannedFor_ = -1;
            board->RestartLevel();
        }
        return;
    }
    if (board->isStopped || !board->canRotate || board->removingAllStack) return;
    // A player closes the first game's tutorial card before playing; the board takes nothing
    // while it is up.
    if (board->screen && board->screen->TutorialShown()) {
        board->screen->hideTutorialImage();
        return;
    }
    if (plannedFor_ != board->currentSpawnIndex) {
        // Plan on a settled tower only: the landing is simulated against the tower as it is.
        if (!Settled()) return;
        const Choice choice = Evaluate();
        plannedFor_ = board->currentSpawnIndex;
        flipPending_ = choice.flip;
        turnsPending_ = choice.turns;
        swipesThisPiece_ = 0;
    }
    // Once the budget is used up, the rest of the plan is skipped and the piece drops as it
    // stands.
    if (swipesThisPiece_ < maxSwipesPerPiece) {
        if (flipPending_) {
            flipPending_ = false;
            Swipe(0.0f, kSwipe);
            return;
        }
        // Three quarter turns one way equal one the other way, so a single right swipe settles
        // them.
        if (turnsPending_ == 3) {
            turnsPending_ = 0;
            Swipe(kSwipe, 0.0f);
            return;
        }
        if (turnsPending_ > 0) {
            --turnsPending_;
            Swipe(-kSwipe, 0.0f);
            return;
        }
    }
    ++piecesDropped;
    Swipe(0.0f, -kSwipe);
}
