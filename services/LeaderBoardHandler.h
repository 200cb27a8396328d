// The game service as the game sees it: sign-in state, the best score of a mode reported to that
// mode's leaderboard, and achievements. Reports go through the platform seam (GameService); on
// the desktop nobody is signed in and nothing is sent.
#pragma once

#include <array>
#include <string>

#include "util/Singleton.h"

enum class AchievmentTypes : int { FIRST_LINE = 0, NEW_LEVEL = 1, LEVEL_UNLOCK = 2, SCORE = 3 };

class LeaderBoardHandler : public Singleton<LeaderBoardHandler> {
public:
    // Leaderboard identifiers by mode; settings of the build.
    std::array<std::string, 4> leaderboards{"leaderboard_standard", "leaderboard_survival",
                                            "leaderboard_time_trial", "leaderboard_brick_pick"};

    bool IsLoggedIn() const;
    // Scores go to a leaderboard as 64-bit integers, fraction cut off.
    void ReportScore(float score, int mode);
    void UnlockAchievment(AchievmentTypes type, float score, int level);
    // Sign-in and the service's own screens. Without a game service (the desktop build today)
    // they do nothing: nobody is signed in and no screen opens.
    void SignIn();
    void TryShowLeaderboard();
    void ShowAchievments();
};
