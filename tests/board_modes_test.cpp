// The mode rules: the TIME TRIAL countdown and the BRICK PICK targets.
#include <set>

#include "board/FallingPatterns.h"
#include "board_test_support.h"
#include "engine/core/Time.h"

using board_test::BoardTest;
using board_test::LineOf;
using engine::GameObject;

namespace {

// Tests here start a game in one of two ways. Begin waits for the opening piece to rest, which
// suits BRICK_PICK, while StartTimed skips that wait because it would use up countdown time.
// gameStart must be set before RunUntilOver is called, since the loop's limit and the returned
// time are both measured from it.
struct ModesFixture : BoardTest {
    void Begin(SpawnControllerType mode) {
        StartGame(mode);
        WaitForRest();
        Freeze();
    }
    // Frames until the game has ended; the time of the end, from the first frame of the game.
    double RunUntilOver(double limit) {
        while (!board->gameOver && engine::Time::time - gameStart < limit) Step(1);
        return engine::Time::time - gameStart;
    }
    void StartTimed() {
        StartGame(SpawnControllerType::TIME_CHALLENGE);
        // The board starts in the first frame; keep the tower clear of the limit meanwhile.
        gameStart = engine::Time::time - 1.0 / 60.0;
        Freeze();
    }
    // A tower line whose pieces were built in the given colours (nullptr: no piece).
    GameLine* Row(std::array<const engine::Color*, 4> colours) {
        std::uint8_t mask = 0;
        for (int s = 0; s < 4; ++s)
            if (colours[static_cast<std::size_t>(s)]) mask |= static_cast<std::uint8_t>(1u << s);
        // The mask has a bit for each non-null colour, so a piece found in a slot has a colour to
        // dereference below.
        GameLine* line = LineOf(AddTowerLine(mask));
        for (int s = 0; s < 4; ++s) {
            if (GameObject* piece = line->linePieces[static_cast<std::size_t>(s)]) {
                auto* mesh = piece->GetComponent<ColoredMesh>();
                // Both setters are called so that the piece's initial and current colours agree.
                mesh->SetInitialColor(*colours[static_cast<std::size_t>(s)]);
                mesh->SetCubeColor(*colours[static_cast<std::size_t>(s)]);
            }
        }
        return line;
    }
    double gameStart = 0.0;
};

}  // namespace

TEST_F(ModesFixture, TimeTrialEndsTwentyOneSecondsAfterTheStart) {
    StartTimed();
    // The first tick has already run by the time the first frame is over, so the field is one
    // below the 20 on show.
    EXPECT_EQ(board->timeChallengeremainingTime, 19) << "00:20 is shown at once";
    const double end = RunUntilOver(30.0);
    EXPECT_TRUE(board->gameOver);
    EXPECT_TRUE(board->isEnding);
    // Time is up 21 s after the start (within a frame of the engine's timing).
    EXPECT_NEAR(end, 21.0, 2.0 / 60.0);
}

// Three lines at two seconds each move the end from 21 s to 27 s. The seconds are checked straight
// after RemoveLines, with no frame in between.
TEST_F(ModesFixture, EveryRemovedLineAddsTwoSecondsAtOnce) {
    StartTimed();
    Step(600);  // about 00:10 on the display
    const int before = board->timeChallengeremainingTime;
    ClearTower();
    std::vector<GameLine*> lines;
    for (int i = 0; i < 3; ++i) {
        lines.push_back(LineOf(AddTowerLine(0b1111)));
        // The lines are marked by hand because RemoveLines is called directly, without the fade
        // that StartLinesRemoval runs first.
        lines.back()->isRemoving = true;
    }
    board->RemoveLines(lines);
    EXPECT_EQ(board->timeChallengeremainingTime, before + 6);
    const double end = RunUntilOver(40.0);
    EXPECT_NEAR(end, 27.0, 2.0 / 60.0);
}

TEST_F(ModesFixture, AnInPlaceRestartStartsTheModesRulesAfresh) {
    StartTimed();
    RunUntilOver(30.0);
    Step(1);
    board->ShowGameOverUi();
    board->RestartLevel();
    EXPECT_EQ(board->timeChallengeremainingTime, 19);
    // No frame is subtracted here, unlike in StartTimed: the restart runs the first tick inside
    // its own call.
    gameStart = engine::Time::time;
    // The restart puts the rise speed back to its starting value, so the tower has to be frozen
    // again or it could end the game by height.
    Freeze();
    const double end = RunUntilOver(30.0);
    EXPECT_TRUE(board->gameOver);
    EXPECT_NEAR(end, 21.0, 2.0 / 60.0);

    Reset();
    Begin(SpawnControllerType::BRICK_PICK);
    // Level 8 fills all three slots, so the restart has two surplus targets to drop.
    board->SetLevel(8, LevelCause::Score);
    board->UpdateBrickPickColors();
    // A count of 1 lies below level 1's lowest draw of 10, so a target that survived the restart
    // would show.
    board->brickPickColors[0]->brickPickCounts = 1;
    board->RestartLevel();
    // Level 1 again, with the one target of level 1.
    EXPECT_TRUE(board->brickPickColors[0].has_value());
    EXPECT_GE(board->brickPickColors[0]->brickPickCounts, 10);
    EXPECT_FALSE(board->brickPickColors[1].has_value());
    EXPECT_FALSE(board->brickPickColors[2].has_value());
}

