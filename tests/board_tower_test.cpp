// Tower lines: the two builders, the starting tower, the refills from below and the rise.
#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "board/FallingPatterns.h"
#include "board_test_support.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

using board_test::BoardTest;
using board_test::LineOf;
using board_test::MaskOf;
using engine::GameObject;

TEST_F(BoardTest, TheStartingTowerIsBuiltTopDownWithThreePiecesOfOneColourPerLine) {
    StartGame();
    Freeze();
    ClearTower();
    // With the bottom at 0 and nothing risen yet, the five lines must land at heights 0 to 4.
    // Those figures hold for a pitch of 1, which this test reads from the board rather than
    // setting.
    board->startStepsCount = 5;
    board->bottomPositionStart = 0.0f;
    board->movedSteps = 0.0f;
    // Within one band the gradient draws nothing: a copy foretells the five colours in turn.
    board->colorHandler->count = 1;
    // Copied by value before the build, so the five draws below leave the board's own handler
    // where it was and FastSpawnClones starts from the same colour.
    StackColorHandler gradient = *board->colorHandler;
    std::vector<engine::Color> colours;
    for (int i = 0; i < 5; ++i) colours.push_back(gradient.GetNextColor());
    board->FastSpawnClones();
    ASSERT_EQ(board->spawnedClones.size(), 5u);
    for (int t = 0; t < 5; ++t) {
        const GameObject* line = board->spawnedClones[static_cast<std::size_t>(t)];
        EXPECT_NEAR(line->position().y, static_cast<float>(t), 1e-5f);
        const GameLine* g = LineOf(line);
        // Built from the top down: the top line has the first colour.
        for (const GameObject* piece : g->linePieces) {
            if (piece) {
                EXPECT_EQ(piece->GetComponent<ColoredMesh>()->CubeColor(),
                          colours[static_cast<std::size_t>(4 - t)]);
            }
        }
        EXPECT_EQ(g->PieceCount(), 3);
        engine::Color first{};
        // The gap may be in slot 0, so the first piece has no fixed slot. The flag marks when one
        // has been found, since a default colour cannot be told from a real one.
        bool haveFirst = false;
        for (const GameObject* piece : g->linePieces) {
            if (!piece) continue;
            const engine::Color c = piece->GetComponent<ColoredMesh>()->CubeColor();
            if (haveFirst) {
                EXPECT_EQ(c, first);
            }
            first = c;
            haveFirst = true;
            EXPECT_EQ(piece->GetComponent<ColoredMesh>()->index, 0);
        }
    }
    EXPECT_FLOAT_EQ(board->lastBottomPositionStart, 0.0f);
    ExpectValid();
}

TEST_F(BoardTest, TheGapOfANewTowerLineCanBeInAnySlot) {
    StartGame();
    Freeze();
    ClearTower();
    // Entry s counts the lines that came out with slot s empty.
    std::array<int, 4> gaps{};
    for (int i = 0; i < 400; ++i) {
        GameObject* line = board->CreateLine(0.0f, board->gameWorldContainer);
        const std::uint8_t mask = MaskOf(LineOf(line));
        for (int s = 0; s < 4; ++s)
            if (!(mask & (1u << s))) ++gaps[static_cast<std::size_t>(s)];
        // The line is in no board list, so it has to be handed back here. This also lets 400
        // rounds run on reused clones.
        ReleaseLineWithPieces(line);
    }
    // An even draw leaves about 100 gaps per slot with a standard deviation near 9, so a bound of
    // 60 fails on a skewed choice and not on ordinary chance.
    for (int s = 0; s < 4; ++s) EXPECT_GT(gaps[static_cast<std::size_t>(s)], 60) << "slot " << s;
    EXPECT_EQ(gaps[0] + gaps[1] + gaps[2] + gaps[3], 400);
}

