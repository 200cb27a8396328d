#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>
#include <thread>
#if !defined(_WIN32)
// Writers killed mid-save, pipes and devices at the data paths, and another process holding the
// lock are made with fork, mkfifo and signals: those tests are for POSIX systems.
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "TestWorld.h"
#include "audio/AudioManager.h"
#include "data/DataManager.h"
#include "data/SaveFileCodec.h"
#include "engine/core/Log.h"
#include "engine/platform/FileUtil.h"
#include "engine/platform/Preferences.h"
#include "services/GameService.h"
#include "services/LeaderBoardHandler.h"
#include "tests/FakeGameService.h"
#include "tests/SaveFileTestStreams.h"

namespace {

using savefile_test::ScoreBits;

class DataManagerTest : public testing_support::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        service.signedIn = true;
        GameService::Install(&service);
    }
    void TearDown() override {
        GameService::Install(nullptr);
        WorldTest::TearDown();
    }
    std::string SavePath() const { return dataDir + "/info.dat"; }
    void WriteSave(const PlayerData& data) {
        const auto bytes = WritePlayerData(data);
        std::ofstream(SavePath(), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    FakeGameService service;
};

TEST_F(DataManagerTest, FirstRunHasZerosAndWritesNothing) {
    DataManager* dm = DataManager::Instance();
    int calls = 0;
    dm->AddOnSetupComplete([&] { ++calls; });
    dm->Initialize();
    EXPECT_TRUE(dm->Initialized());
    EXPECT_EQ(calls, 1);
    for (int m = 0; m < 4; ++m) EXPECT_EQ(dm->GetTopScore(m), 0.0f);
    EXPECT_FALSE(std::filesystem::exists(SavePath()));
    EXPECT_EQ(dm->unlockedMods, (std::array<bool, 4>{true, false, false, false}));
    EXPECT_EQ(dm->GetPlayerDataToString()->size(), 232u);  // 172 bytes in Base64
}

TEST_F(DataManagerTest, CheckModsJudgesEachModeOnThePreviousOne) {
    WriteSave({1200, 0, 0, 1600, 0});
    DataManager* dm = DataManager::Instance();
    dm->Initialize();
    EXPECT_EQ(dm->unlockedMods, (std::array<bool, 4>{true, true, false, true}));
}

// Each mode opens on load at exactly its threshold in the mode before it, and not one point
// below.
TEST_F(DataManagerTest, CheckModsOpensEachModeAtExactlyItsThreshold) {
    struct Case {
        PlayerData saved;  // standard, last, survival, time trial, brick pick
        std::array<bool, 4> unlocked;
    };
    const Case cases[] = {
        {{999, 0, 1249, 1499, 0}, {true, false, false, false}},
        {{1000, 0, 0, 0, 0}, {true, true, false, false}},
        {{0, 0, 1250, 0, 0}, {true, false, true, false}},
        {{0, 0, 0, 1500, 0}, {true, false, false, true}},
        {{1000, 0, 1250, 1500, 0}, {true, true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.unlocked));
        DataManager::ResetForTests();
        WriteSave(c.saved);
        DataManager* dm = DataManager::Instance();
        dm->Initialize();
        EXPECT_EQ(dm->unlockedMods, c.unlocked);
    }
}

TEST_F(DataManagerTest, UnlockAtExactlyTheThresholdOnce) {
    DataManager* dm = DataManager::Instance();
    dm->Initialize();
    int n = -1;
    dm->SetTopScore(999);
    EXPECT_FALSE(dm->CheckUnlockLevel(n));
    EXPECT_EQ(n, 0);
    dm->SetTopScore(1000);
    EXPECT_TRUE(dm->CheckUnlockLevel(n));
    EXPECT_EQ(n, 1);
    EXPECT_TRUE(dm->unlockedMods[1]);
    EXPECT_FALSE(dm->CheckUnlockLevel(n));
    dm->SetCurrentSpawnControllerType(SpawnControllerType::BRICK_PICK);
    dm->SetTopScore(99999);
    EXPECT_FALSE(dm->CheckUnlockLevel(n));
    EXPECT_EQ(n, 0);
}

TEST_F(DataManagerTest, CompleteLevelKeepsTheBestSavesAndSubmitsIt) {
    DataManager* dm = DataManager::Instance();
    dm->Initialize();
    dm->SetCurrentSpawnControllerType(SpawnControllerType::TIME_CHALLENGE);
    dm->SetTopScore(500);
    struct Case {
        float current;
        float best;
    } cases[] = {{300, 500}, {800, 800}};
    for (const auto& c : cases) {
        service.requests.clear();
        dm->SetCurrentScore(c.current);
        ASSERT_TRUE(dm->CompleteLevel());
        EXPECT_EQ(dm->TopScore(), c.best);
        ASSERT_EQ(service.requests.size(), 1u);
        EXPECT_EQ(service.requests[0].score, static_cast<std::int64_t>(c.best));
        EXPECT_EQ(service.requests[0].id, "leaderboard_top_players_time_trial");
        auto bytes = engine::ReadFileBytes(SavePath());
        ASSERT_TRUE(bytes);
        auto stored = ReadPlayerData(*bytes);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->topScoreTimeChallenge, c.best);
        EXPECT_EQ(stored->currentScore, c.current);
    }
}

