#include "services/GameServiceCatalogue.h"

#include "services/GPGSIds.h"

using Tessellon::GPGSIds;

const std::array<LeaderboardInfo, 4>& LeaderboardCatalogue() {
    static const std::array<LeaderboardInfo, 4> boards{{
        {GPGSIds::leaderboard_top_players_standard, "STANDARD"},
        {GPGSIds::leaderboard_top_players_survival, "SURVIVAL"},
        {GPGSIds::leaderboard_top_players_time_trial, "TIME TRIAL"},
        {GPGSIds::leaderboard_top_players_brick_pick, "BRICK PICK"},
    }};
    return boards;
}

const std::array<AchievementInfo, 11>& AchievementCatalogue() {
    static const std::array<AchievementInfo, 11> achievements{{
        {GPGSIds::achievement_first_line_removed, "FIRST BURST", "Burst your first full layer"},
        {GPGSIds::achievement_new_level_reached, "LEVEL UP", "Climb to a new level in a game"},
        {GPGSIds::achievement_survival_mode_unlocked, "SURVIVOR",
         "Score 1000 in STANDARD to open SURVIVAL"},
        {GPGSIds::achievement_time_trial_mode_unlocked, "AGAINST THE CLOCK",
         "Score 1250 in SURVIVAL to open TIME TRIAL"},
        {GPGSIds::achievement_brick_pick_mode_unlocked, "COLOUR HUNTER",
         "Score 1500 in TIME TRIAL to open BRICK PICK"},
        {GPGSIds::achievement_score_500_reached, "WARMING UP", "Score 500 points in one game"},
        {GPGSIds::achievement_score_1000_reached, "FOUR DIGITS", "Score 1000 points in one game"},
        {GPGSIds::achievement_score_1500_reached, "HIGH RISE", "Score 1500 points in one game"},
        {GPGSIds::achievement_score_2500_reached, "SKYSCRAPER", "Score 2500 points in one game"},
        {GPGSIds::achievement_score_5000_reached, "CLOUD BREAKER", "Score 5000 points in one game"},
        {GPGSIds::achievement_score_10000_reached__zarnok_king, "TOWER MONARCH",
         "Score 10000 points in one game"},
    }};
    return achievements;
}

std::vector<std::string> LeaderboardIds() {
    std::vector<std::string> ids;
    for (const auto& b : LeaderboardCatalogue()) ids.emplace_back(b.id);
    return ids;
}

std::vector<std::string> AchievementIds() {
    std::vector<std::string> ids;
    for (const auto& a : AchievementCatalogue()) ids.emplace_back(a.id);
    return ids;
}
