#include "scenes/ProcessState.h"

#include "audio/AudioManager.h"
#include "data/DataManager.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/Preferences.h"
#include "services/LeaderBoardHandler.h"
#include "services/ServiceCallbacks.h"

void ResetProcessStateForTests() {
    engine::World::Get().Shutdown();
    engine::Input::Reset();
    // Forgotten together: the cached audio switches are read from these preferences again by
    // the next audio manager, as at the start of a process.
    engine::Preferences::Unload();
    AudioManager::ResetForTests();
    DataManager::ResetForTests();
    LeaderBoardHandler::ResetForTests();
    // Completions of a game service that the next test will not know.
    ServiceCallbacks::Clear();
}
