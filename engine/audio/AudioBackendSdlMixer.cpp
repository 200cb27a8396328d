// The device backend on SDL2_mixer. Channels 0..kSourceVoices-1 are reserved, one per audio
// source; the channels above them carry one-shots, each tagged with the group of the source voice
// that started it so that stopping the source stops them too.
//
// Short clips (effects) are decoded whole into Mix_Chunks on a background thread: LoadClip only
// checks the file's header, so loading never holds up a frame, and the first play of a clip
// takes its samples over from the decoder (waiting for them only if they are not ready yet).
//
// Long clips (music) are never decoded whole. Each source voice has a stream slot beside its
// channel; a playing slot reads its WAV or Ogg Vorbis file a piece at a time inside the mixer's
// music hook, converts it to the device format and mixes it in at the voice's volume. Any number
// of slots play at once, so the menu track can fade out while the game track starts. The slots
// are shared with the audio thread under one lock, held only for the few steps that touch them;
// opening and closing files happens outside it.
//
// The mixer library is not linked: it is loaded by name when the device first opens, on the
// thread that opens it. It and the codec libraries it pulls in (with their start-up work) then
// cost the main thread nothing before the first frame. The header still gives its types and
// constants; its functions are called through a table filled from the loaded library.
#include <SDL.h>
#include <SDL_loadso.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/VorbisFile.h"
#include "engine/audio/WavFile.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

// The SDL2_mixer functions the backend calls, as found in the loaded library.
struct MixerApi {
    decltype(&Mix_Linked_Version) Linked_Version;
    decltype(&Mix_Init) Init;
    decltype(&Mix_Quit) Quit;
    decltype(&Mix_OpenAudio) OpenAudio;
    decltype(&Mix_QuerySpec) QuerySpec;
    decltype(&Mix_CloseAudio) CloseAudio;
    decltype(&Mix_AllocateChannels) AllocateChannels;
    decltype(&Mix_ReserveChannels) ReserveChannels;
    decltype(&Mix_HookMusic) HookMusic;
    decltype(&Mix_LoadWAV_RW) LoadWAV_RW;
    decltype(&Mix_FreeChunk) FreeChunk;
    decltype(&Mix_PlayChannel) PlayChannel;
    decltype(&Mix_Volume) Volume;
    decltype(&Mix_Pause) Pause;
    decltype(&Mix_Resume) Resume;
    decltype(&Mix_HaltChannel) HaltChannel;
    decltype(&Mix_HaltGroup) HaltGroup;
    decltype(&Mix_GroupChannel) GroupChannel;
    decltype(&Mix_Playing) Playing;
};

