// Speed and levels, game over and the ways back into a game: thresholds and rise speeds by
// level, the whole-stack clear of STANDARD, the limit height, the game-over delay, keys and
// pausing, the in-place restart and the replay.
#include "board_test_support.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"

using board_test::BoardTest;
using board_test::LineOf;
using engine::GameObject;

namespace {

struct ProgressFixture : BoardTest {
    void Begin(SpawnControllerType mode) {
        StartGame(mode);
        WaitForRest();
        Freeze();
    }
    // A batch of n full tower lines, removed at once.
    void RemoveFullLines(int n) {
        ClearTower();
        std::vector<GameLine*> lines;
        for (int i = 0; i < n; ++i) {
            GameLine* line = LineOf(AddTowerLine(0b1111));
            line->isRemoving = true;
            lines.push_back(line);
        }
        board->RemoveLines(lines);
    }
    void Tap() {
        engine::Input::PointerReleased({270.0f, 480.0f}, engine::Time::time);
        Step(1);
        engine::Input::BeginEvents();
    }
    void Back() {
        engine::Input::PressBack();
        Step(1);
        engine::Input::BeginEvents();
    }
    void EndByHeight() {
        GameObject* top = board->spawnedClones.back();
        glm::vec3 p = top->position();
        p.y = board->GameOverHeight();
        top->SetPosition(p);
        board->CheckGameOver();
        ASSERT_TRUE(board->gameOver);
    }
};

}  // namespace

TEST_F(ProgressFixture, EachLevelRaisesTheRiseSpeedByItsDeltaAndSetsTheNextThreshold) {
    StartGame(SpawnControllerType::SURVIVAL);
    EXPECT_FLOAT_EQ(board->riseSpeed, 0.07f);
    const float speeds[] = {0.10f, 0.12f, 0.14f, 0.17f, 0.18f, 0.19f,
                            0.19f, 0.19f, 0.20f, 0.21f, 0.22f, 0.23f};
    const int deltas[] = {250, 350, 400, 450, 450, 450, 450, 450, 450, 450, 450, 450};
    for (int i = 0; i < 12; ++i) {
        const int score = board->lastIncreaseScore + 1 + i;
        board->SetScore(score);
        board->IncreaseSpeed();
        EXPECT_EQ(board->Level(), i + 2);
        EXPECT_NEAR(board->riseSpeed, speeds[i], 1e-5f) << "level " << i + 2;
        EXPECT_EQ(board->lastIncreaseScore, score + deltas[i]) << "level " << i + 2;
    }
}

TEST_F(ProgressFixture, TheLevelRisesOncePerBatchAndOnlyPastTheThreshold) {
    Begin(SpawnControllerType::SURVIVAL);
    // Exactly at the threshold is not past it.
    board->SetScore(246);
    RemoveFullLines(1);
    EXPECT_EQ(board->Score(), 250);
    EXPECT_EQ(board->Level(), 1);
    // From 240 three lines give 264: level 2 at 0.10, the next threshold measured from 264.
    board->SetScore(240);
    RemoveFullLines(3);
    EXPECT_EQ(board->Score(), 264);
    EXPECT_EQ(board->Level(), 2);
    EXPECT_NEAR(board->riseSpeed, 0.03f, 1e-6f) << "the level-1 delta, on top of the frozen 0";
    EXPECT_EQ(board->lastIncreaseScore, 514);
    // Far past the next threshold: still one level for the batch.
    board->SetScore(2000);
    RemoveFullLines(1);
    EXPECT_EQ(board->Level(), 3);
    ExpectValid();
}

TEST_F(ProgressFixture, AStandardLevelUpClearsTheStackAndNoLevelIsEarnedMeanwhile) {
    Begin(SpawnControllerType::STANDARD);
    board->SetScore(249);
    RemoveFullLines(1);
    EXPECT_EQ(board->Level(), 2);
    EXPECT_TRUE(board->removingAllStack);
    // A batch ending during the clear raises nothing.
    board->SetScore(5000);
    board->IncreaseSpeed();
    EXPECT_EQ(board->Level(), 2);
    Step(31);
    EXPECT_FALSE(board->removingAllStack);
    EXPECT_EQ(board->lastIncreaseScore, 5000 + 250);
    EXPECT_EQ(board->spawnedClones.size(), static_cast<std::size_t>(board->startStepsCount));
    ExpectValid();
}

