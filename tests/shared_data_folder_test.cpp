// Several copies of the game on one data folder: the lock their saves share, and two real games
// finishing at different times, neither of which may take a best score, an open mode or a
// confirmed achievement from the other.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TestWorld.h"
#include "data/DataManager.h"
#include "data/SaveFileCodec.h"
#include "engine/platform/FileUtil.h"
#include "engine/platform/Preferences.h"

extern char** environ;

namespace {

using testing_support::JsonField;
using testing_support::ReadText;

class SharedDataFolder : public testing_support::WorldTest {};

// The lock is between processes, and a holder that dies, however it dies, leaves it free.
TEST_F(SharedDataFolder, TheLockIsHeldAcrossProcessesAndFreedWhenTheHolderDies) {
    const std::string path = dataDir + "/info.dat";
    testing_support::LockHolder holder({path});
    ASSERT_TRUE(holder.held());
    {
        std::string error;
        const engine::FileLock lock(path, std::chrono::milliseconds(20), &error);
        EXPECT_FALSE(lock.held());
        EXPECT_TRUE(lock.timedOut());
        EXPECT_NE(error.find("info.dat.lock held by another process"), std::string::npos) << error;
    }
    // Killed while holding it: no chance to let go by itself.
    ASSERT_TRUE(holder.Kill());
    const engine::FileLock lock(path, std::chrono::milliseconds(0));
    EXPECT_TRUE(lock.held());
}

// The items of a JSON array of numbers or strings, as their raw text.
std::vector<std::string> Items(const std::string& array) {
    std::vector<std::string> items;
    if (array.size() < 2) return items;
    std::stringstream list(array.substr(1, array.size() - 2));
    for (std::string item; std::getline(list, item, ',');) items.push_back(item);
    return items;
}

// Starts the game binary without waiting for it, with no sound device; its log goes nowhere.
pid_t Start(const std::vector<std::string>& args) {
    std::vector<std::string> variables = {"SDL_AUDIODRIVER=dummy"};
    for (char** v = environ; *v; ++v)
        if (std::string(*v).rfind("SDL_AUDIODRIVER=", 0) != 0) variables.emplace_back(*v);
    std::vector<char*> env;
    for (std::string& v : variables) env.push_back(v.data());
    env.push_back(nullptr);
    std::vector<char*> argv;
    std::string binary = QUADRELLE_BINARY;
    argv.push_back(binary.data());
    std::vector<std::string> copies = args;
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (::posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), env.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int Wait(pid_t pid) {
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Two bot games started together on one fresh folder, in two modes so that whichever saves last
// would write back the other mode's best as it loaded it (0) if a save overwrote the file. The
// seeds are fixed: in the first pair the STANDARD game, the one that opens SURVIVAL, ends first;
// in the second it ends last. The folder then holds the higher best of each mode, the modes they
// open, and every achievement either game confirmed.
TEST_F(SharedDataFolder, TwoGamesEndingAtDifferentTimesLoseNothing) {
    struct Game {
        const char* mode;
        const char* seed;
        const char* seconds;  // a little past the game over
    };
    struct Pair {
        Game first, second;
        std::vector<double> bests;
        bool survivalOpen;
    };
    const Pair pairs[] = {
        {{"standard", "1", "340"}, {"brick-pick", "13", "790"}, {1792, 0, 0, 169}, true},
        {{"brick-pick", "1", "60"}, {"standard", "2", "100"}, {524, 0, 0, 15}, false},
    };
    std::vector<std::string> folders;
    std::vector<pid_t> runs;
    for (std::size_t p = 0; p < std::size(pairs); ++p) {
        folders.push_back(dataDir + "/pair" + std::to_string(p));
        for (const Game& g : {pairs[p].first, pairs[p].second}) {
            const std::string summary = folders.back() + "-" + g.mode + ".json";
            runs.push_back(Start({"--headless", "--null-renderer", "--bot", "--mode", g.mode,
                                  "--seed", g.seed, "--seconds", g.seconds, "--data-dir",
                                  folders.back(), "--summary", summary}));
            ASSERT_GT(runs.back(), 0);
        }
    }
    for (pid_t run : runs) EXPECT_EQ(Wait(run), 0);

    for (std::size_t p = 0; p < std::size(pairs); ++p) {
        const Pair& pair = pairs[p];
        SCOPED_TRACE(std::string(pair.first.mode) + " then " + pair.second.mode);
        std::vector<std::string> confirmed;
        for (const Game& g : {pair.first, pair.second}) {
            const std::string summary = ReadText(folders[p] + "-" + g.mode + ".json");
            EXPECT_EQ(JsonField(summary, "gameOver"), "true") << summary;
            for (const std::string& id : Items(JsonField(summary, "achievements")))
                confirmed.push_back(id.substr(1, id.size() - 2));
        }

        const auto stored = ReadPlayerData(*engine::ReadFileBytes(folders[p] + "/info.dat"));
        ASSERT_TRUE(stored);
        EXPECT_EQ((std::vector<double>{stored->topScore, stored->topScoreSurvival,
                                       stored->topScoreTimeChallenge, stored->topScoreBrickPick}),
                  pair.bests);
        // What the next start of the game opens and shows from that folder.
        DataManager::ResetForTests();
        engine::Preferences::Unload();
        engine::DataPath::SetPersistentDataPath(folders[p]);
        DataManager::Instance()->Initialize();
        EXPECT_EQ(DataManager::Instance()->unlockedMods[1], pair.survivalOpen);
        for (const std::string& id : confirmed)
            EXPECT_TRUE(DataManager::HasAchievmentFlag(id)) << id;
        DataManager::ResetForTests();
        engine::Preferences::Unload();
    }
}

}  // namespace
