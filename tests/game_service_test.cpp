// The game service: LeaderBoardHandler's rules against a service whose callbacks the test
// controls, and the desktop's local service on a real database in a temporary folder.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <limits>

#include "data/DataManager.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Preferences.h"
#include "services/LeaderBoardHandler.h"
#include "services/LocalGameService.h"
#include "services/ServiceCallbacks.h"
#include "tests/FakeGameService.h"
#include "tests/TestWorld.h"

namespace {

using Ids = std::vector<std::string>;

class LeaderBoardHandlerTest : public testing_support::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        DataManager::ResetForTests();
        LeaderBoardHandler::ResetForTests();
        ServiceCallbacks::Clear();
        GameService::Install(&service);
        DataManager::Instance()->Initialize();
        handler = LeaderBoardHandler::Instance();
    }
    void TearDown() override {
        engine::World::Get().Shutdown();
        GameService::Install(nullptr);
        ServiceCallbacks::Clear();
        LeaderBoardHandler::ResetForTests();
        DataManager::ResetForTests();
        WorldTest::TearDown();
    }
    void Step(int frames = 1) { testing_support::StepFrames(frames); }
    bool Flag(const char* id) const { return DataManager::HasAchievmentFlag(id); }

    FakeGameService service;
    LeaderBoardHandler* handler = nullptr;
};

TEST_F(LeaderBoardHandlerTest, SetsTheClientUpOnceWithoutSigningIn) {
    LeaderBoardHandler::Instance();
    EXPECT_EQ(service.setup, (Ids{"initialize", "debug on", "activate"}));
    EXPECT_TRUE(service.requests.empty());
}

TEST_F(LeaderBoardHandlerTest, SignedOutReportsAndShowsNothing) {
    for (auto type : {AchievmentTypes::FIRST_LINE, AchievmentTypes::NEW_LEVEL,
                      AchievmentTypes::LEVEL_UNLOCK, AchievmentTypes::SCORE})
        handler->UnlockAchievment(type, 5000.0f, 1);
    handler->ShowAchievments();
    EXPECT_TRUE(service.requests.empty());
    EXPECT_EQ(service.achievementScreens, 0);
}

TEST_F(LeaderBoardHandlerTest, SignInOnlyWhenSignedOut) {
    handler->SignIn();
    service.signedIn = true;
    handler->SignIn();
    EXPECT_EQ(service.Ids("signin").size(), 1u);
}

TEST_F(LeaderBoardHandlerTest, ShowLeaderboardSignedOutSignsInThenOpensAndSubmitsTheBest) {
    struct Case {
        float best;
        bool signInWorks;
        bool submits;
    } cases[] = {{0.0f, true, false}, {1500.0f, true, true}, {1500.0f, false, true}};
    for (const auto& c : cases) {
        service = FakeGameService{};
        DataManager* data = DataManager::Instance();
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
    service.signedIn = true;
    handler->TryShowLeaderboard();
    EXPECT_EQ(service.leaderboardScreens, 1);
    EXPECT_TRUE(service.requests.empty());
}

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
    for (int level : {1, 2, 3, 4, 0, -1}) handler->UnlockAchievment(AchievmentTypes::LEVEL_UNLOCK, 0, level);
    EXPECT_EQ(service.Ids("progress"),
              (Ids{"achievement_first_line_removed", "achievement_new_level_reached",
                   "achievement_survival_mode_unlocked", "achievement_time_trial_mode_unlocked",
                   "achievement_brick_pick_mode_unlocked"}));
}

TEST_F(LeaderBoardHandlerTest, CallbacksSetTheirOwnFlagsInAnyOrderAndOnlyOnSuccess) {
    service.signedIn = true;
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
    handler->UnlockAchievment(AchievmentTypes::FIRST_LINE, 0, 0);
    handler->UnlockAchievment(AchievmentTypes::SCORE, 1200.0f, 0);
    EXPECT_EQ(service.Ids("progress"),
              (Ids{"achievement_first_line_removed", "achievement_first_line_removed"}));
}

