#include "services/LeaderBoardHandler.h"

#include <cstdint>

#include "services/GameService.h"

bool LeaderBoardHandler::IsLoggedIn() const { return GameService::Current().IsSignedIn(); }

void LeaderBoardHandler::ReportScore(float score, int mode) {
    if (mode < 0 || mode >= static_cast<int>(leaderboards.size())) mode = 0;
    GameService::Current().ReportScore(static_cast<std::int64_t>(score),
                                       leaderboards[static_cast<std::size_t>(mode)]);
}

void LeaderBoardHandler::UnlockAchievment(AchievmentTypes, float, int) {
    // Achievements arrive with the game-service work; nothing is signed in on the desktop.
}

void LeaderBoardHandler::SignIn() {}
void LeaderBoardHandler::TryShowLeaderboard() {}
void LeaderBoardHandler::ShowAchievments() {}
