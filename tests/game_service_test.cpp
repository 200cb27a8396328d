// The game service: LeaderBoardHandler's rules against a service whose callbacks the test
// controls, and the desktop's local service on a real database in a temporary folder.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <thread>

#include "data/DataManager.h"
#include "engine/app/App.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Preferences.h"
#include "headless/GameRun.h"
#include "services/BoardAchievements.h"
#include "services/GameServiceCatalogue.h"
#include "services/LeaderBoardHandler.h"
#include "services/LocalGameService.h"
#include "services/ServiceCallbacks.h"
#include "tests/FakeGameService.h"
#include "tests/TestWorld.h"
#include "tests/board_test_support.h"

namespace {

using Ids = std::vector<std::string>;

// The handler, DataManager and ServiceCallbacks are process-wide, so this fixture clears them on
// both sides of a test. Tests set service.signedIn, call the handler, read what it asked for in
// service.requests, then answer with service.Finish and a Step.
class LeaderBoardHandlerTest : public testing_support::WorldTest {
protected:
    // The order matters. The singletons are dropped first, so that nothing of an earlier test is
    // left, and the fake is installed before the handler is first asked for, so that the handler's
    // client setup lands in service.setup.
    void SetUp() override {
        WorldTest::SetUp();
        DataManager::ResetForTests();
        LeaderBoardHandler::ResetForTests();
        ServiceCallbacks::Clear();
        GameService::Install(&service);
        DataManager::Instance()->Initialize();
        handler = LeaderBoardHandler::Instance();
    }
    // The world goes first, while the service and the singletons its objects may use still stand.
    // GameService was given a bare pointer to a member of this fixture, so it must be taken out
    // before the fixture is destroyed.
    void TearDown() override {
        engine::World::Get().Shutdown();
        GameService::Install(nullptr);
        ServiceCallbacks::Clear();
        LeaderBoardHandler::ResetForTests();
        DataManager::ResetForTests();
        WorldTest::TearDown();
    }
    // A completion started by service.Finish reaches the handler when a later frame delivers it,
    // so a test steps at least once between Finish and any check on its effect.
    void Step(int frames = 1) { testing_support::StepFrames(frames); }
    bool Flag(const char* id) const { return DataManager::HasAchievmentFlag(id); }

