// Frame time and real time, as the loop passes them in. Game code reads these and never a clock.
#pragma once

#include <cstdint>

namespace engine {

struct Time {
    // Seconds since the previous frame.
    static inline float deltaTime = 0.0f;
    // Seconds of frame time since the world started (sum of deltaTime).
    static inline double time = 0.0;
    // Seconds of real time since start, as the loop measured it (equals time in fixed-step runs).
    static inline double realtimeSinceStartup = 0.0;
    // Frames begun since the world started.
    static inline std::uint64_t frameCount = 0;
};

// Application-wide settings the game may change.
struct Application {
    // Frames per second the loop aims for; 0 or less means no limit.
    static inline int targetFrameRate = 60;
    // Set by the game to ask the loop to end.
    static inline bool quitRequested = false;
    static void Quit() { quitRequested = true; }
};

}  // namespace engine