TEST_F(BoardTest, BrickPickTowerPiecesEachTakeAPaletteColourAsTheirCreationColour) {
    StartGame(SpawnControllerType::BRICK_PICK);
    for (const GameObject* line : board->spawnedClones) {
        for (const GameObject* piece : LineOf(line)->linePieces) {
            if (!piece) continue;
            const ColoredMesh* mesh = piece->GetComponent<ColoredMesh>();
            EXPECT_EQ(mesh->CubeColor(), mesh->InitialColor());
            bool inPalette = false;
            // The match is exact, so it relies on the piece's colour having gone through the same
            // conversion as ToColor.
            for (const engine::Color32& c : FallingPatterns::colorPatterns)
                inPalette = inPalette || c.ToColor() == mesh->InitialColor();
            EXPECT_TRUE(inPalette);
        }
    }
}

TEST_F(BoardTest, ThePlayerFormFillsTheOffsetSlotsAndArchPiecesTurnBySlot) {
    struct Case {
        ThemeTypes theme;
        float slot3Yaw;
    };
    for (const Case& c : {Case{ThemeTypes::ARCH, 270.0f}, Case{ThemeTypes::SQUARE, 0.0f}}) {
        // Each theme needs its own game. Reset also nulls the board pointer, which StartGame then
        // sets to the new scene's board.
        Reset();
        StartGame(SpawnControllerType::STANDARD, c.theme);
        const int slots[] = {0, 1};
        GameObject* line =
            board->CreateLine(0.0f, board->gameWorldContainer, slots, 3, engine::Color(1, 0, 0, 1));
        // Offset 3 is added to each slot modulo 4: slot 0 becomes 3 and slot 1 wraps to 0, which
        // sets bits 3 and 0.
        EXPECT_EQ(MaskOf(LineOf(line)), 0b1001);
        // Slot 3 tells the themes apart: an arch piece turns 90 degrees per slot, giving 270,
        // while a square one stays at 0.
        const GameObject* piece = LineOf(line)->linePieces[3];
        EXPECT_EQ(piece->localPosition(), board->gameStepSpownPositions[3]);
        EXPECT_NEAR(piece->localEulerAngles().y, c.slot3Yaw, 1e-3f);
        EXPECT_EQ(piece->GetComponent<ColoredMesh>()->index, board->currentSpawnIndex);
        ReleaseLineWithPieces(line);
    }
}

TEST_F(BoardTest, AReusedLineCloneIsEmptiedOfThePiecesItStillCarried) {
    StartGame();
    Freeze();
    GameObject* line = board->CreateLine(0.0f, board->gameWorldContainer);
    // Back to its pool with its pieces still attached and listed.
    BoardTestAccess::ReleaseLine(*board, line);
    std::vector<std::string> errors;
    // The sink holds a reference to the local errors list, so it is removed again right after the
    // call under test.
    engine::SetLogSink([&](engine::LogLevel level, const std::string& text) {
        if (level == engine::LogLevel::Error) errors.push_back(text);
    });
    GameObject* again = board->CreateLine(0.0f, board->gameWorldContainer);
    engine::SetLogSink(nullptr);
    // Each old piece goes back once: the pool reports a second return.
    EXPECT_TRUE(errors.empty()) << errors.front();
    // Fatal on purpose: the child count below proves something only if the pool handed back the
    // same clone. Three children, not six, then means the old pieces were detached.
    ASSERT_EQ(again, line);
    EXPECT_EQ(again->childCount(), 3);
    // Only the three new pieces are listed beside the tower's and the player piece's.
    board->spawnedClones.push_back(again);
    ExpectValid();
}