#if defined(__EMSCRIPTEN__)
// A page links the mixer (it has no libraries to load): the table names its functions.
const MixerApi* Mixer(const char*, std::string*) {
    static const MixerApi api{&Mix_Linked_Version,
                              &Mix_Init,
                              &Mix_Quit,
                              &Mix_OpenAudio,
                              &Mix_QuerySpec,
                              &Mix_CloseAudio,
                              &Mix_AllocateChannels,
                              &Mix_ReserveChannels,
                              &Mix_HookMusic,
                              &Mix_LoadWAV_RW,
                              &Mix_FreeChunk,
                              &Mix_PlayChannel,
                              &Mix_Volume,
                              &Mix_Pause,
                              &Mix_Resume,
                              &Mix_HaltChannel,
                              &Mix_HaltGroup,
                              &Mix_GroupChannel,
                              &Mix_Playing};
    return &api;
}
#else
// Loads the library and fills the table; false with error set, and nothing left loaded, when
// the library is missing or lacks one of the functions.
bool LoadMixerApi(const char* libraryName, MixerApi* api, std::string* error) {
    void* library = SDL_LoadObject(libraryName);
    if (!library) {
        *error = std::string(libraryName) + " could not be loaded: " + SDL_GetError();
        return false;
    }
    bool found = true;
    // The first function missing is the one the error names.
    auto find = [&](const char* symbol, auto* function) {
        if (!found) return;
        using Function = std::remove_pointer_t<decltype(function)>;
        *function = reinterpret_cast<Function>(SDL_LoadFunction(library, symbol));
        if (*function) return;
        found = false;
        *error = std::string(libraryName) + " has no " + symbol;
    };
    find("Mix_Linked_Version", &api->Linked_Version);
    find("Mix_Init", &api->Init);
    find("Mix_Quit", &api->Quit);
    find("Mix_OpenAudio", &api->OpenAudio);
    find("Mix_QuerySpec", &api->QuerySpec);
    find("Mix_CloseAudio", &api->CloseAudio);
    find("Mix_AllocateChannels", &api->AllocateChannels);
    find("Mix_ReserveChannels", &api->ReserveChannels);
    find("Mix_HookMusic", &api->HookMusic);
    find("Mix_LoadWAV_RW", &api->LoadWAV_RW);
    find("Mix_FreeChunk", &api->FreeChunk);
    find("Mix_PlayChannel", &api->PlayChannel);
    find("Mix_Volume", &api->Volume);
    find("Mix_Pause", &api->Pause);
    find("Mix_Resume", &api->Resume);
    find("Mix_HaltChannel", &api->HaltChannel);
    find("Mix_HaltGroup", &api->HaltGroup);
    find("Mix_GroupChannel", &api->GroupChannel);
    find("Mix_Playing", &api->Playing);
    if (!found) {
        SDL_UnloadObject(library);
        *api = MixerApi{};
    }
    // A library that served stays loaded to the end: the mixer may still be called during exit.
    return found;
}

// The table of the named library, loaded on the first call for that name; every later call
// returns the same table, or the same error. Safe to call from any thread.
const MixerApi* Mixer(const char* libraryName, std::string* error) {
    struct Loaded {
        MixerApi api{};
        bool ok = false;
        std::string error;
    };
    struct Libraries {
        std::mutex lock;
        std::map<std::string, Loaded> loaded;
    };
    // Never destroyed: a backend still open during exit keeps calling through its table.
    static Libraries* libraries = new Libraries();
    std::lock_guard<std::mutex> guard(libraries->lock);
    auto [it, first] = libraries->loaded.try_emplace(libraryName);
    Loaded& library = it->second;
    if (first) library.ok = LoadMixerApi(libraryName, &library.api, &library.error);
    if (!library.ok) {
        *error = library.error;
        return nullptr;
    }
    return &library.api;
}
#endif

// What the header's Mix_LoadWAV does, through the table.
Mix_Chunk* LoadWav(const MixerApi& mix, const std::string& path) {
    return mix.LoadWAV_RW(SDL_RWFromFile(path.c_str(), "rb"), 1);
}

constexpr int kSourceVoices = 16;
constexpr int kOneShotVoices = 8;
// Frames read from a streamed file at a time.
constexpr std::size_t kPieceFrames = 2048;

int MixVolume(float volume) {
    const float v = volume < 0.0f ? 0.0f : (volume > 1.0f ? 1.0f : volume);
    return static_cast<int>(std::lround(v * MIX_MAX_VOLUME));
}

SDL_AudioFormat SdlFormat(const WavInfo& info) {
    if (info.format == 3) return AUDIO_F32LSB;
    switch (info.bitsPerSample) {
        case 8:
            return AUDIO_U8;
        case 16:
            return AUDIO_S16LSB;
        default:
            return AUDIO_S32LSB;
    }
}

struct Clip {
    bool live = false;
    bool streamed = false;
    // Streamed clips: the file, read again by every voice that plays it.
    std::string path;
    WavInfo info;
    bool vorbis = false;
    // Decoded clips: the samples, or the decoder still making them.
    Mix_Chunk* chunk = nullptr;
    std::future<Mix_Chunk*> decoding;
};