    // Installed by address, so a test can empty it by assigning a fresh FakeGameService{} without
    // installing it again. That assignment also clears signedIn, which therefore has to be set
    // afterwards.
    FakeGameService service;
    LeaderBoardHandler* handler = nullptr;
};

// The board's own achievements: a line removed (asked again for every line until the service
// confirms the first), and a level only when the score climbed to it.
TEST_F(LeaderBoardHandlerTest, PlayEarnsTheFirstLineAndALevelReachedByScore) {
    // Two removed lines expect the same id twice because nothing here calls Finish: the first
    // report stays unconfirmed, its flag stays unset, and the second line reports again. Of the
    // three level causes, Score alone earns the achievement; Targets and NewGame expect an empty
    // list.
    const struct {
        const char* what;
        std::function<void(BoardEvents&)> hear;
        Ids reported;
    } cases[] = {
        {"two lines",
         [](BoardEvents& e) { e.OnRemovalBatch(2, 12); },
         {Tessellon::GPGSIds::achievement_first_line_removed,
          Tessellon::GPGSIds::achievement_first_line_removed}},
        {"level by score",
         [](BoardEvents& e) { e.OnLevelChange(2, LevelCause::Score); },
         {Tessellon::GPGSIds::achievement_new_level_reached}},
        {"level by targets", [](BoardEvents& e) { e.OnLevelChange(2, LevelCause::Targets); }, {}},
        {"a new game", [](BoardEvents& e) { e.OnLevelChange(1, LevelCause::NewGame); }, {}},
    };
    service.signedIn = true;
    for (const auto& c : cases) {
        service.requests.clear();
        c.hear(SharedBoardAchievements());
        EXPECT_EQ(service.Ids("progress"), c.reported) << c.what;
    }
}

// SetUp has already asked for the handler, so this is the second call. Each setup step listed once
// shows that the second call added nothing, and the empty request list shows that setup alone does
// not ask for a sign-in.
TEST_F(LeaderBoardHandlerTest, SetsTheClientUpOnceWithoutSigningIn) {
    LeaderBoardHandler::Instance();
    EXPECT_EQ(service.setup, (Ids{"initialize", "debug on", "activate"}));
    EXPECT_TRUE(service.requests.empty());
}

TEST_F(LeaderBoardHandlerTest, SignedOutReportsAndShowsNothing) {
    // The arguments are ones that would report if signed in: 5000 passes several score thresholds
    // and level 1 is the survival unlock. An empty list therefore comes from being signed out, not
    // from values that earn nothing.
    for (auto type : {AchievmentTypes::FIRST_LINE, AchievmentTypes::NEW_LEVEL,
                      AchievmentTypes::LEVEL_UNLOCK, AchievmentTypes::SCORE})
        handler->UnlockAchievment(type, 5000.0f, 1);
    handler->ShowAchievments();
    EXPECT_TRUE(service.requests.empty());
    EXPECT_EQ(service.achievementScreens, 0);
}

// The first request is never finished; signedIn is set by hand instead. The count stays at one
// because the second call finds the player signed in and asks for nothing.
TEST_F(LeaderBoardHandlerTest, SignInOnlyWhenSignedOut) {
    handler->SignIn();
    service.signedIn = true;
    handler->SignIn();
    EXPECT_EQ(service.Ids("signin").size(), 1u);
}

// Sign-in is asked for first, and its completion, delivered a frame later, opens the screen and
// submits the stored best. A best of 0 is not submitted. The third case shows that a failed
// sign-in still leads to both the screen and the submission.
TEST_F(LeaderBoardHandlerTest, ShowLeaderboardSignedOutSignsInThenOpensAndSubmitsTheBest) {
    struct Case {
        float best;
        bool signInWorks;
        bool submits;
    } cases[] = {{0.0f, true, false}, {1500.0f, true, true}, {1500.0f, false, true}};
    for (const auto& c : cases) {
        service = FakeGameService{};
        DataManager* data = DataManager::Instance();
        // The current mode decides both where SetTopScore stores the best and which leaderboard
        // receives it, so SURVIVAL here is what makes the expected id
        // leaderboard_top_players_survival.
        data->SetCurrentSpawnControllerType(SpawnControllerType::SURVIVAL);
        data->SetTopScore(c.best);
        handler->TryShowLeaderboard();
        ASSERT_EQ(service.Ids("signin").size(), 1u);
        EXPECT_EQ(service.leaderboardScreens, 0);  // not before sign-in has completed
        service.Finish(0, c.signInWorks);
        Step();
        // Whatever the outcome, the screen is asked for; the service decides what it shows.
        EXPECT_EQ(service.leaderboardScreens, 1);
        EXPECT_EQ(service.Ids("score"),
                  c.submits ? Ids{"leaderboard_top_players_survival"} : Ids{});
    }
    // Signed in: straight to the screen.
    service = FakeGameService{};
    // The best of 1500 from the last case is still stored, yet no score request is expected:
    // submitting the best belongs to the path through sign-in, not to opening the screen.
    service.signedIn = true;
    handler->TryShowLeaderboard();
    EXPECT_EQ(service.leaderboardScreens, 1);
    EXPECT_TRUE(service.requests.empty());
}

// A threshold counts as reached when the score equals it: 499 reports nothing, 1000 reports both
// 500 and 1000. A confirmed threshold is skipped without ending the walk, so 20000 with 1000
// confirmed still reports 500 below it and the four above.
TEST_F(LeaderBoardHandlerTest, ScoreWalkReportsEveryReachedThresholdNotYetConfirmed) {
    struct Case {
        float score;
        Ids confirmed;
        Ids reported;
    } cases[] = {
        {499.0f, {}, {}},
        {700.0f, {}, {"achievement_score_500_reached"}},
        {1000.0f, {}, {"achievement_score_500_reached", "achievement_score_1000_reached"}},
        {2600.0f,
         {},
         {"achievement_score_500_reached", "achievement_score_1000_reached",
          "achievement_score_1500_reached", "achievement_score_2500_reached"}},
        {1600.0f,
         {"achievement_score_500_reached", "achievement_score_1000_reached"},
         {"achievement_score_1500_reached"}},
        {20000.0f,
         {"achievement_score_1000_reached"},
         {"achievement_score_500_reached", "achievement_score_1500_reached",
          "achievement_score_2500_reached", "achievement_score_5000_reached",
          "achievement_score_10000_reached__zarnok_king"}},
    };
    for (const auto& c : cases) {
        // Confirmed flags live in the preferences, so both the loaded copy and the file have to go
        // before each case. Otherwise the 500 confirmed for the 1600 case would still be set in
        // the 20000 case, which expects 500 to be reported.
        engine::Preferences::Unload();
        std::filesystem::remove(engine::Preferences::FilePath());
        for (const auto& id : c.confirmed) DataManager::SetAchievmentFlag(id, true);
        service = FakeGameService{};
        service.signedIn = true;
        handler->UnlockAchievment(AchievmentTypes::SCORE, c.score, 0);
        EXPECT_EQ(service.Ids("progress"), c.reported) << c.score;
        for (const auto& r : service.requests) EXPECT_EQ(r.progress, 100.0);
    }
}

TEST_F(LeaderBoardHandlerTest, SingleAchievementsAndTheirIdentifiers) {
    service.signedIn = true;
    handler->UnlockAchievment(AchievmentTypes::FIRST_LINE, 0, 0);
    handler->UnlockAchievment(AchievmentTypes::NEW_LEVEL, 0, 0);
    // For LEVEL_UNLOCK the last argument is a mode's index: 1, 2 and 3 give the survival, time
    // trial and brick pick unlocks. The values 4, 0 and -1 must add nothing: 0 is the standard
    // mode, which has no unlock, and the others lie outside the table.
    for (int level : {1, 2, 3, 4, 0, -1})
        handler->UnlockAchievment(AchievmentTypes::LEVEL_UNLOCK, 0, level);
    EXPECT_EQ(service.Ids("progress"),
              (Ids{"achievement_first_line_removed", "achievement_new_level_reached",
                   "achievement_survival_mode_unlocked", "achievement_time_trial_mode_unlocked",
                   "achievement_brick_pick_mode_unlocked"}));
}

TEST_F(LeaderBoardHandlerTest, CallbacksSetTheirOwnFlagsInAnyOrderAndOnlyOnSuccess) {
    service.signedIn = true;
    // A score of 1200 passes 500 and 1000, giving requests 0 and 1 in that order. They are
    // finished in reverse below, so a callback that relied on a shared "current" id instead of its
    // own would set the wrong flag.
    handler->UnlockAchievment(AchievmentTypes::SCORE, 1200.0f, 0);
    ASSERT_EQ(service.requests.size(), 2u);
    service.Finish(1, true);
    service.Finish(0, true);
    // Completions come in a later frame, never inside the call.
    EXPECT_FALSE(Flag("achievement_score_1000_reached"));
    Step();
    EXPECT_TRUE(Flag("achievement_score_500_reached"));
    EXPECT_TRUE(Flag("achievement_score_1000_reached"));
    EXPECT_FALSE(Flag("achievement_score_1500_reached"));

    // A failure leaves the flag unset, so the next occasion reports it again; a set flag is
    // never reported again.
    service.requests.clear();
    handler->UnlockAchievment(AchievmentTypes::FIRST_LINE, 0, 0);
    service.Finish(0, false);
    Step();
    EXPECT_FALSE(Flag("achievement_first_line_removed"));
    // The list is not cleared between the two attempts, so the failed report and its repeat both
    // appear in it. The SCORE call adds nothing, since the flags for 500 and 1000 were set above.
    handler->UnlockAchievment(AchievmentTypes::FIRST_LINE, 0, 0);
    handler->UnlockAchievment(AchievmentTypes::SCORE, 1200.0f, 0);
    EXPECT_EQ(service.Ids("progress"),
              (Ids{"achievement_first_line_removed", "achievement_first_line_removed"}));
}

// The fraction is dropped, not rounded: 1234.9 becomes 1234. The float nearest to 3.0e10 is
// 30000001024, as floats of that size lie 2048 apart, and it needs more than 32 bits. 1e30 does
// not fit 64 bits, where a plain cast would be undefined, so the largest value is expected.
TEST_F(LeaderBoardHandlerTest, ReportScoreCutsTheFractionToSixtyFourBits) {
    struct Case {
        float score;
        int mode;
        std::int64_t value;
        const char* board;
    } cases[] = {
        {1234.0f, 1, 1234, "leaderboard_top_players_survival"},
        {1234.9f, 0, 1234, "leaderboard_top_players_standard"},
        {3.0e10f, 3, 30000001024LL, "leaderboard_top_players_brick_pick"},
        {1e30f, 2, std::numeric_limits<std::int64_t>::max(), "leaderboard_top_players_time_trial"}};
    for (const auto& c : cases) {
        service.requests.clear();
        handler->ReportScore(c.score, c.mode);
        ASSERT_EQ(service.requests.size(), 1u);
        EXPECT_EQ(service.requests[0].score, c.value);
        EXPECT_EQ(service.requests[0].id, c.board);
    }
    service.requests.clear();
    // Modes run from 0 to 3, so 4 has no leaderboard, and the report is dropped instead of being
    // sent with a made-up id.
    handler->ReportScore(10.0f, 4);
    EXPECT_TRUE(service.requests.empty());
}

// ---- The local service -------------------------------------------------------------------

struct RecordingPresenter : GameServiceScreenPresenter {
    // Each call replaces the previous copy, so a test sees the last screen shown. An empty list
    // can mean either that no screen came or that it had no entries; signedOut counts the refusals
    // separately.
    std::vector<LeaderboardTable> tables;
    std::vector<AchievementRow> rows;
    int signedOut = 0;
    void ShowLeaderboards(const std::vector<LeaderboardTable>& t) override { tables = t; }
    void ShowAchievements(const std::vector<AchievementRow>& r) override { rows = r; }
    void ShowSignedOut() override { ++signedOut; }
};

// Tests here run the real service on a database file in the test's own folder. Its worker does the
// database work, and answers reach the test when ServiceCallbacks delivers them in a later frame,
// so nearly every check follows a Settle or a DeliverUntil.
class LocalGameServiceTest : public testing_support::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        ServiceCallbacks::Clear();
        dbPath = dataDir + "/gameservice.db";
    }
    void TearDown() override {
        ServiceCallbacks::Clear();
        WorldTest::TearDown();
    }
    // The options are read from the fixture's fields at the time of the call, so a test that wants
    // other timeouts or another path sets them before calling Make. The service keeps pointers to
    // the fixture and its presenter and must not outlive them.
    std::unique_ptr<LocalGameService> Make(bool offline = false) {
        LocalGameService::Options o;
        o.databasePath = dbPath;
        o.offline = offline;
        o.leaderboards = {"lb_a", "lb_b"};
        o.achievements = {"ach_a", "ach_b"};
        // Each reading of the clock is one second later than the last, from 10:00:10 on, and the
        // count carries over from one service to the next in the same test. A stored time thus
        // tells which report wrote it.
        o.now = [this] { return "2026-12-24T10:00:" + std::to_string(10 + clock++) + "Z"; };
        o.busyTimeoutMs = busyTimeoutMs;
        o.retryDelayMs = retryDelayMs;
        if (!asideStamp.empty()) o.asideStamp = [this] { return asideStamp; };
        auto s = std::make_unique<LocalGameService>(std::move(o));
        s->SetPresenter(&presenter);
        return s;
    }
    // Lets the worker finish and delivers its completions as the next frame would.
    void Settle(LocalGameService& s) {
        // Waiting first makes sure the answers are queued. The frame number then has to advance
        // before delivery, because an answer is not delivered in the frame that asked for it.
        s.WaitIdle();
        ++engine::Time::frameCount;
        ServiceCallbacks::Deliver(engine::Time::frameCount);
    }
    // Gives false both when sign-in is refused and when no answer came. The callback refers to the
    // local result, so it must run inside Settle, before this returns.
    bool SignIn(LocalGameService& s) {
        bool result = false;
        s.Authenticate([&](bool ok) { result = ok; });
        Settle(s);
        return result;
    }
    // Delivers frame after frame until pred holds (a retry on the worker runs on its own time).
    bool DeliverUntil(const std::function<bool()>& pred) {
        // The deadline turns a retry that never succeeds into a false result after 30 seconds
        // instead of a hang. The short sleep leaves the worker time to run between frames.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!pred()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            ++engine::Time::frameCount;
            ServiceCallbacks::Deliver(engine::Time::frameCount);
        }
        return true;
    }
    std::vector<std::string> Asides() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dataDir)) {
            const std::string name = entry.path().filename().string();
            // rfind with position 0 can match only at the start, so this is a prefix test. The
            // database itself, its journal files and anything else in the folder are passed over.
            if (name.rfind("gameservice.db.damaged-", 0) == 0) names.push_back(name);
        }
        return names;
    }
    std::string dbPath;
    int clock = 0;
    int busyTimeoutMs = 2000;
    int retryDelayMs = 1000;
    std::string asideStamp;
    RecordingPresenter presenter;
};

