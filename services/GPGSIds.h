// The identifiers that the game-service project gave the application's leaderboards and
// achievements: opaque strings, and settings of the build. A phone build writes this file from its
// game-service project; the desktop build, whose game service is kept on the device, uses each
// constant's own name as its value.
#pragma once

namespace Tessellon {

class GPGSIds {
public:
    // One leaderboard per mode.
    static constexpr const char* leaderboard_top_players_standard =
        "leaderboard_top_players_standard";
    static constexpr const char* leaderboard_top_players_survival =
        "leaderboard_top_players_survival";
    static constexpr const char* leaderboard_top_players_time_trial =
        "leaderboard_top_players_time_trial";
    static constexpr const char* leaderboard_top_players_brick_pick =
        "leaderboard_top_players_brick_pick";
    // Single achievements.
    static constexpr const char* achievement_first_line_removed = "achievement_first_line_removed";
    static constexpr const char* achievement_new_level_reached = "achievement_new_level_reached";
    static constexpr const char* achievement_survival_mode_unlocked =
        "achievement_survival_mode_unlocked";
    static constexpr const char* achievement_time_trial_mode_unlocked =
        "achievement_time_trial_mode_unlocked";
    static constexpr const char* achievement_brick_pick_mode_unlocked =
        "achievement_brick_pick_mode_unlocked";
    // Score achievements, in ascending order of their thresholds.
    static constexpr const char* achievement_score_500_reached = "achievement_score_500_reached";
    static constexpr const char* achievement_score_1000_reached = "achievement_score_1000_reached";
    static constexpr const char* achievement_score_1500_reached = "achievement_score_1500_reached";
    static constexpr const char* achievement_score_2500_reached = "achievement_score_2500_reached";
    static constexpr const char* achievement_score_5000_reached = "achievement_score_5000_reached";
    static constexpr const char* achievement_score_10000_reached__zarnok_king =
        "achievement_score_10000_reached__zarnok_king";
};

}  // namespace Tessellon