// What one playing stream needs, made on the main thread and handed to a slot whole.
struct Stream {
    WavStream wav;
    VorbisStream vorbis;
    bool isVorbis = false;
    SDL_AudioStream* convert = nullptr;
    const WavInfo& info() const { return isVorbis ? vorbis.info() : wav.info(); }
    std::size_t Read(void* out, std::size_t frames, bool loop) {
        return isVorbis ? vorbis.Read(out, frames, loop) : wav.Read(out, frames, loop);
    }
    ~Stream() {
        if (convert) SDL_FreeAudioStream(convert);
    }
};

struct StreamSlot {
    std::unique_ptr<Stream> stream;
    std::uint32_t clip = 0;
    bool loop = false;
    bool paused = false;
    // The file ran out (no loop): what is converted still plays, then the slot ends.
    bool drained = false;
    int volume = MIX_MAX_VOLUME;
};

class SdlMixerBackend final : public AudioBackend {
public:
    SdlMixerBackend(const MixerApi& mix, int frequency, SDL_AudioFormat format, int channels,
                    std::string driver)
        : mix_(mix),
          frequency_(frequency),
          format_(format),
          channels_(channels),
          driver_(std::move(driver)) {
        voiceInUse_.assign(kSourceVoices, false);
        frameBytes_ = SDL_AUDIO_BITSIZE(format) / 8 * channels;
        if (frameBytes_ <= 0) frameBytes_ = 4;
        // Room for the largest piece in any supported file format (stereo 32-bit).
        readBuffer_.resize(kPieceFrames * 8);
        // The audio thread allocates nothing: its buffers are made here for a generous period.
        mixBuffer_.resize(16384);
        finished_.reserve(kSourceVoices);
        mix_.HookMusic(&SdlMixerBackend::MixStreams, this);
    }

