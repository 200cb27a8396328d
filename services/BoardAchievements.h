// The achievements that play itself earns, heard from the board: the first line removed and a
// level reached by score. (The score and unlock achievements come with the results.)
#pragma once

#include "board/BoardEvents.h"

class BoardAchievements final : public BoardEvents {
public:
    void OnRemovalBatch(int lines, int scoreDelta) override;
    void OnLevelChange(int level, LevelCause cause) override;
};

// The one listener every game scene adds to its board; it keeps no state of its own.
BoardAchievements& SharedBoardAchievements();