TEST_F(ModesFixture, PausedTimeIsNotCounted) {
    StartTimed();
    Step(300);
    board->pauseApp();
    const int frozen = board->timeChallengeremainingTime;
    // 1800 frames are 30 s, longer than the whole countdown, so a clock that kept running would
    // end the game here.
    Step(1800);
    EXPECT_EQ(board->timeChallengeremainingTime, frozen);
    EXPECT_FALSE(board->gameOver);
    board->unpauseApp();
    const double end = RunUntilOver(80.0);
    // 30 s paused, give or take the second the pause began in.
    EXPECT_GE(end, 21.0 + 29.0);
    EXPECT_LE(end, 21.0 + 31.0);
}

TEST_F(ModesFixture, BrickPickTargetsByLevelHaveDistinctColoursAndCountsInRange) {
    StartGame(SpawnControllerType::BRICK_PICK);
    struct Case {
        int level;
        int targets;
        int low;
        int high;
    };
    // The upper bound is exclusive: level 1 draws 10 to 29, and level 4 fills slots 0 and 1 with
    // 30 to 49 each.
    const Case cases[] = {{1, 1, 10, 30}, {2, 1, 20, 30}, {4, 2, 30, 50},
                          {7, 2, 40, 60}, {8, 3, 40, 60}, {15, 3, 40, 60}};
    for (const Case& c : cases) {
        board->SetLevel(c.level, LevelCause::Score);
        // The targets are drawn at random, so each level is drawn 40 times to make a stray count
        // or repeated colour likely to show.
        for (int draw = 0; draw < 40; ++draw) {
            board->UpdateBrickPickColors();
            std::set<std::tuple<float, float, float>> colours;
            for (int i = 0; i < 3; ++i) {
                const auto& target = board->brickPickColors[static_cast<std::size_t>(i)];
                EXPECT_EQ(target.has_value(), i < c.targets) << "level " << c.level;
                EXPECT_EQ(board->brickPickShapes[static_cast<std::size_t>(i)]->activeSelf(),
                          i < c.targets);
                if (!target) continue;
                EXPECT_GE(target->brickPickCounts, c.low);
                EXPECT_LT(target->brickPickCounts, c.high);
                const engine::Color& k = target->brickPickColors;
                colours.insert({k.r, k.g, k.b});
                const ColoredMesh* marker = board->brickPickShapes[static_cast<std::size_t>(i)]
                                                ->GetComponent<ColoredMesh>();
                EXPECT_EQ(marker->CubeColor(), k);
            }
            // The set drops duplicates, so two targets sharing a colour would leave it smaller
            // than the number of targets.
            EXPECT_EQ(static_cast<int>(colours.size()), c.targets) << "level " << c.level;
        }
    }
}

TEST_F(ModesFixture, OnlyPiecesOfATargetColourScoreAndFinishedTargetsLeaveTheScreen) {
    Begin(SpawnControllerType::BRICK_PICK);
    ClearTower();
    const engine::Color red = FallingPatterns::colorPatterns[8].ToColor();
    const engine::Color blue = FallingPatterns::colorPatterns[1].ToColor();
    const engine::Color grey = FallingPatterns::colorPatterns[0].ToColor();
    // These hand-set targets replace the ones drawn at the start, which makes the counts below
    // exact; slot 2 is emptied so that only red and blue count.
    board->brickPickColors[0].emplace(red, 3);
    board->brickPickColors[1].emplace(blue, 10);
    board->brickPickColors[2].reset();
    const int score = board->Score();
    // No target colour: removed, scores nothing.
    GameLine* dull = Row({&grey, &grey, &grey, &grey});
    dull->isRemoving = true;
    board->RemoveLines({dull});
    EXPECT_EQ(board->Score(), score);
    EXPECT_EQ(board->brickPickColors[0]->brickPickCounts, 3);
    // Three reds finish the first target; one blue counts for the second.
    ClearTower();
    GameLine* mixed = Row({&red, &red, &blue, &red});
    mixed->isRemoving = true;
    board->RemoveLines({mixed});
    // All four pieces match a target, so the line scores its full 4; red goes from 3 to 0 and blue
    // from 10 to 9.
    EXPECT_EQ(board->Score(), score + 4);
    EXPECT_FALSE(board->brickPickColors[0].has_value());
    EXPECT_FALSE(board->brickPickShapes[0]->activeSelf());
    EXPECT_EQ(board->brickPickColors[1]->brickPickCounts, 9);
    // A target slot is still open: no level, whatever the score.
    EXPECT_EQ(board->Level(), 1);
    ExpectValid();
}

TEST_F(ModesFixture, ABrickPickLevelIsWonWhenTheLastTargetIsDone) {
    Begin(SpawnControllerType::BRICK_PICK);
    ClearTower();
    const engine::Color red = FallingPatterns::colorPatterns[8].ToColor();
    // Two reds are wanted and the line brings four, so the only target is finished with pieces to
    // spare.
    board->brickPickColors[0].emplace(red, 2);
    board->brickPickColors[1].reset();
    board->brickPickColors[2].reset();
    GameLine* line = Row({&red, &red, &red, &red});
    line->isRemoving = true;
    board->RemoveLines({line});
    EXPECT_EQ(board->Level(), 2);
    EXPECT_TRUE(board->removingAllStack);
    ASSERT_TRUE(board->brickPickColors[0].has_value()) << "new targets come in the same call";
    // Level 2 draws from 20 upwards, so neither the old count of 2 nor a low level 1 draw would
    // pass.
    EXPECT_GE(board->brickPickColors[0]->brickPickCounts, 20);
    // The whole-stack clear fades for half a second, 30 frames, and one more lets it finish.
    Step(31);
    EXPECT_FALSE(board->removingAllStack);
    ExpectValid();
}