    ~SdlMixerBackend() override {
        mix_.HookMusic(nullptr, nullptr);
        mix_.HaltChannel(-1);
        {
            std::lock_guard<std::mutex> guard(lock_);
            for (StreamSlot& slot : slots_) slot.stream.reset();
        }
        for (Clip& clip : clips_) Release(clip);
        mix_.CloseAudio();
        mix_.Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    const char* name() const override { return "SDL2_mixer"; }
    std::string Describe() const override {
        const SDL_version* version = mix_.Linked_Version();
        return std::to_string(frequency_) + " Hz, " + std::to_string(channels_) +
               " channels (driver " + driver_ + ", " + kSdlMixerLibrary + " " +
               std::to_string(version->major) + "." + std::to_string(version->minor) + "." +
               std::to_string(version->patch) + ")";
    }

    bool LoadClip(const std::string& path, std::uint32_t* handle, float* length,
                  std::string* error) override {
        Clip clip;
        clip.path = path;
        WavInfo info;
        std::string wavError;
        const bool wav = ReadWavInfo(path, &info, &wavError);
        VorbisStream vorbis;
        if (wav && info.seconds() > kStreamClipsLongerThanSeconds) {
            clip.streamed = true;
            clip.info = info;
            *length = static_cast<float>(info.seconds());
        } else if (!wav && vorbis.Open(path, nullptr) &&
                   vorbis.info().seconds() > kStreamClipsLongerThanSeconds) {
            clip.streamed = true;
            clip.vorbis = true;
            clip.info = vorbis.info();
            *length = static_cast<float>(clip.info.seconds());
        } else if (wav) {
            // Decoded off the main thread; the header already told the length. What SDL keeps
            // for the decoding thread (an error text) is freed before it ends.
#if defined(__EMSCRIPTEN__)
            // A page has no thread to decode on: the clip is decoded now.
            std::promise<Mix_Chunk*> decoded;
            decoded.set_value(LoadWav(mix_, path));
            clip.decoding = decoded.get_future();
#else
            clip.decoding = std::async(std::launch::async, [&mix = mix_, path] {
                Mix_Chunk* chunk = LoadWav(mix, path);
                SDL_TLSCleanup();
                return chunk;
            });
#endif
            *length = static_cast<float>(info.seconds());
        } else {
            // Not a WAV the header reader knows (an Ogg file, say): the mixer's own decoders
            // decide, here and now.
            clip.chunk = LoadWav(mix_, path);
            if (!clip.chunk) {
                *error = Mix_GetError();
                return false;
            }
            // Whole frames: a trailing partial frame is no sound.
            const Uint32 frames = clip.chunk->alen / static_cast<Uint32>(frameBytes_);
            *length = static_cast<float>(static_cast<double>(frames) / frequency_);
        }
        clip.live = true;
        clips_.push_back(std::move(clip));
        *handle = static_cast<std::uint32_t>(clips_.size() - 1);
        return true;
    }

    void FreeClip(std::uint32_t handle) override {
        if (handle >= clips_.size() || !clips_[handle].live) return;
        // Whatever still plays the clip stops, as Mix_FreeChunk does for its channels.
        for (int voice = 0; voice < kSourceVoices; ++voice) {
            bool playsIt = false;
            {
                std::lock_guard<std::mutex> guard(lock_);
                const StreamSlot& slot = slots_[static_cast<std::size_t>(voice)];
                playsIt = slot.stream && slot.clip == handle;
            }
            if (playsIt) StopStream(voice);
        }
        Release(clips_[handle]);
    }

    int AcquireVoice() override {
        for (int i = 0; i < kSourceVoices; ++i) {
            if (!voiceInUse_[static_cast<std::size_t>(i)]) {
                voiceInUse_[static_cast<std::size_t>(i)] = true;
                return i;
            }
        }
        if (!warnedFull_) {
            QLOG_WARN("all %d audio source channels are taken; further sources stay silent",
                      kSourceVoices);
            warnedFull_ = true;
        }
        return -1;
    }

    void ReleaseVoice(int voice) override {
        if (!Valid(voice)) return;
        Stop(voice);
        voiceInUse_[static_cast<std::size_t>(voice)] = false;
    }

    bool Play(int voice, std::uint32_t handle, bool loop, float volume) override {
        if (!Valid(voice) || handle >= clips_.size() || !clips_[handle].live) return false;
        // A new clip replaces the voice's own; its one-shots play on.
        mix_.HaltChannel(voice);
        StopStream(voice);
        Clip& clip = clips_[handle];
        if (clip.streamed) return PlayStream(voice, handle, clip, loop, volume);
        Mix_Chunk* chunk = Chunk(handle);
        if (!chunk) return false;
        mix_.Volume(voice, MixVolume(volume));
        return mix_.PlayChannel(voice, chunk, loop ? -1 : 0) >= 0;
    }

    void Pause(int voice) override {
        if (!Valid(voice)) return;
        mix_.Pause(voice);
        std::lock_guard<std::mutex> guard(lock_);
        slots_[static_cast<std::size_t>(voice)].paused = true;
    }

    void Resume(int voice) override {
        if (!Valid(voice)) return;
        mix_.Resume(voice);
        std::lock_guard<std::mutex> guard(lock_);
        slots_[static_cast<std::size_t>(voice)].paused = false;
    }

    void Stop(int voice) override {
        if (!Valid(voice)) return;
        mix_.HaltChannel(voice);
        mix_.HaltGroup(voice);
        StopStream(voice);
    }

    void SetVolume(int voice, float volume) override {
        if (!Valid(voice)) return;
        mix_.Volume(voice, MixVolume(volume));
        std::lock_guard<std::mutex> guard(lock_);
        slots_[static_cast<std::size_t>(voice)].volume = MixVolume(volume);
    }

    bool IsPlaying(int voice) const override {
        if (!Valid(voice)) return false;
        if (mix_.Playing(voice) != 0) return true;
        std::lock_guard<std::mutex> guard(lock_);
        return slots_[static_cast<std::size_t>(voice)].stream != nullptr;
    }

    bool PlayOneShot(int voice, std::uint32_t handle, float volume) override {
        if (!Valid(voice) || handle >= clips_.size() || clips_[handle].streamed) return false;
        Mix_Chunk* chunk = Chunk(handle);
        if (!chunk) return false;
        // The first free spare channel; when all are busy the one-shot is dropped.
        for (int ch = kSourceVoices; ch < kSourceVoices + kOneShotVoices; ++ch) {
            if (mix_.Playing(ch)) continue;
            mix_.GroupChannel(ch, voice);
            mix_.Volume(ch, MixVolume(volume));
            return mix_.PlayChannel(ch, chunk, 0) >= 0;
        }
        return false;
    }

    std::size_t DecodedBytes() const override {
        std::size_t bytes = 0;
        for (const Clip& clip : clips_)
            if (clip.chunk) bytes += clip.chunk->alen;
        std::lock_guard<std::mutex> guard(lock_);
        for (const StreamSlot& slot : slots_) {
            if (!slot.stream) continue;
            bytes += kPieceFrames * static_cast<std::size_t>(slot.stream->info().frameBytes());
            if (slot.stream->convert)
                bytes += static_cast<std::size_t>(SDL_AudioStreamAvailable(slot.stream->convert));
        }
        return bytes;
    }

private:
    bool Valid(int voice) const {
        return voice >= 0 && voice < kSourceVoices && voiceInUse_[static_cast<std::size_t>(voice)];
    }

    // The decoded samples of a clip, taking them over from the decoder on first need.
    Mix_Chunk* Chunk(std::uint32_t handle) {
        Clip& clip = clips_[handle];
        if (clip.decoding.valid()) {
            clip.chunk = clip.decoding.get();
            if (!clip.chunk) QLOG_WARN("sound \"%s\" could not be decoded", clip.path.c_str());
        }
        return clip.chunk;
    }

    void Release(Clip& clip) {
        if (clip.decoding.valid()) clip.chunk = clip.decoding.get();
        // Mix_FreeChunk halts the channels still playing it.
        if (clip.chunk) mix_.FreeChunk(clip.chunk);
        clip = Clip{};
    }

    bool PlayStream(int voice, std::uint32_t handle, const Clip& clip, bool loop, float volume) {
        auto stream = std::make_unique<Stream>();
        stream->isVorbis = clip.vorbis;
        std::string error;
        if (!(clip.vorbis ? stream->vorbis.Open(clip.path, &error)
                          : stream->wav.Open(clip.path, &error))) {
            QLOG_WARN("music \"%s\" cannot be streamed: %s", clip.path.c_str(), error.c_str());
            return false;
        }
        const WavInfo& info = stream->info();
        stream->convert =
            SDL_NewAudioStream(SdlFormat(info), static_cast<Uint8>(info.channels), info.rate,
                               format_, static_cast<Uint8>(channels_), frequency_);
        if (!stream->convert) {
            QLOG_WARN("music \"%s\" cannot be converted: %s", clip.path.c_str(), SDL_GetError());
            return false;
        }
        std::lock_guard<std::mutex> guard(lock_);
        StreamSlot& slot = slots_[static_cast<std::size_t>(voice)];
        slot.stream = std::move(stream);
        slot.clip = handle;
        slot.loop = loop;
        slot.paused = false;
        slot.drained = false;
        slot.volume = MixVolume(volume);
        return true;
    }

    void StopStream(int voice) {
        std::unique_ptr<Stream> old;
        {
            std::lock_guard<std::mutex> guard(lock_);
            StreamSlot& slot = slots_[static_cast<std::size_t>(voice)];
            old = std::move(slot.stream);
            slot = StreamSlot{};
        }
        // The file closes here, outside the lock.
    }

    // The mixer's music hook, on the audio thread: the buffer arrives silent, and every playing
    // slot adds its next stretch of samples to it.
    static void MixStreams(void* self, Uint8* out, int bytes) {
        static_cast<SdlMixerBackend*>(self)->Mix(out, bytes);
    }

    void Mix(Uint8* out, int bytes) {
        std::lock_guard<std::mutex> guard(lock_);
        if (mixBuffer_.size() < static_cast<std::size_t>(bytes))
            mixBuffer_.resize(static_cast<std::size_t>(bytes));
        for (StreamSlot& slot : slots_) {
            if (!slot.stream || slot.paused) continue;
            Stream& stream = *slot.stream;
            const int frameBytes = stream.info().frameBytes();
            while (!slot.drained && SDL_AudioStreamAvailable(stream.convert) < bytes) {
                const std::size_t frames = stream.Read(readBuffer_.data(), kPieceFrames, slot.loop);
                if (frames == 0) {
                    slot.drained = true;
                    SDL_AudioStreamFlush(stream.convert);
                    break;
                }
                SDL_AudioStreamPut(stream.convert, readBuffer_.data(),
                                   static_cast<int>(frames) * frameBytes);
            }
            const int got = SDL_AudioStreamGet(stream.convert, mixBuffer_.data(), bytes);
            if (got > 0)
                SDL_MixAudioFormat(out, mixBuffer_.data(), format_, static_cast<Uint32>(got),
                                   slot.volume);
            // A track without looping has played out once nothing converted is left.
            if (slot.drained && SDL_AudioStreamAvailable(stream.convert) == 0)
                finished_.push_back(&slot);
        }
        for (StreamSlot* slot : finished_) {
            // Closing the file happens once, at the end of the track.
            slot->stream.reset();
            *slot = StreamSlot{};
        }
        finished_.clear();
    }

    // The loaded library's table, which outlives every backend.
    const MixerApi& mix_;
    int frequency_;
    SDL_AudioFormat format_;
    int channels_;
    std::string driver_;
    int frameBytes_ = 4;
    std::vector<Clip> clips_;
    std::vector<bool> voiceInUse_;
    bool warnedFull_ = false;

    mutable std::mutex lock_;
    std::array<StreamSlot, kSourceVoices> slots_;
    std::vector<std::uint8_t> readBuffer_;
    std::vector<std::uint8_t> mixBuffer_;
    std::vector<StreamSlot*> finished_;
};

}  // namespace

