/*
 * Joins the mode table and the fixed identifiers into the lists of leaderboards and achievements.
 * Each list is built by a lambda that initialises a function-local static, so it is made once, on
 * the first call, and later calls return the same vector. The two identifier functions derive
 * their results from these lists and so keep their order.
 */
#include "services/GameServiceCatalogue.h"

#include "board/GameModes.h"
#include "services/GPGSIds.h"

using Tessellon::GPGSIds;

const std::vector<LeaderboardInfo>& LeaderboardCatalogue() {
    static const std::vector<LeaderboardInfo> boards = [] {
        std::vector<LeaderboardInfo> list;
        // Only the pointers are stored, so the texts of the mode table must stay alive until the
        // program ends.
        for (const GameMode& mode : GameModes()) list.push_back({mode.leaderboardId, mode.title});
        return list;
    }();
    return boards;
}

const std::vector<AchievementInfo>& AchievementCatalogue() {
    static const std::vector<AchievementInfo> achievements = [] {
        std::vector<AchievementInfo> list{
            {GPGSIds::achievement_first_line_removed, "FIRST BURST", "Burst your first full layer"},
            {GPGSIds::achievement_new_level_reached, "LEVEL UP", "Climb to a new level in a game"},
        };
        // A mode with a null unlock identifier adds no entry, so an achievement's position says
        // nothing about its mode's number.
        for (const GameMode& mode : GameModes())
            if (mode.unlockAchievementId)
                list.push_back(
                    {mode.unlockAchievementId, mode.unlockAchievementTitle, UnlockText(mode)});
        // Appended after the modes' entries, so the order is first line, new level, unlocks, then
        // scores ascending. With three unlocks the first score entry would be at index 2 + 3 = 5.
        list.insert(list.end(), {
                                    {GPGSIds::achievement_score_500_reached, "WARMING UP",
                                     "Score 500 points in one game"},
                                    {GPGSIds::achievement_score_1000_reached, "FOUR DIGITS",
                                     "Score 1000 points in one game"},
                                    {GPGSIds::achievement_score_1500_reached, "HIGH RISE",
                                     "Score 1500 points in one game"},
                                    {GPGSIds::achievement_score_2500_reached, "SKYSCRAPER",
                                     "Score 2500 points in one game"},
                                    {GPGSIds::achievement_score_5000_reached, "CLOUD BREAKER",
                                     "Score 5000 points in one game"},
                                    {GPGSIds::achievement_score_10000_reached_zarnok_king,
                                     "TOWER MONARCH", "Score 10000 points in one game"},
                                });
        return list;
    }();
    return achievements;
}

// Returns a fresh vector of strings, which the caller may change without touching the catalogue.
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
