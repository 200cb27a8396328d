// Fixture for the board tests: a fresh world with the game scene loaded in a chosen mode and
// theme, a seeded random source, and helpers that lay out a tower or a player piece slot by slot
// so that a test can state the board it starts from.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "audio/AudioManager.h"
#include "board/ColoredMesh.h"
#include "board/GameLine.h"
#include "board/SpawnController.h"
#include "board/SpawnControllerType.h"
#include "data/DataManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Tween.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "hud/ScoreController.h"
#include "scenes/GameScene.h"
#include "services/LeaderBoardHandler.h"
#include "tests/TestWorld.h"

// Reaches the board's private steps for the tests.
struct BoardTestAccess {
    static void ShiftArray(std::span<engine::GameObject*> array, int m) {
        SpawnController::ShiftArray(array, m);
    }
    static void ShiftIndexes(SpawnController& board, float angle) { board.ShiftIndexes(angle); }
    static void ReleasePiece(SpawnController& board, engine::GameObject* piece) {
        board.ReleasePiece(piece);
    }
    static void ReleaseLine(SpawnController& board, engine::GameObject* line) {
        board.ReleaseLine(line);
    }
    static FallingLineSets* NewSet(SpawnController& board) { return board.NewSet(); }
    static void FreeSet(SpawnController& board, FallingLineSets* set) { board.FreeSet(set); }
    static int ClearEpoch(const SpawnController& board) { return board.clearEpoch_; }
};