bool LoadSdlMixer(const char* library, std::string* error) {
    return Mixer(library, error) != nullptr;
}

std::unique_ptr<AudioBackend> OpenSdlMixerBackend(std::string* error) {
    const MixerApi* mixer = Mixer(kSdlMixerLibrary, error);
    if (!mixer) return nullptr;
    const MixerApi& mix = *mixer;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) < 0) {
        *error = SDL_GetError();
        return nullptr;
    }
    // Without the Ogg decoder .wav clips still load; an .ogg then fails as not audio.
    mix.Init(MIX_INIT_OGG);
    if (mix.OpenAudio(44100, AUDIO_S16SYS, 2, 1024) < 0) {
        *error = Mix_GetError();
        mix.Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    mix.QuerySpec(&frequency, &format, &channels);
    // SDL picks its sample converters on the first conversion, without a lock; once the device
    // is handed over, the effect decoders and the music streams all start converting at once.
    // Picking them here, before any of those threads exists, keeps them from racing for it.
    SDL_AudioCVT warmUp;
    SDL_BuildAudioCVT(&warmUp, AUDIO_S16SYS, 2, 44100, format, static_cast<Uint8>(channels),
                      frequency);
    mix.AllocateChannels(kSourceVoices + kOneShotVoices);
    mix.ReserveChannels(kSourceVoices);
    const char* driver = SDL_GetCurrentAudioDriver();
    return std::make_unique<SdlMixerBackend>(mix, frequency, format, channels,
                                             driver ? driver : "?");
}

}  // namespace engine
