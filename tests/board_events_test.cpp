// What the board announces, heard by a listener on a board with no HUD: the start of each mode,
// a removal with its score, time, targets and level step, the end and the restart, and pausing
// with no screen over the board.
#include <string>
#include <vector>

#include "board_test_support.h"
#include "engine/input/Input.h"

using board_test::BoardTest;
using board_test::LineOf;
using engine::GameObject;

namespace {

// Every announcement as a short line, in order.
struct Recorder final : BoardEvents {
    std::vector<std::string> heard;
    void Say(std::string line) { heard.push_back(std::move(line)); }
    static std::string Cause(LevelCause cause) {
        switch (cause) {
            case LevelCause::NewGame:
                return "new";
            case LevelCause::Score:
                return "score";
            case LevelCause::Targets:
                return "targets";
        }
        return "?";
    }

    void OnGameStart() override { Say("start"); }
    void OnRemovalBatch(int lines, int delta) override {
        Say("batch " + std::to_string(lines) + " " + std::to_string(delta));
    }
    void OnScoreChange(int score) override { Say("score " + std::to_string(score)); }
    void OnLevelChange(int level, LevelCause cause) override {
        Say("level " + std::to_string(level) + " " + Cause(cause));
    }
    void OnCountdownStart() override { Say("countdown"); }
    void OnTimeChange(int seconds) override { Say("time " + std::to_string(seconds)); }
    void OnTimeAdded(int seconds) override { Say("added " + std::to_string(seconds)); }
    // A target's count is drawn at random: only whether the slot has one is told.
    void OnTargetSet(int slot, int count) override {
        Say("target " + std::to_string(slot) + (count > 0 ? " set" : " none"));
    }
    void OnTargetHit(int slot, int left) override {
        Say("hit " + std::to_string(slot) + " " + std::to_string(left));
    }
    void OnGameOver(const char* endText) override { Say(std::string("over ") + endText); }
    void OnResults() override { Say("results"); }
    void OnRestart() override { Say("restart"); }
    void OnPause(bool paused) override { Say(paused ? "pause" : "resume"); }
    void OnReplay() override { Say("replay"); }
};

using Heard = std::vector<std::string>;

struct EventsFixture : BoardTest {
    // The game scene without its HUD, heard from before the board's start.
    void Begin(SpawnControllerType mode) {
        DataManager::Instance()->SetCurrentSpawnControllerType(mode);
        engine::World::Get().RegisterScene(1, BuildGameSceneWithoutHud);
        engine::World::Get().LoadScene(1);
        engine::World::Get().Flush();
        board = CurrentGameScene().board;
        ASSERT_NE(board, nullptr);
        ASSERT_EQ(CurrentGameScene().hud, nullptr);
        board->AddListener(&recorder);
        Step(1);
    }
    // Starts the mode and forgets what its start said; the tower stands still, and the
    // countdown, if any, is far from its end.
    void Playing(SpawnControllerType mode) {
        Begin(mode);
        WaitForRest();
        Freeze();
        ClearTower();
        recorder.heard.clear();
    }
    std::vector<GameLine*> FullLines(int n) {
        std::vector<GameLine*> lines;
        for (int i = 0; i < n; ++i) {
            GameLine* line = LineOf(AddTowerLine(0b1111));
            line->isRemoving = true;
            lines.push_back(line);
        }
        return lines;
    }
    Recorder recorder;
};

}  // namespace