namespace board_test {

inline std::vector<int> SlotsOf(std::uint8_t mask) {
    std::vector<int> slots;
    for (int s = 0; s < NO_PIECES; ++s)
        if (mask & (1u << s)) slots.push_back(s);
    return slots;
}

inline std::uint8_t MaskOf(const GameLine* line) {
    std::uint8_t mask = 0;
    for (int s = 0; s < NO_PIECES; ++s)
        if (line->linePieces[static_cast<std::size_t>(s)])
            mask |= static_cast<std::uint8_t>(1u << s);
    return mask;
}

inline GameLine* LineOf(const engine::GameObject* object) {
    return object->GetComponent<GameLine>();
}

class BoardTest : public testing_support::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        engine::Random::InitState(seed);
    }

    // Ends the running game and forgets every process-wide state, for a test that plays
    // several games in turn.
    void Reset() {
        ResetProcessStateForTests();
        engine::Random::InitState(seed);
        board = nullptr;
        hud = nullptr;
    }

    // Loads the game scene and runs its first frame (the board's start, and the HUD's when the
    // test asks for one).
    void StartGame(SpawnControllerType mode = SpawnControllerType::STANDARD,
                   ThemeTypes theme = ThemeTypes::ARCH) {
        DataManager::Instance()->SetCurrentSpawnControllerType(mode);
        DataManager::Instance()->themeType = theme;
        engine::World::Get().RegisterScene(1, withHud ? BuildGameScene : BuildGameSceneWithoutHud);
        engine::World::Get().LoadScene(1);
        engine::World::Get().Flush();
        board = CurrentGameScene().board;
        hud = CurrentGameScene().hud;
        ASSERT_NE(board, nullptr);
        Step(1);
        // The first game's tutorial card holds the board's input; most tests play past it.
        if (closeTutorial && hud && hud->TutorialShown()) hud->hideTutorialImage();
    }

    void Step(int frames, float dt = 1.0f / 60.0f) { testing_support::StepFrames(frames, dt); }

    // The board plays alone unless a test is about what the HUD does with it.
    bool withHud = false;
    // StartGame closes the first game's tutorial card, as a player does before playing.
    bool closeTutorial = true;

    // Runs frames until the player piece may be moved (at most a second).
    void WaitForRest() {
        for (int i = 0; i < 60 && !board->canRotate; ++i) Step(1);
        ASSERT_TRUE(board->canRotate);
    }

    // No rise and no world turn: heights and flip axes stay where a test put them.
    void Freeze() {
        board->riseSpeed = 0.0f;
        board->rotationSpeed = 0.0f;
    }

    void ExpectValid() {
        std::string why;
        EXPECT_TRUE(board->CheckInvariants(&why)) << why;
        ExpectNoStrayFade();
    }

    // A piece shows white only while its line waits for removal (or the whole stack clears): a
    // fade that outlived its piece would whiten the clone once it is reused.
    void ExpectNoStrayFade() {
        if (board->removingAllStack) return;
        for (const engine::GameObject* piece : board->spawnedPiecesClones) {
            const engine::GameObject* parent = piece->parent();
            const GameLine* line = parent ? parent->GetComponent<GameLine>() : nullptr;
            if (line && line->isRemoving) continue;
            EXPECT_NE(piece->GetComponent<ColoredMesh>()->cubeColor, engine::Color::White())
                << piece->name() << " in " << (parent ? parent->name() : std::string("nothing"));
        }
    }

    // Empties the tower and the falling sets; the player piece stays.
    void ClearTower() {
        for (FallingLineSets* set : board->fallingLines) {
            for (GameLine* line : set->fallingLines) ReleaseLineWithPieces(line->gameObject());
            BoardTestAccess::FreeSet(*board, set);
        }
        board->fallingLines.clear();
        for (engine::GameObject* line : board->spawnedClones) ReleaseLineWithPieces(line);
        board->spawnedClones.clear();
    }

    // Puts a tower line with pieces in the slots of mask on top of the tower (or one pitch
    // above the floor), its pieces tagged with spawn.
    engine::GameObject* AddTowerLine(std::uint8_t mask, int spawn = 0) {
        const float y = board->spawnedClones.empty()
                            ? board->FloorHeight() + board->pieceHeight
                            : board->spawnedClones.back()->position().y + board->pieceHeight;
        engine::GameObject* line = MakeLine(board->gameWorldContainer, y, mask, spawn, 0);
        board->spawnedClones.push_back(line);
        return line;
    }

    // A free line (in no list) under the world container at height y.
    engine::GameObject* MakeLine(engine::GameObject* parent, float y, std::uint8_t mask, int spawn,
                                 int offset) {
        const std::vector<int> slots = SlotsOf(mask);
        engine::GameObject* line =
            board->CreateLine(y, parent, slots, offset, engine::Color(0.2f, 0.4f, 0.6f, 1.0f));
        for (engine::GameObject* piece : LineOf(line)->linePieces)
            if (piece) piece->GetComponent<ColoredMesh>()->index = spawn;
        return line;
    }

    // A falling set of free lines stacked upward from height y, masks lowest first.
    FallingLineSets* AddFallingSet(float y, std::initializer_list<std::uint8_t> masks,
                                   int spawn = 99) {
        FallingLineSets* set = BoardTestAccess::NewSet(*board);
        for (std::uint8_t mask : masks) {
            set->AddLine(LineOf(MakeLine(board->gameWorldContainer, y, mask, spawn, 0)));
            y += board->pieceHeight;
        }
        set->isFalling = true;
        board->fallingLines.push_back(set);
        board->CalculateStackTops(*set);
        return set;
    }

    // Replaces the player piece with lines of the given tower-slot masks, lowest first, at rest.
    void SetPlayerPiece(std::initializer_list<std::uint8_t> masks) {
        for (engine::GameObject* line : board->rotatingPlayerClones) ReleaseLineWithPieces(line);
        board->rotatingPlayerClones.clear();
        const int quarter = static_cast<int>(board->currentRotation / 90.0f);
        float y = board->playerPiecesPosition;
        for (std::uint8_t mask : masks) {
            // Built at the container's own slots, then renumbered to tower slots below.
            std::uint8_t local = 0;
            for (int s : SlotsOf(mask))
                local |= static_cast<std::uint8_t>(1u << (((s - quarter) % 4 + 4) % 4));
            board->rotatingPlayerClones.push_back(
                MakeLine(board->currentPlayerStepContainer, y, local, board->currentSpawnIndex, 0));
            y += board->pieceHeight;
        }
        BoardTestAccess::ShiftIndexes(*board, board->currentRotation);
        board->canRotate = true;
    }

    std::vector<std::uint8_t> TowerMasks() const {
        std::vector<std::uint8_t> masks;
        for (const engine::GameObject* line : board->spawnedClones)
            masks.push_back(MaskOf(LineOf(line)));
        return masks;
    }
    std::vector<std::uint8_t> PlayerMasks() const {
        std::vector<std::uint8_t> masks;
        for (const engine::GameObject* line : board->rotatingPlayerClones)
            masks.push_back(MaskOf(LineOf(line)));
        return masks;
    }

    void ReleaseLineWithPieces(engine::GameObject* line) {
        for (engine::GameObject*& piece : LineOf(line)->linePieces) {
            if (!piece) continue;
            BoardTestAccess::ReleasePiece(*board, piece);
            piece = nullptr;
        }
        BoardTestAccess::ReleaseLine(*board, line);
    }

    std::uint64_t seed = 12345;
    SpawnController* board = nullptr;
    ScoreController* hud = nullptr;
};

// The board with the HUD over it, for tests of what the HUD does with the game.
class GameWithHudTest : public BoardTest {
protected:
    GameWithHudTest() { withHud = true; }
};

}  // namespace board_test