// A second connection to the database, as another process would hold it.
struct OtherConnection {
    // Opening a path that does not exist yet creates the database once something is written, which
    // lets a test seed a file before the service first sees it.
    explicit OtherConnection(const std::string& path) { sqlite3_open(path.c_str(), &db); }
    ~OtherConnection() { sqlite3_close(db); }
    bool Exec(const char* sql) {
        return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    // The write lock that keeps every other connection out, readers included.
    bool Lock() { return Exec("BEGIN EXCLUSIVE"); }
    bool Release() { return Exec("ROLLBACK"); }
    // Returns the first column of the first row, so it also reads a single score, not just counts.
    // The initial -1 stays when the query fails or has no row, so a missing table cannot pass for
    // a count of 0.
    std::int64_t Count(const char* sql) {
        sqlite3_stmt* stmt = nullptr;
        std::int64_t n = -1;
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW)
            n = sqlite3_column_int64(stmt, 0);
        sqlite3_finalize(stmt);
        return n;
    }
    sqlite3* db = nullptr;
};

TEST_F(LocalGameServiceTest, SignsInAFrameLaterAndOfflineNever) {
    auto s = Make();
    int calls = 0;
    s->Authenticate([&](bool ok) {
        ++calls;
        EXPECT_TRUE(ok);
    });
    s->WaitIdle();
    ServiceCallbacks::Deliver(engine::Time::frameCount);  // the same frame: not yet
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(s->IsAuthenticated());
    Settle(*s);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(s->IsAuthenticated());
    EXPECT_TRUE(std::filesystem::exists(dbPath));

    auto offline = Make(true);
    EXPECT_FALSE(SignIn(*offline));
    EXPECT_FALSE(offline->IsAuthenticated());
    // Starts as true so that the check below fails if the callback is never called: a signed-out
    // report has to be answered, with false, and not silently dropped.
    bool reported = true;
    offline->ReportScore(10, "lb_a", [&](bool ok) { reported = ok; });
    Settle(*offline);
    EXPECT_FALSE(reported);
}

