// Levels and speed: the step to the next level and the speed-up of the rise that comes with it.

#include "board/BoardEvents.h"
#include "board/SpawnController.h"
#include "board/SpawnControllerInternal.h"
#include "board/SpawnControllerType.h"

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
    Rules().LevelCheck(*this);
}