TEST_F(DataManagerTest, FailedWriteKeepsTheOldFileAndSkipsTheSubmission) {
    WriteSave({700, 0, 0, 0, 0});
    DataManager* dm = DataManager::Instance();
    dm->Initialize();
    // A folder where the temporary file would go makes the write fail, for root too.
    const std::string blocker = SavePath() + ".tmp." + std::to_string(::getpid());
    std::filesystem::create_directory(blocker);
    WriteSave({700, 0, 0, 0, 55});  // another instance's save, not to be taken on a failed one
    dm->SetCurrentScore(900);
    int errors = 0;
    engine::SetLogSink([&](engine::LogLevel level, const std::string&) {
        errors += level == engine::LogLevel::Error;
    });
    EXPECT_FALSE(dm->CompleteLevel());
    engine::SetLogSink(nullptr);
    std::filesystem::remove(blocker);
    EXPECT_EQ(errors, 1);
    EXPECT_TRUE(service.requests.empty());
    EXPECT_EQ(dm->TopScore(), 900.0f);  // the game goes on with the score in memory
    EXPECT_EQ(dm->GetTopScore(3), 0.0f);
    auto stored = ReadPlayerData(*engine::ReadFileBytes(SavePath()));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->topScore, 700.0f);
}

TEST_F(DataManagerTest, DamagedFilesGiveZerosAndOneLogLine) {
    const std::vector<std::string> damaged = {"", std::string("\x00\x01", 2),
                                              std::string(172, '\xff')};
    for (const auto& content : damaged) {
        DataManager::ResetForTests();
        std::ofstream(SavePath(), std::ios::binary) << content;
        int warnings = 0;
        engine::SetLogSink([&](engine::LogLevel, const std::string&) { ++warnings; });
        DataManager::Instance()->Initialize();
        engine::SetLogSink(nullptr);
        EXPECT_EQ(warnings, 1);
        EXPECT_TRUE(DataManager::Instance()->Initialized());
        for (int m = 0; m < 4; ++m) EXPECT_EQ(DataManager::Instance()->GetTopScore(m), 0.0f);
    }
}

#if !defined(_WIN32)
TEST_F(DataManagerTest, KilledDuringASaveLoopNeverLeavesAPartialFile) {
    for (int round = 0; round < 12; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            DataManager* dm = DataManager::Instance();
            // Above every score of the rounds before, which a save keeps as the best.
            for (int i = 1 + round * 100000;; ++i) {
                dm->SetCurrentScore(static_cast<float>(i));
                dm->SetTopScore(static_cast<float>(i));
                dm->SaveData();
            }
        }
        ::usleep(static_cast<useconds_t>(2000 + 1500 * round));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        auto bytes = engine::ReadFileBytes(SavePath());
        if (!bytes) continue;  // killed before the first rename
        auto stored = ReadPlayerData(*bytes);
        ASSERT_TRUE(stored) << "round " << round << ": " << bytes->size() << " bytes";
        EXPECT_EQ(stored->topScore, stored->currentScore);
    }
    // The next start sweeps the temporary file a killed save left behind.
    DataManager::Instance()->Initialize();
    for (const auto& entry : std::filesystem::directory_iterator(dataDir))
        EXPECT_EQ(entry.path().filename().string().find(".tmp."), std::string::npos);
}
#endif