TEST_F(LocalGameServiceTest, KeepsBestsOnceWithTheirTimesAndListsTheTopTen) {
    {
        // The inner block ends the first service before the second opens the same file, so what is
        // read below came from disk and not from memory.
        auto s = Make();
        ASSERT_TRUE(SignIn(*s));
        int ok = 0;
        // Thirteen scores and two progress reports all answer true, repeats included, which makes
        // 15. The scores take the times :10 to :22 and the first "ach_b" :23, so the second 1200
        // (:12) and the second "ach_b" (:24) must not replace the times already stored.
        for (std::int64_t v : {300, 1200, 1200, 50, 900, 1, 2, 3, 4, 5, 6, 7, 8})
            s->ReportScore(v, "lb_a", [&](bool r) { ok += r; });
        s->ReportProgress("ach_b", 100.0, [&](bool r) { ok += r; });
        s->ReportProgress("ach_b", 100.0, [&](bool r) { ok += r; });
        Settle(*s);
        EXPECT_EQ(ok, 15);
    }
    // A new process reads what the last one stored.
    auto s = Make();
    ASSERT_TRUE(SignIn(*s));
    // Requests are handled in the order given, so the 40 is in the list that the next call shows.
    // Thirteen different scores are stored by now; the top ten end at 4, leaving out 3, 2 and 1.
    s->ReportScore(40, "lb_a", nullptr);
    s->ShowLeaderboardUI();
    s->ShowAchievementsUI();
    Settle(*s);
    ASSERT_EQ(presenter.tables.size(), 2u);
    const auto& top = presenter.tables[0].top;
    ASSERT_EQ(top.size(), 10u);
    const std::int64_t expected[] = {1200, 900, 300, 50, 40, 8, 7, 6, 5, 4};
    for (std::size_t i = 0; i < top.size(); ++i) {
        EXPECT_EQ(top[i].score, expected[i]);
        EXPECT_EQ(top[i].newest, top[i].score == 40) << i;
    }
    EXPECT_EQ(top[0].at, "2026-12-24T10:00:11Z");  // the first time 1200 was reached
    EXPECT_TRUE(presenter.tables[1].top.empty());
    ASSERT_EQ(presenter.rows.size(), 2u);
    EXPECT_EQ(presenter.rows[0].unlockedAt, "");
    EXPECT_EQ(presenter.rows[1].unlockedAt, "2026-12-24T10:00:23Z");
}

TEST_F(LocalGameServiceTest, IdentifiersAreStoredAsTheyAreNeverRunAsSql) {
    // Pasted into a statement as text, this would close the string and drop the table, and the 12
    // reported next would have nowhere to go. It is stored under its own name instead, and not
    // shown, because the screen lists just the two leaderboards given in the options.
    const std::string hostile = "lb_a'); DROP TABLE scores; --";
    auto s = Make();
    ASSERT_TRUE(SignIn(*s));
    bool ok = false;
    s->ReportScore(77, hostile, [&](bool r) { ok = r; });
    s->ReportScore(12, "lb_a", nullptr);
    s->ShowLeaderboardUI();
    Settle(*s);
    EXPECT_TRUE(ok);
    ASSERT_EQ(presenter.tables.size(), 2u);
    ASSERT_EQ(presenter.tables[0].top.size(), 1u);
    EXPECT_EQ(presenter.tables[0].top[0].score, 12);
}