TEST_F(LeaderBoardHandlerTest, ReportScoreCutsTheFractionToSixtyFourBits) {
    struct Case {
        float score;
        int mode;
        std::int64_t value;
        const char* board;
    } cases[] = {{1234.0f, 1, 1234, "leaderboard_top_players_survival"},
                 {1234.9f, 0, 1234, "leaderboard_top_players_standard"},
                 {3.0e10f, 3, 30000001024LL, "leaderboard_top_players_brick_pick"},
                 {1e30f, 2, std::numeric_limits<std::int64_t>::max(),
                  "leaderboard_top_players_time_trial"}};
    for (const auto& c : cases) {
        service.requests.clear();
        handler->ReportScore(c.score, c.mode);
        ASSERT_EQ(service.requests.size(), 1u);
        EXPECT_EQ(service.requests[0].score, c.value);
        EXPECT_EQ(service.requests[0].id, c.board);
    }
    service.requests.clear();
    handler->ReportScore(10.0f, 4);
    EXPECT_TRUE(service.requests.empty());
}

// ---- The local service -------------------------------------------------------------------

struct RecordingPresenter : GameServiceScreenPresenter {
    std::vector<LeaderboardTable> tables;
    std::vector<AchievementRow> rows;
    int signedOut = 0;
    void ShowLeaderboards(const std::vector<LeaderboardTable>& t) override { tables = t; }
    void ShowAchievements(const std::vector<AchievementRow>& r) override { rows = r; }
    void ShowSignedOut() override { ++signedOut; }
};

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
    std::unique_ptr<LocalGameService> Make(bool offline = false) {
        LocalGameService::Options o;
        o.databasePath = dbPath;
        o.offline = offline;
        o.leaderboards = {"lb_a", "lb_b"};
        o.achievements = {"ach_a", "ach_b"};
        o.now = [this] { return "2026-12-24T10:00:" + std::to_string(10 + clock++) + "Z"; };
        auto s = std::make_unique<LocalGameService>(std::move(o));
        s->SetPresenter(&presenter);
        return s;
    }
    // Lets the worker finish and delivers its completions as the next frame would.
    void Settle(LocalGameService& s) {
        s.WaitIdle();
        ++engine::Time::frameCount;
        ServiceCallbacks::Deliver(engine::Time::frameCount);
    }
    bool SignIn(LocalGameService& s) {
        bool result = false;
        s.Authenticate([&](bool ok) { result = ok; });
        Settle(s);
        return result;
    }
    std::string dbPath;
    int clock = 0;
    RecordingPresenter presenter;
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
    bool reported = true;
    offline->ReportScore(10, "lb_a", [&](bool ok) { reported = ok; });
    Settle(*offline);
    EXPECT_FALSE(reported);
}

TEST_F(LocalGameServiceTest, KeepsBestsOnceWithTheirTimesAndListsTheTopTen) {
    {
        auto s = Make();
        ASSERT_TRUE(SignIn(*s));
        int ok = 0;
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
    const std::vector<std::string> damaged = {
        std::string(4096, '\x5a'),                 // not a database at all
        std::string("SQLite format 3\0", 16) + std::string(200, '\x01'),  // a broken header
    };
    for (const auto& content : damaged) {
        for (const auto& entry : std::filesystem::directory_iterator(dataDir))
            std::filesystem::remove_all(entry.path());
        std::ofstream(dbPath, std::ios::binary) << content;
        std::vector<std::string> lines;
        engine::SetLogSink([&](engine::LogLevel, const std::string& line) { lines.push_back(line); });
        auto s = Make();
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

TEST_F(LocalGameServiceTest, AnUnusableFolderMeansNoSignIn) {
    // A folder where the database file should be: it can be neither opened nor moved into.
    dbPath = dataDir + "/ro/gameservice.db";
    std::filesystem::create_directories(dbPath);
    std::filesystem::create_directories(dbPath + "/inner");
    std::filesystem::permissions(dataDir + "/ro", std::filesystem::perms::owner_read |
                                                      std::filesystem::perms::owner_exec);
    int errors = 0;
    engine::SetLogSink([&](engine::LogLevel level, const std::string&) {
        errors += level == engine::LogLevel::Error;
    });
    auto s = Make();
    const bool signedIn = SignIn(*s);
    engine::SetLogSink(nullptr);
    std::filesystem::permissions(dataDir + "/ro", std::filesystem::perms::owner_all);
    if (::geteuid() != 0) {
        EXPECT_FALSE(signedIn);
        EXPECT_EQ(errors, 1);
    }
}

}  // namespace