TEST_F(BoardTest, RefillsGoBelowTheBottomAndKeepTheFloorOnePitchUnderIt) {
    StartGame();
    Freeze();
    ClearTower();
    board->startStepsCount = 5;
    board->pieceHeight = 1.0f;

    // Two lines left: three more below, each one pitch lower.
    board->lastBottomPositionStart = 0.0f;
    // The floor is lastBottomPositionStart plus movedSteps less one pitch, here 0 + 3 - 1 = 2, so
    // the first line added stands at 3.
    board->movedSteps = 3.0f;
    AddTowerLine(0b0111);
    AddTowerLine(0b0011);
    // Read before the refill, because the new lines go in at the front of the list and change
    // which line is lowest.
    const float bottom = board->spawnedClones.front()->position().y;
    EXPECT_FLOAT_EQ(bottom, 3.0f);
    // With no removed list the refill makes up the shortfall from startStepsCount: 5 - 2 = 3
    // lines, at heights 2, 1 and 0.
    board->CheckAddLines(nullptr);
    ASSERT_EQ(board->spawnedClones.size(), 5u);
    for (int t = 0; t < 5; ++t)
        EXPECT_NEAR(board->spawnedClones[static_cast<std::size_t>(t)]->position().y,
                    bottom - 3.0f + static_cast<float>(t), 1e-5f);
    EXPECT_NEAR(board->FloorHeight() + board->pieceHeight, bottom - 3.0f, 1e-5f);
    ExpectValid();

    // As tall as the start count: nothing changes.
    const float floor = board->FloorHeight();
    std::vector<GameLine*> removed;
    board->CheckAddLines(&removed);
    EXPECT_EQ(board->spawnedClones.size(), 5u);
    EXPECT_FLOAT_EQ(board->FloorHeight(), floor);

    // An empty tower after two removed lines starts one pitch below the floor.
    ClearTower();
    board->lastBottomPositionStart = 0.0f;
    board->movedSteps = 3.0f;
    // Only the number of entries matters here, so null ones will do. Two lines come back rather
    // than the five of startStepsCount.
    removed.assign(2, nullptr);
    board->CheckAddLines(&removed);
    ASSERT_EQ(board->spawnedClones.size(), 2u);
    // The floor is at 2 again, so the first new line goes to 1 and the second to 0. The lowest
    // line at 0 with 3 risen puts lastBottomPositionStart at -3.
    EXPECT_NEAR(board->spawnedClones[0]->position().y, 0.0f, 1e-5f);
    EXPECT_NEAR(board->spawnedClones[1]->position().y, 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(board->lastBottomPositionStart, -3.0f);
    ExpectValid();
}

TEST_F(BoardTest, TheRiseMovesEveryTowerLineAndTheFloorTogether) {
    StartGame();
    Freeze();
    std::vector<float> before;
    for (const GameObject* line : board->spawnedClones) before.push_back(line->position().y);
    const float floor = board->FloorHeight();
    const float moved = board->movedSteps;
    board->riseSpeed = 0.07f;
    // The frame time is set by hand and MoveStepsUp called directly, so exactly one rise of 0.07 *
    // 0.5 = 0.035 takes place.
    engine::Time::deltaTime = 0.5f;
    board->MoveStepsUp();
    for (std::size_t t = 0; t < before.size(); ++t)
        EXPECT_NEAR(board->spawnedClones[t]->position().y, before[t] + 0.035f, 1e-5f);
    EXPECT_NEAR(board->movedSteps, moved + 0.035f, 1e-6f);
    // The floor is worked out from movedSteps while the lines carry their own positions, so both
    // must gain the same amount or a gap opens between them.
    EXPECT_NEAR(board->FloorHeight(), floor + 0.035f, 1e-6f);
    EXPECT_FALSE(board->gameOver);
}

TEST_F(BoardTest, APieceAndItsPreviewFollowThePatternUpsideDownAndOffset) {
    StartGame();
    WaitForRest();
    Freeze();
    // Pieces and lines go back to their pools before the list is cleared, since the list is what
    // leads to them.
    for (GameObject* line : board->rotatingPlayerClones) ReleaseLineWithPieces(line);
    board->rotatingPlayerClones.clear();
    const engine::Color colour = FallingPatterns::GetPatterColor(9, true);
    EXPECT_EQ(colour, FallingPatterns::colorPatterns[12].ToColor());
    *board->playerPatternConfig = PlayerPatternConfig{9, true, 2, colour};
    // Read before the spawn, which advances the index once for the whole piece and not once per
    // line.
    const int spawn = board->currentSpawnIndex;
    board->SpawnPlayerSteps();
    // Rows {0, 1, 2}, {1} upside down and two slots on: {3}, then {2, 3, 0}.
    EXPECT_EQ(PlayerMasks(), (std::vector<std::uint8_t>{0b1000, 0b1101}));
    EXPECT_EQ(board->currentSpawnIndex, spawn + 1);
    for (GameObject* line : board->rotatingPlayerClones) {
        for (GameObject* piece : LineOf(line)->linePieces) {
            if (piece) {
                EXPECT_EQ(piece->GetComponent<ColoredMesh>()->CubeColor(), colour);
            }
        }
    }

    board->SpawnNextPlayerStep(9, true, 2, colour);
    ASSERT_EQ(board->spawnedNextClones.size(), 4u);
    // Cubes come row by row, lowest first: {1} moved by two gives 3, then {0, 1, 2} gives 2, 3, 0.
    // The preview is at quarter scale, so the second row is 0.25 up.
    const int slots[] = {3, 2, 3, 0};
    const float heights[] = {0.0f, 0.25f, 0.25f, 0.25f};
    for (std::size_t i = 0; i < 4; ++i) {
        const GameObject* cube = board->spawnedNextClones[i];
        const glm::vec3 cell = board->gameStepSpownPositions[static_cast<std::size_t>(slots[i])];
        EXPECT_NEAR(cube->localPosition().x, cell.x * 0.25f, 1e-6f);
        EXPECT_NEAR(cube->localPosition().y, heights[i], 1e-6f);
        EXPECT_NEAR(cube->localPosition().z, cell.z * 0.25f, 1e-6f);
    }
    WaitForRest();
    ExpectValid();
}

// The player piece and the tower's top lines are on screen in a tall, the reference and a wide
// window, also once the tower has sunk far below the player zone (lower lines may leave the view
// into the fog).
TEST_F(BoardTest, TheCameraFramesTheTowerAndThePieceInAnyWindowShape) {
    StartGame();
    WaitForRest();
    Freeze();
    const engine::Camera* camera = CurrentGameScene().camera;
    ASSERT_NE(camera, nullptr);
    const auto expectOnScreen = [&](float aspect, const char* what) {
        SCOPED_TRACE(std::string(what) + ", aspect " + std::to_string(aspect));
        const glm::mat4 clip = camera->ProjectionMatrix(aspect) * camera->ViewMatrix();
        const auto onScreen = [&](const engine::GameObject* line) {
            for (const engine::GameObject* piece : LineOf(line)->linePieces) {
                if (!piece) continue;
                const glm::vec4 p = clip * glm::vec4(piece->position(), 1.0f);
                // A point at or behind the camera has no positive w, and dividing by it could
                // bring the point back inside the -1 to 1 range, so this is checked first. The
                // failure leaves only this lambda.
                ASSERT_GT(p.w, 0.0f);
                EXPECT_LE(std::abs(p.x / p.w), 1.0f) << piece->position().y;
                EXPECT_LE(std::abs(p.y / p.w), 1.0f) << piece->position().y;
            }
        };
        for (const engine::GameObject* line : board->rotatingPlayerClones) onScreen(line);
        // Looked up on every call, as the tower has sunk by the second round. Lines down to two
        // pitches under the top are checked, which is the top three.
        const float top = board->spawnedClones.back()->position().y;
        for (const engine::GameObject* line : board->spawnedClones)
            if (line->position().y >= top - 2.0f * board->pieceHeight) onScreen(line);
    };
    const float shapes[] = {720.0f / 1560.0f, 540.0f / 960.0f, 1280.0f / 720.0f};
    for (float aspect : shapes) expectOnScreen(aspect, "at the start");
    // Lines removed below: the tower sinks ten pitches and the camera backs away to keep it.
    for (engine::GameObject* line : board->spawnedClones)
        line->SetPosition(line->position() - glm::vec3(0.0f, 10.0f * board->pieceHeight, 0.0f));
    // Three seconds of frames give the camera time to follow. Freeze has stopped the rise, so the
    // tower does not climb back meanwhile.
    Step(180);
    for (float aspect : shapes) expectOnScreen(aspect, "after the tower sank");
}
