// The game service: sign-in state, score reports and achievements. On the desktop no service is
// signed in, so reports are dropped; the calls are kept so that a platform build can fill them.
#pragma once

#include "util/Singleton.h"

enum class AchievmentTypes : int { FIRST_LINE = 0, NEW_LEVEL = 1, LEVEL_UNLOCK = 2, SCORE = 3 };

class LeaderBoardHandler : public Singleton<LeaderBoardHandler> {
public:
    bool IsLoggedIn() const { return false; }
    void ReportScore(float /*score*/, int /*mode*/) {}
    void UnlockAchievment(AchievmentTypes /*type*/, float /*score*/, int /*level*/) {}
};