TEST_F(LocalGameServiceTest, ScreensWhileSignedOutSayso) {
    auto s = Make(true);
    s->ShowLeaderboardUI();
    s->ShowAchievementsUI();
    Settle(*s);
    EXPECT_EQ(presenter.signedOut, 2);
    EXPECT_TRUE(presenter.tables.empty());
}

TEST_F(LocalGameServiceTest, ADamagedDatabaseIsMovedAsideWithOneLogLine) {
    // The second entry has the correct opening text of an SQLite file and nonsense after it. The
    // length 16 is given so that the zero byte ending that text is kept; without it the string
    // would stop one byte short.
    const std::vector<std::string> damaged = {
        std::string(4096, '\x5a'),                                        // not a database at all
        std::string("SQLite format 3\0", 16) + std::string(200, '\x01'),  // a broken header
    };
    for (const auto& content : damaged) {
        // The folder is emptied for each content, so that the aside counted at the end is this
        // round's own and not one left by the round before.
        for (const auto& entry : std::filesystem::directory_iterator(dataDir))
            std::filesystem::remove_all(entry.path());
        std::ofstream(dbPath, std::ios::binary) << content;
        std::vector<std::string> lines;
        engine::SetLogSink(
            [&](engine::LogLevel, const std::string& line) { lines.push_back(line); });
        auto s = Make();
        // With debug logging off, the one line expected below is the message about the damaged
        // file. The sink writes to a local vector, so it is removed before that vector goes out of
        // scope.
        s->SetDebugLogging(false);
        EXPECT_TRUE(SignIn(*s));
        bool ok = false;
        s->ReportScore(5, "lb_a", [&](bool r) { ok = r; });
        Settle(*s);
        engine::SetLogSink(nullptr);
        EXPECT_TRUE(ok);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("moved aside"), std::string::npos) << lines[0];
        int aside = 0;
        for (const auto& entry : std::filesystem::directory_iterator(dataDir)) {
            if (entry.path().filename().string().rfind("gameservice.db.damaged-", 0) == 0) {
                ++aside;
                std::ifstream in(entry.path(), std::ios::binary);
                EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), content);
            }
        }
        EXPECT_EQ(aside, 1);
    }
}

// This file is a valid database, but its scores table has the single column x, which the service's
// rows do not fit. It is handled like an unreadable file: one warning, and sign-in works on a
// fresh database.
TEST_F(LocalGameServiceTest, AForeignTableOfTheSameNameCountsAsDamaged) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(dbPath.c_str(), &db), SQLITE_OK);
    sqlite3_exec(db, "CREATE TABLE scores(x)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    int warnings = 0;
    engine::SetLogSink([&](engine::LogLevel level, const std::string&) {
        warnings += level == engine::LogLevel::Warning;
    });
    auto s = Make();
    EXPECT_TRUE(SignIn(*s));
    engine::SetLogSink(nullptr);
    EXPECT_EQ(warnings, 1);
}

TEST_F(LocalGameServiceTest, AnUnusableFolderMeansNoSignInAndTouchesNothing) {
    // A regular file where the database's folder should be: no user, root included, can create
    // the database under it.
    const std::string blocker = dataDir + "/folder";
    std::ofstream(blocker) << "not a folder";
    // Make reads dbPath when called, so the change has to come before it. Every attempt to open
    // this path fails, whatever the permissions, because its parent is a file.
    dbPath = blocker + "/gameservice.db";
    int errors = 0;
    engine::SetLogSink([&](engine::LogLevel level, const std::string&) {
        errors += level == engine::LogLevel::Error;
    });
    auto s = Make();
    s->SetDebugLogging(false);
    EXPECT_FALSE(SignIn(*s));
    // Asked again, it tries again, and says nothing new about the same reason.
    EXPECT_FALSE(SignIn(*s));
    engine::SetLogSink(nullptr);
    EXPECT_FALSE(s->IsAuthenticated());
    EXPECT_EQ(errors, 1);
    std::ifstream in(blocker);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "not a folder");
    // Failing to open a database is not treated as damage, so nothing is renamed.
    EXPECT_TRUE(Asides().empty());
}

TEST_F(LocalGameServiceTest, ALockedDatabaseIsLeftAloneAndSignsInOnceFree) {
    {
        auto s = Make();
        ASSERT_TRUE(SignIn(*s));
        s->ReportScore(100, "lb_a", nullptr);
        s->ReportProgress("ach_a", 100.0, nullptr);
        s->WaitIdle();
    }
    // Set after the first service was made, so these apply to the second. Short waits let the
    // locked sign-in fail after about 20 ms and the worker try again soon after the lock is
    // released.
    busyTimeoutMs = 20;
    retryDelayMs = 10;
    OtherConnection other(dbPath);
    ASSERT_TRUE(other.Lock());
    std::vector<std::string> warnings;
    engine::SetLogSink([&](engine::LogLevel level, const std::string& line) {
        if (level != engine::LogLevel::Info) warnings.push_back(line);
    });
    auto s = Make();
    EXPECT_FALSE(SignIn(*s));
    EXPECT_FALSE(s->IsAuthenticated());
    ASSERT_TRUE(other.Release());
    // Nobody asks again: the worker's retry signs the player in.
    EXPECT_TRUE(DeliverUntil([&] { return s->IsAuthenticated(); }));
    engine::SetLogSink(nullptr);
    // The worker may find the database locked several times before the release, but one warning is
    // expected for the whole wait. A busy file is not a damaged one: nothing is moved aside, and
    // both rows stored earlier are still there.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("busy"), std::string::npos) << warnings[0];
    EXPECT_TRUE(Asides().empty());
    EXPECT_EQ(other.Count("SELECT count(*) FROM scores WHERE score = 100"), 1);
    EXPECT_EQ(other.Count("SELECT count(*) FROM achievements WHERE id = 'ach_a'"), 1);
}

