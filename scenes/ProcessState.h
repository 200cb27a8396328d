// The process-wide state of the game and its engine: the world and its scenes, input, the
// preferences in memory, the player data store, the service singletons and the cached audio
// switches. Tests and benchmarks that play several games in one process start each from the
// state of a fresh process through this one call.
#pragma once

// Ends the world (destroying every scene object, so singletons go first) and returns every
// process-wide value to its first state. The persistent data folder is left as it is.
void ResetProcessStateForTests();
