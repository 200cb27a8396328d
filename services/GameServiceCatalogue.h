// What the game service knows of this game: its leaderboards (one per mode, in mode order) and
// its achievements, with the titles and descriptions its screens show. The modes' parts come
// from the mode table.
#pragma once

#include <array>
#include <string>
#include <vector>

struct LeaderboardInfo {
    const char* id;
    const char* title;
};
struct AchievementInfo {
    std::string id;
    std::string title;
    std::string description;
};

const std::vector<LeaderboardInfo>& LeaderboardCatalogue();
const std::vector<AchievementInfo>& AchievementCatalogue();
// The identifiers alone, in catalogue order.
std::vector<std::string> LeaderboardIds();
std::vector<std::string> AchievementIds();