TEST_F(ProgressFixture, TheGameEndsWhenTheTopLineReachesTheLimitHeight) {
    Begin(SpawnControllerType::STANDARD);
    GameObject* top = board->spawnedClones.back();
    glm::vec3 p = top->position();
    p.y = board->GameOverHeight() - 1e-3f;
    top->SetPosition(p);
    board->CheckGameOver();
    EXPECT_FALSE(board->gameOver);
    // The limit is one pitch below the resting piece's lowest line.
    EXPECT_NEAR(board->GameOverHeight(),
                board->rotatingPlayerClones[0]->position().y - board->pieceHeight, 1e-4f);
    EndByHeight();
    EXPECT_TRUE(board->isStopped);
    EXPECT_TRUE(board->isEnding);
    // An empty tower cannot end a game by height.
    Reset();
    Begin(SpawnControllerType::STANDARD);
    ClearTower();
    board->CheckGameOver();
    EXPECT_FALSE(board->gameOver);
}

TEST_F(ProgressFixture, AfterTheEndNothingMovesButAPendingRemovalStillScores) {
    Begin(SpawnControllerType::SURVIVAL);
    const int score = board->Score();
    ClearTower();
    GameLine* full = LineOf(AddTowerLine(0b1111));
    AddTowerLine(0b0001);
    FallingLineSets* set =
        AddFallingSet(board->spawnedClones.back()->position().y + 6.0f, {0b0010});
    full->isRemoving = true;
    board->StartLinesRemoval({full}, true);
    board->riseSpeed = 0.5f;
    EndByHeight();
    const float setHeight = set->fallingLines[0]->gameObject()->position().y;
    Step(40);
    EXPECT_FLOAT_EQ(set->fallingLines[0]->gameObject()->position().y, setHeight);
    EXPECT_EQ(board->Score(), score + 4);
    ExpectValid();
}

TEST_F(ProgressFixture, TheGameOverScreenComesAfterFiveSecondsOrAtTheFirstTap) {
    for (bool tap : {false, true}) {
        Reset();
        Begin(SpawnControllerType::STANDARD);
        EndByHeight();
        if (tap) {
            Step(10);
            EXPECT_TRUE(board->isEnding);
            Tap();
        } else {
            Step(295);
            EXPECT_TRUE(board->isEnding);
            Step(10);
        }
        EXPECT_FALSE(board->isEnding);
        EXPECT_FALSE(board->currentPlayerStepContainer->activeSelf());
        EXPECT_FALSE(board->playerLimits->activeSelf());
        EXPECT_FALSE(board->nextStepContainer->activeSelf());
    }
}

TEST_F(ProgressFixture, TheBackKeyPausesResumesHurriesTheEndAndLeavesTheOverGame) {
    // The way out to the menu goes through the HUD's screens.
    withHud = true;
    engine::World::Get().RegisterScene(0, [] {});
    Begin(SpawnControllerType::STANDARD);
    Back();
    EXPECT_TRUE(board->isStopped);
    EXPECT_TRUE(board->stopRotation);
    // Paused: a pause request or a platform pause change nothing; the back key resumes.
    board->TryPauseApp();
    engine::World::Get().ApplicationPause(true);
    EXPECT_TRUE(board->isStopped);
    Back();
    EXPECT_FALSE(board->isStopped);
    EXPECT_FALSE(board->stopRotation);
    // Playing: the platform's pause notification pauses, whatever it reports.
    engine::World::Get().ApplicationPause(false);
    EXPECT_TRUE(board->isStopped);
    board->unpauseApp();
    // A tap while playing does nothing.
    Tap();
    EXPECT_FALSE(board->isStopped);
    // Ending: the back key only brings the game-over screen forward.
    EndByHeight();
    board->TryPauseApp();
    Back();
    EXPECT_FALSE(board->isEnding);
    EXPECT_EQ(engine::World::Get().activeScene(), 1);
    // Over, once the screen takes input: it goes to the menu, and the game scene's references go
    // with the scene.
    for (int i = 0; i < 600 && CurrentGameScene().hud->ResultsHeld(); ++i) Step(1);
    Back();
    EXPECT_EQ(engine::World::Get().activeScene(), 0);
    EXPECT_EQ(CurrentGameScene().board, nullptr);
    EXPECT_EQ(CurrentGameScene().hud, nullptr);
    EXPECT_EQ(CurrentGameScene().camera, nullptr);
}

