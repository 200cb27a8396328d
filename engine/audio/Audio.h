// The engine's sound output. The app calls Init once at start, Update once a frame and Shutdown at
// the end; until Init (headless tools and tests) everything runs on the null backend, which keeps
// the same playback state without making a sound.
//
// Opening the device takes from tens of milliseconds (a sound server) to a good part of a second
// (no sound card: SDL tries every driver), so it happens on a worker thread while the first frames
// are drawn. Meanwhile the game plays on a handover backend that keeps the null backend's state;
// Update takes the finished device over on the main thread, and what plays at that moment (the
// menu music) starts on it. When opening fails the null backend stays, with one log line saying
// so. In a web page the device opens on the main thread, during the player's first touch, click
// or key, as browsers start sound only then; until that the handover backend plays.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace engine {

class AudioBackend;

class Audio {
public:
    // What opens the device, on the worker thread: the backend, or nullptr with error set.
    using DeviceOpener = std::function<std::unique_ptr<AudioBackend>(std::string* error)>;

    // Starts opening the SDL2_mixer device when allowDevice is true and returns at once; without
    // it the null backend stays. A second call shuts the first backend down.
    static void Init(bool allowDevice);
    // On the main thread, once a frame: takes the device over once its opening has finished, or
    // reports that it failed.
    static void Update();
    // Halts all playback and closes the device, waiting for an opening still under way. Clips and
    // voices of the old backend go stale.
    static void Shutdown();

    // True once the device is in use (after the Update that took it over).
    static bool deviceOpen();
    // True from Init until the Update that sees the opening finish.
    static bool opening();
    // "SDL2_mixer" or "null".
    static const char* backendName();
    // Clips started since the process began, by Play and by one-shots (diagnostics, tests).
    static std::uint64_t clipStarts() { return clipStarts_; }

    // The current backend, made as the null one on first use when Init has not run.
    static AudioBackend& Backend();
    // Changes whenever the backend is replaced; clips and voices carry the one they came from.
    // Taking the device over does not replace it: it happens inside the handover backend.
    static std::uint32_t generation();

    // Replaces what Init uses to open the device (tests: a slow or failing one); an empty
    // function restores SDL2_mixer's.
    static void SetDeviceOpener(DeviceOpener opener);

private:
    friend class AudioSource;
    static inline std::uint64_t clipStarts_ = 0;
};

}  // namespace engine
