#include "services/BoardAchievements.h"

#include "services/LeaderBoardHandler.h"

void BoardAchievements::OnRemovalBatch(int lines, int /*scoreDelta*/) {
    // Asked once per line: until the service confirms the first, each asks again.
    for (int i = 0; i < lines; ++i)
        if (LeaderBoardHandler* service = LeaderBoardHandler::Instance())
            service->UnlockAchievment(AchievmentTypes::FIRST_LINE, 0.0f, 0);
}

void BoardAchievements::OnLevelChange(int /*level*/, LevelCause cause) {
    // Only a level the score climbed to counts; the target mode's levels do not.
    if (cause != LevelCause::Score) return;
    if (LeaderBoardHandler* service = LeaderBoardHandler::Instance())
        service->UnlockAchievment(AchievmentTypes::NEW_LEVEL, 0.0f, 0);
}

BoardAchievements& SharedBoardAchievements() {
    static BoardAchievements achievements;
    return achievements;
}