#if !defined(_WIN32)
// What may sit at the save path or the preferences path instead of the file: each gives one log
// line and the defaults at once (a pipe with no writer used to hang the start, /dev/zero to be read
// until memory ran out), and the next save puts a real file in its place.
TEST_F(DataManagerTest, PipesDevicesAndHugeFilesAtTheDataPathsGiveOneLineAndDefaults) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
        const char* why;
    };
    const Case cases[] = {
        {"named pipe", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); },
         "not a regular file"},
        {"link to /dev/zero",
         [](const std::string& path) { std::filesystem::create_symlink("/dev/zero", path); },
         "not a regular file"},
        {"file over 64 KiB",
         [](const std::string& path) {
             std::ofstream(path, std::ios::binary) << "music=1\n" << std::string(64 * 1024, '\n');
         },
         "larger than 65536 bytes"},
        {"folder", [](const std::string& path) { std::filesystem::create_directory(path); },
         "not a regular file"},
    };
    for (const bool preferences : {false, true}) {
        const std::string path = preferences ? engine::Preferences::FilePath() : SavePath();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(preferences ? "preferences, " : "save file, ") + c.what);
            DataManager::ResetForTests();
            engine::Preferences::Unload();
            std::filesystem::remove_all(SavePath());
            std::filesystem::remove_all(engine::Preferences::FilePath());
            c.make(path);
            std::vector<std::string> lines;
            engine::SetLogSink(
                [&](engine::LogLevel, const std::string& line) { lines.push_back(line); });
            // A read that blocks ends the test binary here instead of hanging the run.
            ::alarm(10);
            DataManager::Instance()->Initialize();
            const int music = engine::Preferences::GetInt("music", 7);
            ::alarm(0);
            engine::SetLogSink(nullptr);
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_NE(lines[0].find(path), std::string::npos) << lines[0];
            EXPECT_NE(lines[0].find(c.why), std::string::npos) << lines[0];
            EXPECT_EQ(music, 7);
            for (int m = 0; m < 4; ++m) EXPECT_EQ(DataManager::Instance()->GetTopScore(m), 0.0f);
            if (std::filesystem::is_directory(path)) continue;  // a folder cannot be replaced
            // Nothing is lost from here on: the next save replaces what was there.
            if (preferences) {
                engine::Preferences::SetInt("music", 0);
                EXPECT_TRUE(engine::Preferences::Save());
            } else {
                DataManager::Instance()->SetCurrentScore(321);
                EXPECT_TRUE(DataManager::Instance()->CompleteLevel());
            }
            EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(path)));
        }
    }
}
#endif

#if !defined(_WIN32)
// A kill during a save leaves "<file>.tmp.<pid>" behind. The next start removes those whose
// writer has ended, for the save file and the preferences alike, and keeps a live one: another
// instance sharing the folder may be writing it right now.
TEST_F(DataManagerTest, StartSweepsTemporaryFilesOfEndedWritersOnly) {
    const pid_t ended = ::fork();
    ASSERT_GE(ended, 0);
    if (ended == 0) ::_exit(0);
    ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
    const pid_t live = ::getppid();
    for (const std::string& target : {SavePath(), engine::Preferences::FilePath()}) {
        SCOPED_TRACE(target);
        struct Leftover {
            std::string suffix;
            bool kept;
        };
        const Leftover leftovers[] = {
            {".tmp." + std::to_string(ended), false},
            // A file under this process's own number is from an earlier process: it writes
            // nothing while it starts.
            {".tmp." + std::to_string(::getpid()), false},
            {".tmp." + std::to_string(live), true},
            {".tmp.notapid", true},
            {".tmp.0", true},
            {".tmpx", true},
        };
        for (const Leftover& l : leftovers) std::ofstream(target + l.suffix) << "partial";
        DataManager::ResetForTests();
        engine::Preferences::Unload();
        DataManager::Instance()->Initialize();
        EXPECT_EQ(engine::Preferences::GetInt("music", 7), 7);
        for (const Leftover& l : leftovers) {
            EXPECT_EQ(std::filesystem::exists(target + l.suffix), l.kept) << l.suffix;
            std::filesystem::remove(target + l.suffix);
        }
    }
}
#endif

TEST_F(DataManagerTest, PreferenceFlagsAreExactlyOne) {
    EXPECT_FALSE(DataManager::HasRateFlag());
    engine::Preferences::SetInt("hasRated", 2);
    EXPECT_FALSE(DataManager::HasRateFlag());
    DataManager::SetRateFlag(true);
    DataManager::SetAchievmentFlag("achievement_first_line", true);
    DataManager::SetSeenTutorialFlag(1);
    engine::Preferences::Unload();  // read back from the file: every write was saved at once
    EXPECT_TRUE(DataManager::HasRateFlag());
    EXPECT_TRUE(DataManager::HasAchievmentFlag("achievement_first_line"));
    EXPECT_EQ(DataManager::HasSeenTutorialFlag(), 1);
    EXPECT_EQ(DataManager::GetCurrentTime() > 1700000000, true);
}

