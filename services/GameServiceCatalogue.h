// What the game service knows of this game: its leaderboards (one per mode, in mode order) and
// its eleven achievements, with the titles and descriptions its screens show.
#pragma once

#include <array>
#include <string>
#include <vector>

struct LeaderboardInfo {
    const char* id;
    const char* title;
};
struct AchievementInfo {
    const char* id;
    const char* title;
    const char* description;
};

const std::array<LeaderboardInfo, 4>& LeaderboardCatalogue();
const std::array<AchievementInfo, 11>& AchievementCatalogue();
// The identifiers alone, in catalogue order.
std::vector<std::string> LeaderboardIds();
std::vector<std::string> AchievementIds();
