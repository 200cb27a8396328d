// The mode table and what reads it: --mode and the run summary's names, the store's members and
// thresholds, the service catalogue's leaderboards and unlock achievements.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "board/GameModes.h"
#include "data/DataManager.h"
#include "data/PlayerData.h"
#include "headless/GameRun.h"
#include "services/GameServiceCatalogue.h"
#include "services/LeaderBoardHandler.h"
#include "tests/TestWorld.h"

namespace {

class GameModesTest : public testing_support::WorldTest {};

}  // namespace

// Each mode's command-line name chooses it and names it back; a name the table does not hold is
// refused with the table's names.
TEST_F(GameModesTest, ModeOptionReadsTheTable) {
    std::set<std::string> names;
    for (const GameMode& mode : GameModes()) {
        SCOPED_TRACE(mode.title);
        std::string error;
        const auto options = ParseGameRunOptions({"--mode", mode.cliName}, &error);
        ASSERT_TRUE(options) << error;
        EXPECT_EQ(options->mode, mode.type);
        EXPECT_STREQ(ModeName(mode.type), mode.cliName);
        EXPECT_EQ(&GameModeOf(mode.type), &mode);
        EXPECT_TRUE(names.insert(mode.cliName).second) << "two modes named " << mode.cliName;
    }
    std::string error;
    EXPECT_FALSE(ParseGameRunOptions({"--mode", "zen"}, &error));
    EXPECT_EQ(error, "unknown mode 'zen' (standard, survival, time-trial, brick-pick)");
    EXPECT_EQ(GameModeNameList(), "standard, survival, time-trial, brick-pick");
}

// The store keeps each mode's best in the member its entry names, and opens a mode at the
// entry's threshold: a best written while playing mode m lands in m's member and nowhere else.
TEST_F(GameModesTest, TheStoreKeepsEachBestInTheMemberTheTableNames) {
    DataManager* data = DataManager::Instance();
    data->Initialize();
    std::set<std::string> members;
    for (const GameMode& mode : GameModes()) {
        SCOPED_TRACE(mode.title);
        data->SetPlayerData(PlayerData{});
        data->SetCurrentSpawnControllerType(mode.type);
        data->SetTopScore(321.0f);
        for (const PlayerDataMember& member : kPlayerDataMembers)
            EXPECT_EQ(data->GetPlayerData().*member.field,
                      member.name == mode.saveMember ? 321.0f : 0.0f)
                << member.name;
        EXPECT_EQ(data->GetTopScore(static_cast<int>(mode.type)), 321.0f);
        EXPECT_TRUE(members.insert(mode.saveMember).second) << "two modes keep " << mode.saveMember;
        EXPECT_EQ(data->modsScoresSteps[static_cast<std::size_t>(mode.type)], mode.unlockScore);
    }
    EXPECT_EQ(data->unlockedMods, (std::array<bool, kModeCount>{true, false, false, false}));
}

// What the game service lists comes from the table, ids and texts as they always were.
TEST_F(GameModesTest, TheCatalogueListsEachModesLeaderboardAndUnlock) {
    const auto& boards = LeaderboardCatalogue();
    ASSERT_EQ(boards.size(), GameModes().size());
    for (const GameMode& mode : GameModes()) {
        SCOPED_TRACE(mode.title);
        const auto& board = boards[static_cast<std::size_t>(mode.type)];
        EXPECT_STREQ(board.id, mode.leaderboardId);
        EXPECT_STREQ(board.title, mode.title);
    }
    const std::vector<std::string> singles = LeaderBoardHandler::SingleAchievements();
    EXPECT_EQ(singles,
              (std::vector<std::string>{
                  "achievement_first_line_removed", "achievement_new_level_reached",
                  "achievement_survival_mode_unlocked", "achievement_time_trial_mode_unlocked",
                  "achievement_brick_pick_mode_unlocked"}));
    const auto& achievements = AchievementCatalogue();
    ASSERT_EQ(achievements.size(), 11u);
    EXPECT_EQ(achievements[2].title, "SURVIVOR");
    EXPECT_EQ(achievements[2].description, "Score 1000 in STANDARD to open SURVIVAL");
    EXPECT_EQ(achievements[4].description, "Score 1500 in TIME TRIAL to open BRICK PICK");
    EXPECT_EQ(UnlockText(GameModeOf(SpawnControllerType::STANDARD)), "");
}