TEST_F(ProgressFixture, AnInPlaceRestartStartsAFreshGameAndKeepsTheSpawnCount) {
    Begin(SpawnControllerType::SURVIVAL);
    board->SetScore(600);
    board->SetLevel(3, LevelCause::Score);
    board->riseSpeed = 0.12f;
    board->movedSteps = 4.0f;
    board->lastBottomPositionStart -= 4.0f;
    EndByHeight();
    Step(1);
    Tap();
    const int spawn = board->currentSpawnIndex;
    board->RestartLevel();
    EXPECT_FALSE(board->gameOver);
    EXPECT_FALSE(board->isStopped);
    EXPECT_EQ(board->Level(), 1);
    EXPECT_EQ(board->Score(), 0);
    EXPECT_FLOAT_EQ(board->riseSpeed, board->startRiseSpeed);
    EXPECT_EQ(board->lastIncreaseScore, 250);
    EXPECT_FLOAT_EQ(board->movedSteps, 0.0f);
    EXPECT_EQ(board->currentSpawnIndex, spawn + 1);
    EXPECT_TRUE(board->fallingLines.empty());
    EXPECT_EQ(board->spawnedClones.size(), static_cast<std::size_t>(board->startStepsCount));
    EXPECT_TRUE(board->currentPlayerStepContainer->activeSelf());
    ExpectValid();
    WaitForRest();
    ExpectValid();
}

// A scene tuned away from the class defaults restarts in place from its own numbers.
TEST_F(BoardTest, AnInPlaceRestartReturnsToTheScenesOwnNumbers) {
    DataManager::Instance()->SetCurrentSpawnControllerType(SpawnControllerType::TIME_CHALLENGE);
    engine::World::Get().RegisterScene(1, BuildGameScene);
    engine::World::Get().LoadScene(1);
    engine::World::Get().Flush();
    board = CurrentGameScene().board;
    hud = CurrentGameScene().hud;
    board->lastIncreaseScore = 400;
    board->timeChallengeremainingTime = 45;
    Step(1);
    board->SetScore(700);
    board->lastIncreaseScore = 900;
    board->timeChallengeremainingTime = 3;
    board->RestartLevel();
    EXPECT_EQ(board->lastIncreaseScore, 400);
    // The countdown's first tick runs at once.
    EXPECT_EQ(board->timeChallengeremainingTime, 44);
}

TEST_F(ProgressFixture, ARestartDuringTheDelayIsNotOvertakenByTheOldGameOverScreen) {
    Begin(SpawnControllerType::STANDARD);
    EndByHeight();
    Step(10);
    board->RestartLevel();
    Step(320);
    EXPECT_FALSE(board->gameOver);
    EXPECT_TRUE(board->currentPlayerStepContainer->activeSelf());
}

TEST_F(ProgressFixture, AReplayLoadsTheGameSceneAfresh) {
    Begin(SpawnControllerType::SURVIVAL);
    EndByHeight();
    const int loads = engine::World::Get().loadCount();
    board->ReplayClicked();
    Step(1);
    EXPECT_EQ(engine::World::Get().loadCount(), loads + 1);
    EXPECT_EQ(engine::World::Get().activeScene(), 1);
    board = CurrentGameScene().board;
    Step(1);
    EXPECT_FALSE(board->gameOver);
    EXPECT_EQ(board->currentSpawnIndex, 1);
    ExpectValid();
}
