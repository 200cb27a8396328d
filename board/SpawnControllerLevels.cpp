// Levels and speed: the step to the next level and the speed-up of the rise that comes with it.

#include "board/BoardEvents.h"
#include "board/SpawnController.h"
#include "board/SpawnControllerInternal.h"
#include "util/SpawnControllerType.h"

using engine::GameObject;
using namespace spawn_controller_internal;

// ---------------------------------------------------------------------------------------------
// Speed and levels.

void SpawnController::LevelStep(LevelCause cause) {
    const int level = Level();
    riseSpeed += AtLevel(speedRideDeltas, level);
    SetLevel(level + 1, cause);
}

void SpawnController::IncreaseSpeed() {
    const SpawnControllerType mode = Mode();
    if (mode == SpawnControllerType::BRICK_PICK && !removingAllStack) {
        for (const auto& target : brickPickColors)
            if (target) return;
        LevelStep(LevelCause::Targets);
        removingAllStack = true;
        ClearStack();
        UpdateBrickPickColors();
        return;
    }
    if (Score() <= lastIncreaseScore || removingAllStack) return;
    LevelStep(LevelCause::Score);
    if (mode == SpawnControllerType::STANDARD) {
        removingAllStack = true;
        ClearStack();
    } else if (mode == SpawnControllerType::SURVIVAL ||
               mode == SpawnControllerType::TIME_CHALLENGE) {
        lastIncreaseScore = Score() + AtLevel(lastIncreaseDelta, Level());
    }
}