// Reports that meet a lock are answered false but kept, then written at whichever comes first: the
// worker's own retry, the next request, or the service's destruction. Each round sets up one of
// these chances and expects the same rows in the same order.
TEST_F(LocalGameServiceTest, WhatCouldNotBeWrittenWhileLockedIsWrittenAtTheNextChance) {
    enum class Chance { Retry, NextRequest, Shutdown };
    for (Chance chance : {Chance::Retry, Chance::NextRequest, Chance::Shutdown}) {
        std::filesystem::remove(dbPath);
        busyTimeoutMs = 20;
        // Only the retry case lets the worker try on its own.
        retryDelayMs = chance == Chance::Retry ? 10 : 600000;
        auto s = Make();
        s->SetDebugLogging(false);
        ASSERT_TRUE(SignIn(*s));
        OtherConnection other(dbPath);
        ASSERT_TRUE(other.Lock());
        engine::SetLogSink([](engine::LogLevel, const std::string&) {});
        int answers = 0, successes = 0;
        auto count = [&](bool ok) {
            ++answers;
            successes += ok;
        };
        s->ReportScore(250, "lb_a", count);
        s->ReportScore(260, "lb_a", count);
        s->ReportProgress("ach_b", 100.0, count);
        Settle(*s);
        // Not written is not reported as written.
        EXPECT_EQ(answers, 3);
        EXPECT_EQ(successes, 0);
        ASSERT_TRUE(other.Release());
        // Two scores and one achievement make 3. The 270 of the next-request case is left out of
        // the query, so one expected number fits all three chances.
        const char* stored =
            "SELECT (SELECT count(*) FROM scores WHERE score IN (250, 260)) + "
            "(SELECT count(*) FROM achievements WHERE id = 'ach_b')";
        switch (chance) {
            case Chance::Retry:
                EXPECT_TRUE(DeliverUntil([&] { return other.Count(stored) == 3; }));
                break;
            case Chance::NextRequest:
                s->ReportScore(270, "lb_a", count);
                Settle(*s);
                // One, not four: the kept reports were already answered with false and are written
                // without a second answer, so the single success is the 270's own.
                EXPECT_EQ(successes, 1);
                break;
            case Chance::Shutdown:
                // Destroying the service has to write what it still holds before it returns, since
                // the rows are counted straight afterwards.
                s.reset();
                break;
        }
        engine::SetLogSink(nullptr);
        EXPECT_EQ(other.Count(stored), 3) << static_cast<int>(chance);
        // In the order they were reported: the last one is the newest row.
        EXPECT_EQ(other.Count("SELECT score FROM scores WHERE score IN (250, 260) "
                              "ORDER BY rowid DESC LIMIT 1"),
                  260);
        EXPECT_TRUE(Asides().empty());
    }
}

TEST_F(LocalGameServiceTest, TwoAsidesOfTheSameMomentAreBothKept) {
    // With the moment fixed and both files moved by the same process, the two names would be equal
    // unless something more told them apart. A plain rename would then replace the first file, and
    // its contents would be lost.
    asideStamp = "2026-12-24T10-00-10.000000Z";
    const std::string contents[] = {std::string(4096, 'a'), std::string(4096, 'b')};
    for (const std::string& content : contents) {
        std::ofstream(dbPath, std::ios::binary) << content;
        engine::SetLogSink([](engine::LogLevel, const std::string&) {});
        auto s = Make();
        EXPECT_TRUE(SignIn(*s));
        engine::SetLogSink(nullptr);
    }
    std::vector<std::string> asides = Asides();
    ASSERT_EQ(asides.size(), 2u);
    // In sorted order the first file moved comes before the second, so joining the first letter of
    // each gives "ab". A lost or overwritten file would change that string.
    std::sort(asides.begin(), asides.end());
    std::string kept;
    for (const auto& name : asides) {
        // The moment, then the process.
        EXPECT_NE(name.find(asideStamp + "-" + std::to_string(::getpid())), std::string::npos)
            << name;
        std::ifstream in(dataDir + "/" + name, std::ios::binary);
        kept += std::string(std::istreambuf_iterator<char>(in), {}).substr(0, 1);
    }
    EXPECT_EQ(kept, "ab");
}

TEST_F(LocalGameServiceTest, OnlyWholeNumbersAreListedAsScores) {
    {
        auto s = Make();
        ASSERT_TRUE(SignIn(*s));
        s->ReportScore(40, "lb_a", nullptr);
        s->WaitIdle();
    }
    // Rows someone edited by hand.
    OtherConnection other(dbPath);
    // SQLite columns accept values of other types, so text, a blob, two non-integers and a NULL
    // all go in. They come after the 40 and so are newer rows, yet none is listed and the 40 still
    // carries the newest mark.
    ASSERT_TRUE(
        other.Exec("INSERT INTO scores VALUES ('lb_a', 'lots', 'x'), ('lb_a', x'00ff', 'x'), "
                   "('lb_a', 1e300, 'x'), ('lb_a', 12.5, 'x'), ('lb_a', NULL, 'x')"));
    auto s = Make();
    ASSERT_TRUE(SignIn(*s));
    s->ShowLeaderboardUI();
    Settle(*s);
    ASSERT_EQ(presenter.tables.size(), 2u);
    ASSERT_EQ(presenter.tables[0].top.size(), 1u);
    EXPECT_EQ(presenter.tables[0].top[0].score, 40);
    // The newest whole number is the newest row shown.
    EXPECT_TRUE(presenter.tables[0].top[0].newest);
}

