// Long runs: the bot plays minutes of simulated time in every mode, restarting in place after
// each game, with the board's bookkeeping checked after every frame and the pools never grown.
// A second run throws swipes, pauses and back keys at the board at any moment. Last, one game
// per mode runs for twenty minutes without a restart, its tower lines held to exact heights.
#include "board/BoardBot.h"
#include "board_test_support.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"

using board_test::BoardTest;
using engine::GameObject;

namespace {

const char* Name(SpawnControllerType mode) {
    return GameModeOf(mode).title;
}

struct SoakFixture : BoardTest {
    struct Pools {
        int lines, pieces, previews, effects;
    };
    Pools Created() const {
        return {board->Pool.created(), board->PoolGamePiece.created(),
                board->NextPoolGamePiece.created(), board->DestroyEffectPool.created()};
    }
    BoardBot* AddBot() {
        auto* bot = GameObject::Create("bot")->AddComponent<BoardBot>();
        bot->board = board;
        bot->restartWhenOver = true;
        return bot;
    }
    // Runs frames with the check after each (or after every checkEvery-th); false (with the
    // failure recorded) on the first fault.
    template <class EveryFrame>
    bool Run(int frames, const char* what, EveryFrame everyFrame, int checkEvery = 1) {
        std::string why;
        for (int f = 0; f < frames; ++f) {
            everyFrame(f);
            if (HasFatalFailure()) return false;
            Step(1);
            engine::Input::BeginEvents();
            if (f % checkEvery == 0 && !board->CheckInvariants(&why)) {
                ADD_FAILURE() << what << ", frame " << f << ": " << why;
                return false;
            }
        }
        return true;
    }
    engine::Xoshiro256 chaos{99};
};

constexpr int kMinutes = 3;
constexpr int kFrames = kMinutes * 60 * 60;

}  // namespace

TEST_F(SoakFixture, TheBotPlaysEveryModeForMinutesWithTheBoardIntact) {
    int grows = 0;
    engine::SetLogSink([&grows](engine::LogLevel level, const std::string& line) {
        if (level == engine::LogLevel::Warning && line.find("grew") != std::string::npos) ++grows;
    });
    const SpawnControllerType modes[] = {
        SpawnControllerType::STANDARD, SpawnControllerType::SURVIVAL,
        SpawnControllerType::TIME_CHALLENGE, SpawnControllerType::BRICK_PICK};
    for (SpawnControllerType mode : modes) {
        Reset();
        seed = 1000 + static_cast<std::uint64_t>(mode);
        engine::Random::InitState(seed);
        StartGame(mode,
                  mode == SpawnControllerType::SURVIVAL ? ThemeTypes::SQUARE : ThemeTypes::ARCH);
        const Pools before = Created();
        BoardBot* bot = AddBot();
        if (!Run(kFrames, Name(mode), [](int) {})) break;
        const Pools after = Created();
        EXPECT_EQ(after.lines, before.lines) << Name(mode);
        EXPECT_EQ(after.pieces, before.pieces) << Name(mode);
        EXPECT_EQ(after.previews, before.previews) << Name(mode);
        EXPECT_EQ(after.effects, before.effects) << Name(mode);
        EXPECT_GT(bot->piecesDropped, 100) << Name(mode);
        // Lines removed by play: a bot that only ended and restarted games would remove none.
        EXPECT_GT(board->linesRemoved, 20) << Name(mode);
        std::printf("[ soak     ] %-10s drops %d, lines %d, batches %d, restarts %d, level %d\n",
                    Name(mode), bot->piecesDropped, board->linesRemoved, board->batches,
                    bot->restarts, board->Level());
    }
    engine::SetLogSink(nullptr);
    EXPECT_EQ(grows, 0) << "a pool grew during play";
}

TEST_F(SoakFixture, SwipesPausesAndBackKeysAtAnyMomentNeverBreakTheBoard) {
    for (SpawnControllerType mode :
         {SpawnControllerType::STANDARD, SpawnControllerType::BRICK_PICK}) {
        Reset();
        StartGame(mode);
        AddBot();
        int pausedAt = -1;
        int pausedFrames = 0;
        const bool ok = Run(kFrames / 2, Name(mode), [&](int frame) {
            const std::uint64_t roll = chaos.Next() % 100;
            // A swipe in any direction, sometimes two in one frame.
            if (roll < 30) {
                const float d = 150.0f;
                const glm::vec2 deltas[] = {{-d, 0}, {d, 0}, {0, d}, {0, -d}, {d, d}};
                engine::Input::SendSwipe(deltas[chaos.Next() % 5]);
                if (roll < 5) engine::Input::SendSwipe(deltas[chaos.Next() % 5]);
            }
            // Pauses, resumes, the back key and taps now and then. A pause lasts some frames:
            // the resume control is pressed in a later frame than the pause.
            const bool playing = !board->isStopped;
            if (roll == 40) board->TryPauseApp();
            if (roll == 42) engine::World::Get().ApplicationPause(true);
            if (playing && board->isStopped) pausedAt = frame;
            // The resume control exists only while the game is paused, never after its end.
            if (board->isStopped && !board->gameOver && frame > pausedAt && roll >= 50 && roll < 60)
                board->unpauseApp();
            if (board->isStopped && !board->gameOver) ++pausedFrames;
            if (roll == 43 && frame % 7 == 0) engine::Input::PressBack();
            if (roll == 44) engine::Input::PointerReleased({10.0f, 10.0f}, engine::Time::time);
            // Sometimes the level ends early, with the clear racing the batches.
            if (roll == 45 && frame % 11 == 0) board->SetScore(board->lastIncreaseScore + 1);
        });
        if (!ok) break;
        // The board ran paused for a good share of frames, and played between the pauses.
        EXPECT_GT(pausedFrames, kFrames / 50) << Name(mode);
        EXPECT_GT(board->batches, 10) << Name(mode);
    }
}

