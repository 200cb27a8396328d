// Levels and speed: the step to the next level and the speed-up of the rise that comes with it.

#include "board/BoardEvents.h"
#include "board/SpawnController.h"
#include "board/SpawnControllerInternal.h"
#include "hud/ScoreController.h"
#include "services/LeaderBoardHandler.h"
#include "util/SpawnControllerType.h"

using engine::GameObject;
using namespace spawn_controller_internal;

// ---------------------------------------------------------------------------------------------
// Speed and levels.

void SpawnController::LevelStep() {
    const int level = scoreController->Level();
    riseSpeed += AtLevel(speedRideDeltas, level);
    scoreController->SetLevel(level + 1);
    if (events) events->OnLevelChange(level + 1);
}

void SpawnController::IncreaseSpeed() {
    const SpawnControllerType mode = Mode();
    if (mode == SpawnControllerType::BRICK_PICK && !removingAllStack) {
        for (const auto& target : brickPickColors)
            if (target) return;
        LevelStep();
        removingAllStack = true;
        ClearStack();
        UpdateBrickPickColors();
        return;
    }
    if (scoreController->Score() <= lastIncreaseScore || removingAllStack) return;
    LevelStep();
    if (LeaderBoardHandler* service = Leaderboard())
        service->UnlockAchievment(AchievmentTypes::NEW_LEVEL, 0.0f, 0);
    if (mode == SpawnControllerType::STANDARD) {
        removingAllStack = true;
        ClearStack();
    } else if (mode == SpawnControllerType::SURVIVAL ||
               mode == SpawnControllerType::TIME_CHALLENGE) {
        lastIncreaseScore =
            scoreController->Score() + AtLevel(lastIncreaseDelta, scoreController->Level());
    }
}