// ---- Completions in headless runs -----------------------------------------------------------

class ServiceCallbacksTest : public testing_support::WorldTest {
protected:
    // Answers a test left pending hold references to its locals, so they are dropped before
    // another test can deliver them.
    void TearDown() override {
        ServiceCallbacks::Clear();
        WorldTest::TearDown();
    }
};

TEST_F(ServiceCallbacksTest, AwaitedAnswersComeAtTheNextFrameInRequestOrder) {
    engine::Time::frameCount = 10;
    ServiceCallbacks::AwaitAnswers(true);
    std::vector<std::string> ran;
    // Expect takes a place in the queue at frame 10, ahead of the Complete below. Delivery at
    // frame 11 waits for the worker, about 50 ms, then runs both in the order they were requested,
    // not the order they were answered.
    const ServiceCallbacks::Ticket ticket = ServiceCallbacks::Expect();
    ServiceCallbacks::Complete([&](bool) { ran.push_back("immediate"); }, true);
    // The worker answers late, after the later request's immediate answer.
    std::thread worker([&ran, ticket] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ServiceCallbacks::Answer(ticket, [&ran] { ran.push_back("worker"); });
    });
    EXPECT_EQ(ServiceCallbacks::Deliver(10), 0);  // the asking frame: nothing runs, none waits
    EXPECT_EQ(ServiceCallbacks::Deliver(11), 2);
    worker.join();
    EXPECT_EQ(ran, (Ids{"worker", "immediate"}));
}

TEST_F(ServiceCallbacksTest, WindowedDeliveryNeverWaitsForAnAnswer) {
    engine::Time::frameCount = 10;
    int ran = 0;
    // Without AwaitAnswers an unanswered ticket does not hold up the frame: delivery at 11 returns
    // 0 at once. The answer runs at the first delivery after it arrives, and that uses up the
    // ticket, so the second Answer below is ignored.
    const ServiceCallbacks::Ticket ticket = ServiceCallbacks::Expect();
    EXPECT_EQ(ServiceCallbacks::Deliver(11), 0);
    ServiceCallbacks::Answer(ticket, [&] { ++ran; });
    EXPECT_EQ(ServiceCallbacks::Deliver(12), 1);
    EXPECT_EQ(ran, 1);
    // Answered twice, or after Clear, it runs nothing more.
    ServiceCallbacks::Answer(ticket, [&] { ++ran; });
    EXPECT_EQ(ServiceCallbacks::Deliver(13), 0);
}

TEST_F(ServiceCallbacksTest, OnlyAHeadlessRunAwaitsTheAnswers) {
    for (bool headless : {true, false}) {
        std::vector<std::string> args = {"quadrelle", "--frames", "1", "--data-dir", dataDir};
        // Has to come before argv is filled: argv holds pointers into these strings, and an
        // insertion moves them.
        if (headless) args.insert(args.begin() + 1, "--headless");
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        engine::App app(static_cast<int>(argv.size()), argv.data());
        GameRun run(app, GameRunOptions{});
        ASSERT_TRUE(run.Begin());
        EXPECT_EQ(ServiceCallbacks::AwaitingAnswers(), headless);
        ResetProcessStateForTests();
        // Set again after the reset, so that the test's own folder is in use for the next round
        // and for TearDown, whatever the reset does to the path.
        engine::DataPath::SetPersistentDataPath(dataDir);
    }
}

// ---- Sign-in brings the flags and the database together --------------------------------

class ReconcileTest : public testing_support::WorldTest {
protected:
    // No service is installed here. The tests first set flags, bests and database rows, and
    // SignInAndSettle creates the service once that state is in place.
    void SetUp() override {
        WorldTest::SetUp();
        DataManager::ResetForTests();
        LeaderBoardHandler::ResetForTests();
        ServiceCallbacks::Clear();
        DataManager::Instance()->Initialize();
        dbPath = dataDir + "/gameservice.db";
    }
    // The service is uninstalled before it is destroyed, so that GameService never holds a pointer
    // to a dead object, and destroyed before WorldTest cleans up, so that its database is closed
    // by then.
    void TearDown() override {
        engine::World::Get().Shutdown();
        GameService::Install(nullptr);
        service.reset();
        LeaderBoardHandler::ResetForTests();
        DataManager::ResetForTests();
        WorldTest::TearDown();
    }
    // Signs in through the handler as a headless run does: every frame waits for the answers of
    // the one before, so the reconciling requests and their answers take a known few frames.
    void SignInAndSettle() {
        LocalGameService::Options o;
        o.databasePath = dbPath;
        o.leaderboards = LeaderboardIds();
        o.achievements = AchievementIds();
        service = std::make_unique<LocalGameService>(std::move(o));
        service->SetDebugLogging(false);
        GameService::Install(service.get());
        // Must be on before the frames are stepped. Without it a frame would not wait for the
        // worker, and four frames could pass before the answers they depend on had arrived.
        ServiceCallbacks::AwaitAnswers(true);
        LeaderBoardHandler* handler = LeaderBoardHandler::Instance();
        handler->SignIn();
        // Sign-in, the service's list, the reports again, and their answers.
        testing_support::StepFrames(4);
        // A failed ASSERT returns from this helper alone, so the calling test carries on and its
        // own checks fail as well.
        ASSERT_TRUE(handler->IsLoggedIn());
        service->WaitIdle();
        ServiceCallbacks::DeliverAll();
    }
    std::unique_ptr<LocalGameService> service;
    std::string dbPath;
};