TEST_F(SoakFixture, FastRisingGamesEndAndStartAgainInPlaceAndByReplay) {
    for (SpawnControllerType mode :
         {SpawnControllerType::STANDARD, SpawnControllerType::TIME_CHALLENGE}) {
        Reset();
        StartGame(mode);
        // A tower rising ten times as fast ends the bot's games within seconds.
        board->startRiseSpeed = board->riseSpeed = 0.9f;
        BoardBot* bot = AddBot();
        if (!Run(kFrames / 3, Name(mode), [](int) {})) break;
        EXPECT_GT(bot->restarts, 1) << Name(mode);
        // Then once through the replay: a new scene, a new board and a new bot.
        for (int f = 0; f < 3600 && !board->gameOver; ++f) Step(1);
        ASSERT_TRUE(board->gameOver) << Name(mode);
        const int loads = engine::World::Get().loadCount();
        board->ReplayClicked();
        Step(1);
        ASSERT_EQ(engine::World::Get().loadCount(), loads + 1);
        board = CurrentGameScene().board;
        hud = CurrentGameScene().hud;
        Step(1);
        board->startRiseSpeed = board->riseSpeed = 0.9f;
        bot = AddBot();
        if (!Run(kFrames / 6, Name(mode), [](int) {})) break;
        EXPECT_GT(bot->piecesDropped, 10) << Name(mode);
    }
}

// One game, never restarted, for twenty minutes of play: the tower rises by a couple of hundred
// pitches and sinks by as many as lines go, and every tower line must stay on its exact height
// above the floor, far closer than the board's own check asks. Float error used to open a
// hundredth between the floor and the lines after four to eleven minutes of such a game. The bot
// gets ten more lines of room under the player zone so that its game lasts; each seed is one
// whose game lasts the run.
struct LongGameCase {
    SpawnControllerType mode;
    std::uint64_t seed;
};

void PrintTo(const LongGameCase& c, std::ostream* os) {
    *os << Name(c.mode) << ", seed " << c.seed;
}

struct LongGame : SoakFixture, testing::WithParamInterface<LongGameCase> {};

TEST_P(LongGame, KeepsEveryTowerLineExactlyOnTheFloorsPitch) {
    constexpr int kLongFrames = 20 * 60 * 60;
    constexpr double kExact = 1e-4;
    const SpawnControllerType mode = GetParam().mode;
    seed = GetParam().seed;
    engine::Random::InitState(seed);
    StartGame(mode);
    board->playerPiecesPosition += 10.0f;
    BoardBot* bot = AddBot();
    bot->restartWhenOver = false;
    // The full check costs more than the play; every tenth frame is enough for a drift.
    const bool ok = Run(
        kLongFrames, Name(mode),
        [this](int frame) {
            if (frame % 10 != 0) return;
            const double floor = board->FloorHeight();
            for (std::size_t t = 0; t < board->spawnedClones.size(); ++t) {
                const double want = floor + static_cast<double>(t + 1) * board->pieceHeight;
                ASSERT_NEAR(board->spawnedClones[t]->position().y, want, kExact)
                    << "tower line " << t << " after " << frame / 60 << " s";
            }
        },
        10);
    if (!ok) return;
    EXPECT_FALSE(board->gameOver) << "the game ended before the run did; pick a seed that lasts";
    EXPECT_EQ(bot->restarts, 0);
    EXPECT_GT(board->movedSteps, 100.0);
    std::printf("[ soak     ] %-10s one game: rose %.1f, lines %d, level %d\n", Name(mode),
                board->movedSteps, board->linesRemoved, board->Level());
}

INSTANTIATE_TEST_SUITE_P(EveryMode, LongGame,
                         testing::Values(LongGameCase{SpawnControllerType::STANDARD, 1001},
                                         LongGameCase{SpawnControllerType::SURVIVAL, 1001},
                                         LongGameCase{SpawnControllerType::TIME_CHALLENGE, 1000},
                                         LongGameCase{SpawnControllerType::BRICK_PICK, 1001}),
                         [](const testing::TestParamInfo<LongGameCase>& param) {
                             std::string name = Name(param.param.mode);
                             std::erase(name, ' ');
                             return name;
                         });
