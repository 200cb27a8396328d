// The seam between the engine's audio and a sound output. A backend loads files into clips it
// keeps by handle and plays them on voices: one voice per audio source, plus one-shots that the
// backend places on spare voices of its own and ties to the source voice that asked for them.
// Loading a clip checks the file at once and may finish decoding it later (off the main thread):
// a clip that loaded is playable, and a first play waits for its samples only if they are not
// there yet. Long clips (music) are not decoded whole but streamed in pieces while they play, so
// two tracks can play at once, as when one fades out while the next starts.
//
// Two implementations: SDL2_mixer on a real device, and a null one that plays nothing but keeps
// the same state (a voice plays until stopped or, without looping, until its clip's length has
// passed in frame time), so game logic and tests behave alike with or without a sound card.
// While the device opens, a handover backend stands in front of them (AudioBackendHandover.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    virtual const char* name() const = 0;
    // What it plays on, for the log ("44100 Hz, 2 channels (driver pulseaudio)").
    virtual std::string Describe() const { return name(); }

    // Decodes the file. On success sets handle and length (seconds); otherwise sets error.
    virtual bool LoadClip(const std::string& path, std::uint32_t* handle, float* length,
                          std::string* error) = 0;
    virtual void FreeClip(std::uint32_t handle) = 0;

    // A voice for one source, or -1 when none is left.
    virtual int AcquireVoice() = 0;
    // Stops the voice and its one-shots and gives it back.
    virtual void ReleaseVoice(int voice) = 0;

    // Starts the clip from its beginning; false when it could not start.
    virtual bool Play(int voice, std::uint32_t clip, bool loop, float volume) = 0;
    virtual void Pause(int voice) = 0;
    virtual void Resume(int voice) = 0;
    // Stops the voice's clip and its one-shots.
    virtual void Stop(int voice) = 0;
    virtual void SetVolume(int voice, float volume) = 0;
    // Whether the voice's clip has started and not yet ended or been stopped; a paused voice
    // counts as playing.
    virtual bool IsPlaying(int voice) const = 0;

    // Plays the clip once beside whatever the voice plays; false when it could not start.
    virtual bool PlayOneShot(int voice, std::uint32_t clip, float volume) = 0;

    // Bytes of decoded samples held in memory for loaded clips (diagnostics, tests). Clips that
    // stream from their file count only their small read buffers while they play.
    virtual std::size_t DecodedBytes() const { return 0; }
};

// Clips longer than this stream from their file while they play instead of being decoded whole.
constexpr double kStreamClipsLongerThanSeconds = 8.0;

// The SDL2_mixer library the device backend calls into. It is not linked but loaded when the
// device opens, so that mapping it and the codec libraries behind it never delays start-up.
#if defined(_WIN32)
inline constexpr const char* kSdlMixerLibrary = "SDL2_mixer.dll";
#else
inline constexpr const char* kSdlMixerLibrary = "libSDL2_mixer-2.0.so.0";
#endif

// Loads the named mixer library and finds every function the backend calls, once per name for
// the whole run: later calls give the first outcome. False with error naming the library, and
// the function it lacks if that was the fault, when it cannot serve. Safe on any thread.
bool LoadSdlMixer(const char* library, std::string* error);

// Loads kSdlMixerLibrary and opens the default sound device at 44.1 kHz stereo; nullptr with
// error set when either fails. It may run on a thread of its own while nothing else touches
// SDL_mixer: the library loads, the device opens, and the backend is made, there whole. It logs
// nothing: its caller reports the outcome.
std::unique_ptr<AudioBackend> OpenSdlMixerBackend(std::string* error);
std::unique_ptr<AudioBackend> CreateNullBackend();

}  // namespace engine