// A preference write whose save fails says so once and reports it to the caller; the value
// holds for the rest of the run.
TEST_F(DataManagerTest, AFailedPreferenceSaveIsLoggedOnceAndReturned) {
    engine::Preferences::Load();
    // A folder where the file should be: every save fails at the final rename.
    std::filesystem::create_directory(engine::Preferences::FilePath());
    const std::pair<const char*, std::function<bool()>> writes[] = {
        {"rate", [] { return DataManager::SetRateFlag(true); }},
        {"tutorial", [] { return DataManager::SetSeenTutorialFlag(1); }},
        {"achievement", [] { return DataManager::SetAchievmentFlag("achievement_x", true); }},
        {"music", [] { return AudioManager::SetMusic(false); }},
        {"sound", [] { return AudioManager::SetSound(false); }},
    };
    for (const auto& [name, write] : writes) {
        SCOPED_TRACE(name);
        int lines = 0;
        engine::SetLogSink([&](engine::LogLevel, const std::string&) { ++lines; });
        EXPECT_FALSE(write());
        engine::SetLogSink(nullptr);
        EXPECT_EQ(lines, 1);
    }
    EXPECT_TRUE(DataManager::HasRateFlag());
    EXPECT_FALSE(AudioManager::hasMusic);
    std::filesystem::remove(engine::Preferences::FilePath());
    EXPECT_TRUE(DataManager::SetRateFlag(true));
    EXPECT_TRUE(AudioManager::SetSound(true));
}

// Another instance sharing the folder saves between this one's start and its game's end. Each
// mode keeps the higher of the two best scores, in the file and in memory; the last game's score
// is this game's. A mode the other's best opens opens here quietly; one this game opens is still
// announced. A damaged file or a best no game can make on disk takes nothing from this one.
TEST_F(DataManagerTest, ASaveKeepsTheHigherBestOfWhatAnotherInstanceSaved) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        PlayerData loaded;                // standard, last, survival, time trial, brick pick
        std::optional<PlayerData> other;  // nothing: a damaged file
        SpawnControllerType mode;
        float score;
        PlayerData saved;
        std::array<bool, 4> unlocked;
        int announced;
    };
    const Case cases[] = {
        {"the other's bests are higher",
         {0, 0, 0, 0, 0},
         PlayerData{1792, 9, 0, 0, 30},
         SpawnControllerType::BRICK_PICK,
         15,
         {1792, 15, 0, 0, 30},
         {true, true, false, false},
         0},
        {"this game's best is higher",
         {1792, 0, 0, 0, 0},
         PlayerData{524, 524, 0, 0, 0},
         SpawnControllerType::STANDARD,
         100,
         {1792, 100, 0, 0, 0},
         {true, true, false, false},
         0},
        {"each has one mode's best",
         {0, 0, 0, 0, 0},
         PlayerData{0, 0, 1300, 0, 0},
         SpawnControllerType::STANDARD,
         1000,
         {1000, 1000, 1300, 0, 0},
         {true, true, true, false},
         1},
        {"the file is damaged",
         {700, 0, 0, 0, 0},
         std::nullopt,
         SpawnControllerType::STANDARD,
         50,
         {700, 50, 0, 0, 0},
         {true, false, false, false},
         0},
        {"the file holds NaN",
         {700, 0, 0, 0, 0},
         PlayerData{nan, 0, -5, nan, 3e38f},
         SpawnControllerType::SURVIVAL,
         60,
         {700, 60, 60, 0, 0},
         {true, false, false, false},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DataManager::ResetForTests();
        WriteSave(c.loaded);
        DataManager* dm = DataManager::Instance();
        dm->Initialize();
        if (c.other)
            WriteSave(*c.other);
        else
            std::ofstream(SavePath(), std::ios::binary) << "not a save";
        dm->SetCurrentSpawnControllerType(c.mode);
        dm->SetCurrentScore(c.score);
        ASSERT_TRUE(dm->CompleteLevel());
        int announced = -1;
        dm->CheckUnlockLevel(announced);
        auto stored = ReadPlayerData(*engine::ReadFileBytes(SavePath()));
        ASSERT_TRUE(stored);
        EXPECT_EQ(ScoreBits(*stored), ScoreBits(c.saved));
        EXPECT_EQ(ScoreBits(dm->GetPlayerData()), ScoreBits(c.saved));
        EXPECT_EQ(dm->unlockedMods, c.unlocked);
        EXPECT_EQ(announced, c.announced);
    }
}

