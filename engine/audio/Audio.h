// The engine's sound output. The app calls Init once at start and Shutdown at the end; until Init
// (headless tools and tests) everything runs on the null backend. Init tries the sound device
// when allowed and falls back to the null backend, which keeps the same playback state without
// making a sound, with one log line saying so.
#pragma once

#include <cstdint>

namespace engine {

class AudioBackend;

class Audio {
public:
    // Opens the SDL2_mixer device when allowDevice is true, else (or when opening fails) the null
    // backend. Returns whether a device is open. A second call shuts the first backend down.
    static bool Init(bool allowDevice);
    // Halts all playback and closes the device. Clips and voices of the old backend go stale.
    static void Shutdown();

    static bool deviceOpen();
    // "SDL2_mixer" or "null".
    static const char* backendName();
    // Clips started since the process began, by Play and by one-shots (diagnostics, tests).
    static std::uint64_t clipStarts() { return clipStarts_; }

    // The current backend, made as the null one on first use when Init has not run.
    static AudioBackend& Backend();
    // Changes whenever the backend is replaced; clips and voices carry the one they came from.
    static std::uint32_t generation();

private:
    friend class AudioSource;
    static inline std::uint64_t clipStarts_ = 0;
};

}  // namespace engine