TEST_F(EventsFixture, EachModeAnnouncesItsStartInOrder) {
    const Heard plain{"level 1 new", "score 0", "start"};
    const struct {
        SpawnControllerType mode;
        Heard heard;
    } cases[] = {
        {SpawnControllerType::STANDARD, plain},
        {SpawnControllerType::SURVIVAL, plain},
        // The countdown's first tick is shown at once.
        {SpawnControllerType::TIME_CHALLENGE,
         {"level 1 new", "score 0", "time 20", "countdown", "start"}},
        // Level 1 asks for one target; the other slots are emptied.
        {SpawnControllerType::BRICK_PICK,
         {"level 1 new", "score 0", "target 0 set", "target 1 none", "target 2 none", "start"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(GameModeOf(c.mode).title);
        Reset();
        recorder.heard.clear();
        Begin(c.mode);
        EXPECT_EQ(recorder.heard, c.heard);
    }
}

// One full line on a score one short of the threshold: the points, the batch and the level the
// score reached, with what each mode adds to them.
TEST_F(EventsFixture, ARemovalAnnouncesItsPointsAndWhatTheModeMakesOfThem) {
    const struct {
        SpawnControllerType mode;
        Heard heard;
    } cases[] = {
        {SpawnControllerType::STANDARD, {"score 253", "batch 1 4", "level 2 score"}},
        {SpawnControllerType::SURVIVAL, {"score 253", "batch 1 4", "level 2 score"}},
        // The line's seconds are shown with it, their sum once the batch is done.
        {SpawnControllerType::TIME_CHALLENGE,
         {"time +2", "score 253", "added 2", "batch 1 4", "level 2 score"}},
        // Its bricks are not the target's colour: no points, and no level by score.
        {SpawnControllerType::BRICK_PICK, {"score 249", "batch 1 0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(GameModeOf(c.mode).title);
        Reset();
        recorder.heard.clear();
        Playing(c.mode);
        board->SetScore(board->lastIncreaseScore - 1);
        recorder.heard.clear();
        const std::string time = "time " + std::to_string(board->timeChallengeremainingTime + 2);
        board->RemoveLines(FullLines(1));
        Heard expected = c.heard;
        for (std::string& line : expected)
            if (line == "time +2") line = time;
        EXPECT_EQ(recorder.heard, expected);
    }
}

// BRICK PICK: each target brick counts down its target; the last one ends the level, which
// asks for the next level's targets.
TEST_F(EventsFixture, TargetBricksCountDownAndTheLastEndsTheLevel) {
    Playing(SpawnControllerType::BRICK_PICK);
    ASSERT_TRUE(board->brickPickColors[0]);
    board->brickPickColors[0]->brickPickCounts = 4;
    std::vector<GameLine*> lines = FullLines(1);
    for (GameObject* piece : lines[0]->linePieces)
        piece->GetComponent<ColoredMesh>()->SetInitialColor(
            board->brickPickColors[0]->brickPickColors);
    board->RemoveLines(lines);
    const Heard expected{"hit 0 3",       "hit 0 2",      "hit 0 1",         "hit 0 0",
                         "score 4",       "batch 1 4",    "level 2 targets", "target 0 set",
                         "target 1 none", "target 2 none"};
    EXPECT_EQ(recorder.heard, expected);
}

// The end, what follows it, and a new game in place: the same start again, with the mode's own.
TEST_F(EventsFixture, TheEndTheResultsAndARestartAreAnnounced) {
    const struct {
        SpawnControllerType mode;
        Heard end;
        Heard restart;
    } cases[] = {
        {SpawnControllerType::SURVIVAL,
         {"over GAME OVER", "results"},
         {"level 1 new", "score 0", "restart"}},
        {SpawnControllerType::TIME_CHALLENGE,
         {"time 0", "over TIME'S UP", "results"},
         {"level 1 new", "score 0", "restart", "time 20", "countdown"}},
        {SpawnControllerType::BRICK_PICK,
         {"over GAME OVER", "results"},
         {"level 1 new", "score 0", "restart", "target 0 set", "target 1 none", "target 2 none"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(GameModeOf(c.mode).title);
        Reset();
        recorder.heard.clear();
        Begin(c.mode);
        WaitForRest();
        Freeze();
        recorder.heard.clear();
        if (c.mode == SpawnControllerType::TIME_CHALLENGE) {
            // The last second: its tick shows 00:00, the next one ends the game.
            board->timeChallengeremainingTime = 0;
            for (int i = 0; i < 180 && !board->gameOver; ++i) Step(1);
        } else {
            GameObject* top = board->spawnedClones.back();
            glm::vec3 p = top->position();
            p.y = board->GameOverHeight();
            top->SetPosition(p);
            board->CheckGameOver();
        }
        ASSERT_TRUE(board->gameOver);
        // The results follow the end's pause of a few seconds.
        for (int i = 0; i < 600 && board->isEnding; ++i) Step(1);
        EXPECT_EQ(recorder.heard, c.end);
        recorder.heard.clear();
        board->RestartLevel();
        EXPECT_EQ(recorder.heard, c.restart);
    }
}

// With no screen nothing holds the input: the back key pauses and resumes the board itself.
TEST_F(EventsFixture, WithoutAScreenTheBackKeyPausesAndResumes) {
    Playing(SpawnControllerType::STANDARD);
    for (bool paused : {true, false}) {
        engine::Input::PressBack();
        Step(1);
        engine::Input::BeginEvents();
        EXPECT_EQ(board->isStopped, paused);
    }
    EXPECT_EQ(recorder.heard, (Heard{"pause", "resume"}));
}