// A best score no game can make reads as 0 with one line naming it; the rest of the file is
// kept. A NaN standard best no longer keeps SURVIVAL shut for ever, and an infinite one is not
// what the leaderboard gets.
TEST_F(DataManagerTest, UnusableBestScoresInTheFileReadAsZero) {
    const float inf = std::numeric_limits<float>::infinity();
    WriteSave({std::numeric_limits<float>::quiet_NaN(), 321, -5, 1600, inf});
    std::vector<std::string> lines;
    engine::SetLogSink([&](engine::LogLevel, const std::string& line) { lines.push_back(line); });
    DataManager* dm = DataManager::Instance();
    dm->Initialize();
    engine::SetLogSink(nullptr);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("topScore nan, topScoreSurvival -5, topScoreBrickPick inf"),
              std::string::npos)
        << lines[0];
    EXPECT_EQ(ScoreBits(dm->GetPlayerData()), ScoreBits(PlayerData{0, 321, 0, 1600, 0}));
    EXPECT_EQ(dm->unlockedMods, (std::array<bool, 4>{true, false, false, true}));

    dm->SetCurrentScore(1000);
    ASSERT_TRUE(dm->CompleteLevel());
    int announced = 0;
    EXPECT_TRUE(dm->CheckUnlockLevel(announced));
    EXPECT_EQ(announced, 1);
    dm->SetCurrentSpawnControllerType(SpawnControllerType::BRICK_PICK);
    dm->SetCurrentScore(40);
    service.requests.clear();
    ASSERT_TRUE(dm->CompleteLevel());
    ASSERT_EQ(service.requests.size(), 1u);
    EXPECT_EQ(service.requests[0].score, 40);
}

#if !defined(_WIN32)
// A writer that holds the lock and hangs (here a process stopped while holding it) delays a save
// of the best scores or the preferences by the lock's wait, a few seconds, and no more: the save
// then goes ahead, merged all the same, and says so in one line.
TEST_F(DataManagerTest, ASaveWaitsForAHungLockHolderOnlySoLong) {
    DataManager* dm = DataManager::Instance();
    dm->Initialize();
    engine::Preferences::Load();
    testing_support::LockHolder holder({SavePath(), engine::Preferences::FilePath()});
    ASSERT_TRUE(holder.held());
    WriteSave({0, 0, 0, 0, 77});  // saved by the holder before it hung
    std::ofstream(engine::Preferences::FilePath()) << "music=0\n";

    std::mutex linesMutex;
    std::vector<std::string> lines;
    engine::SetLogSink([&](engine::LogLevel, const std::string& line) {
        const std::lock_guard<std::mutex> hold(linesMutex);
        lines.push_back(line);
    });
    // Both at once, so that the test waits out the lock only once.
    bool saved = false, preferencesSaved = false;
    std::thread preferencesSave([&] {
        engine::Preferences::SetInt("sound", 0);
        preferencesSaved = engine::Preferences::Save();
    });
    dm->SetCurrentScore(500);
    saved = dm->CompleteLevel();
    preferencesSave.join();
    engine::SetLogSink(nullptr);
    holder.Kill();

    EXPECT_TRUE(saved);
    EXPECT_TRUE(preferencesSaved);
    ASSERT_EQ(lines.size(), 2u);
    for (const std::string& line : lines)
        EXPECT_NE(line.find("held by another process"), std::string::npos) << line;
    EXPECT_EQ(ScoreBits(*ReadPlayerData(*engine::ReadFileBytes(SavePath()))),
              ScoreBits(PlayerData{500, 500, 0, 0, 77}));
    engine::Preferences::Unload();
    EXPECT_EQ(engine::Preferences::GetInt("music", 7), 0);
    EXPECT_EQ(engine::Preferences::GetInt("sound", 7), 0);
}
#endif

TEST_F(DataManagerTest, TopScoreFollowsTheMode) {
    DataManager* dm = DataManager::Instance();
    dm->Initialize();
    dm->SetCurrentSpawnControllerType(SpawnControllerType::TIME_CHALLENGE);
    dm->SetTopScore(42);
    EXPECT_EQ(dm->GetPlayerData().topScoreTimeChallenge, 42.0f);
    EXPECT_EQ(dm->GetTopScore(7), dm->GetPlayerData().topScore);
}

}  // namespace