TEST_F(ReconcileTest, FlagsRefillAFreshDatabaseAndRowsSetTheirFlags) {
    // Earned before the database went: two flags and a best.
    DataManager::SetAchievmentFlag(Tessellon::GPGSIds::achievement_first_line_removed, true);
    DataManager::SetAchievmentFlag(Tessellon::GPGSIds::achievement_score_500_reached, true);
    DataManager* data = DataManager::Instance();
    data->SetCurrentSpawnControllerType(SpawnControllerType::SURVIVAL);
    data->SetTopScore(1500.0f);
    // And one the database holds that this device never confirmed.
    {
        // The block closes the seeding connection before the service opens the same file.
        OtherConnection seed(dbPath);
        ASSERT_TRUE(seed.Exec(
            "CREATE TABLE achievements(id TEXT PRIMARY KEY, unlocked_at TEXT);"
            "INSERT INTO achievements VALUES ('achievement_score_1000_reached', '2026-01-01');"));
    }
    SignInAndSettle();
    OtherConnection db(dbPath);
    EXPECT_EQ(db.Count("SELECT count(*) FROM achievements WHERE id IN "
                       "('achievement_first_line_removed', 'achievement_score_500_reached')"),
              2);
    EXPECT_EQ(db.Count("SELECT unlocked_at = '2026-01-01' FROM achievements "
                       "WHERE id = 'achievement_score_1000_reached'"),
              1);
    // Two rows from the flags and the seeded one make 3. The stored best of 1500 is sent as a
    // score and earns no score achievement of its own here, which would show up as a further row.
    EXPECT_EQ(db.Count("SELECT count(*) FROM achievements"), 3);
    EXPECT_TRUE(DataManager::HasAchievmentFlag(Tessellon::GPGSIds::achievement_score_1000_reached));
    // This achievement was neither flagged nor in the database, so reconciling must not invent it.
    // The 1000 above was in the database alone, and sign-in set its flag.
    EXPECT_FALSE(DataManager::HasAchievmentFlag(Tessellon::GPGSIds::achievement_new_level_reached));
    EXPECT_EQ(db.Count("SELECT score FROM scores WHERE leaderboard = "
                       "'leaderboard_top_players_survival'"),
              1500);
    // The other modes have a best of 0, which is not sent, so the survival score is the single
    // row.
    EXPECT_EQ(db.Count("SELECT count(*) FROM scores"), 1);
}

// ---- What the game reports, from where it happens ----------------------------------------

class AchievementTriggerTest : public board_test::GameWithHudTest {
protected:
    enum class Play { ClearALine, EndAt1000 };
    void SetUp() override {
        BoardTest::SetUp();
        GameService::Install(&service);
    }
    void TearDown() override {
        engine::World::Get().Shutdown();
        GameService::Install(nullptr);
        BoardTest::TearDown();
    }
    // An ASSERT that fails in here ends Do and not the test; the comparison of reported ids after
    // the call still runs.
    void Do(Play play) {
        switch (play) {
            case Play::ClearALine:
                StartGame(SpawnControllerType::SURVIVAL);
                WaitForRest();
                Freeze();
                ClearTower();
                AddTowerLine(0b0111);
                // The tower row 0b0111 has three of its four cells filled and the falling 0b1000
                // fills the fourth, giving 0b1111, a full line. The set starts one piece height
                // and a little more above the floor, so it clears the row and lands within a few
                // steps.
                AddFallingSet(board->FloorHeight() + board->pieceHeight + 0.2f, {0b1000});
                // Stops at the first removed line, or after 120 steps if none comes, so play does
                // not run on and add further reports to the one expected.
                for (int i = 0; i < 120 && board->linesRemoved == 0; ++i) Step(1);
                ASSERT_GT(board->linesRemoved, 0);
                return;
            case Play::EndAt1000:
                StartGame(SpawnControllerType::STANDARD);
                // Exactly 1000 meets the 500 and 1000 score thresholds and the score in STANDARD
                // that opens SURVIVAL, so showing the game over yields three reports.
                hud->SetScore(1000);
                hud->ShowGameOver();
                return;
        }
    }
    FakeGameService service;
};

TEST_F(AchievementTriggerTest, TheBoardAndTheHudReportWhatWasEarned) {
    struct Case {
        const char* what;
        Play play;
        Ids reported;
    } cases[] = {
        {"a first cleared line",
         Play::ClearALine,
         {Tessellon::GPGSIds::achievement_first_line_removed}},
        {"a STANDARD game over at 1000: two scores and the SURVIVAL unlock",
         Play::EndAt1000,
         {Tessellon::GPGSIds::achievement_score_500_reached,
          Tessellon::GPGSIds::achievement_score_1000_reached,
          "achievement_survival_mode_unlocked"}},
    };
    for (const auto& c : cases) {
        Reset();
        // Installed again because Reset rebuilds the game between cases. The fake is emptied after
        // that, so that requests made meanwhile are not counted, and signedIn comes last because
        // the assignment clears it.
        GameService::Install(&service);
        service = FakeGameService{};
        service.signedIn = true;
        Do(c.play);
        EXPECT_EQ(service.Ids("progress"), c.reported) << c.what;
    }
}

}  // namespace
