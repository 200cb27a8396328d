// The identifiers that the game-service project gave the application's achievements that belong
// to no mode: opaque strings, and settings of the build. A phone build writes this file from its
// game-service project; the desktop build, whose game service is kept on the device, uses each
// constant's own name as its value. Each mode's leaderboard and unlock achievement are named in
// the mode table (board/GameModes.cpp).
#pragma once

namespace Tessellon {

class GPGSIds {
public:
    // Single achievements.
    static constexpr const char* achievement_first_line_removed = "achievement_first_line_removed";
    static constexpr const char* achievement_new_level_reached = "achievement_new_level_reached";
    // Score achievements, in ascending order of their thresholds.
    static constexpr const char* achievement_score_500_reached = "achievement_score_500_reached";
    static constexpr const char* achievement_score_1000_reached = "achievement_score_1000_reached";
    static constexpr const char* achievement_score_1500_reached = "achievement_score_1500_reached";
    static constexpr const char* achievement_score_2500_reached = "achievement_score_2500_reached";
    static constexpr const char* achievement_score_5000_reached = "achievement_score_5000_reached";
    static constexpr const char* achievement_score_10000_reached_zarnok_king =
        "achievement_score_10000_reached__zarnok_king";
};

}  // namespace Tessellon
