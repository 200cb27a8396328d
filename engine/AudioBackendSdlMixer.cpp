// The device backend on SDL2_mixer. Every clip is decoded whole into a Mix_Chunk (the longest
// are the two music loops, well under a minute), so music and effects share one path. Channels
// 0..kSourceVoices-1 are reserved, one per audio source; the channels above them carry one-shots,
// each tagged with the group of the source voice that started it so that stopping the source
// stops them too.
#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>
#include <vector>

#include "engine/AudioBackend.h"
#include "engine/Log.h"

namespace engine {

namespace {

constexpr int kSourceVoices = 16;
constexpr int kOneShotVoices = 8;

int MixVolume(float volume) {
    const float v = volume < 0.0f ? 0.0f : (volume > 1.0f ? 1.0f : volume);
    return static_cast<int>(std::lround(v * MIX_MAX_VOLUME));
}

class SdlMixerBackend final : public AudioBackend {
public:
    SdlMixerBackend(int frequency, int frameBytes)
        : frequency_(frequency), frameBytes_(frameBytes) {
        voiceInUse_.assign(kSourceVoices, false);
    }

    ~SdlMixerBackend() override {
        Mix_HaltChannel(-1);
        for (Mix_Chunk* chunk : chunks_)
            if (chunk) Mix_FreeChunk(chunk);
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    const char* name() const override { return "SDL2_mixer"; }

    bool LoadClip(const std::string& path, std::uint32_t* handle, float* length,
                  std::string* error) override {
        Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
        if (!chunk) {
            *error = Mix_GetError();
            return false;
        }
        chunks_.push_back(chunk);
        *handle = static_cast<std::uint32_t>(chunks_.size() - 1);
        *length = static_cast<float>(static_cast<double>(chunk->alen / frameBytes_) / frequency_);
        return true;
    }

    void FreeClip(std::uint32_t handle) override {
        if (handle >= chunks_.size() || !chunks_[handle]) return;
        // Mix_FreeChunk halts the channels still playing it.
        Mix_FreeChunk(chunks_[handle]);
        chunks_[handle] = nullptr;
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

    bool Play(int voice, std::uint32_t clip, bool loop, float volume) override {
        Mix_Chunk* chunk = Chunk(clip);
        if (!Valid(voice) || !chunk) return false;
        Mix_Volume(voice, MixVolume(volume));
        return Mix_PlayChannel(voice, chunk, loop ? -1 : 0) >= 0;
    }

    void Pause(int voice) override {
        if (Valid(voice)) Mix_Pause(voice);
    }
    void Resume(int voice) override {
        if (Valid(voice)) Mix_Resume(voice);
    }

    void Stop(int voice) override {
        if (!Valid(voice)) return;
        Mix_HaltChannel(voice);
        Mix_HaltGroup(voice);
    }

    void SetVolume(int voice, float volume) override {
        if (Valid(voice)) Mix_Volume(voice, MixVolume(volume));
    }

    bool IsPlaying(int voice) const override { return Valid(voice) && Mix_Playing(voice) != 0; }

    bool PlayOneShot(int voice, std::uint32_t clip, float volume) override {
        Mix_Chunk* chunk = Chunk(clip);
        if (!Valid(voice) || !chunk) return false;
        // The first free spare channel; when all are busy the one-shot is dropped.
        for (int ch = kSourceVoices; ch < kSourceVoices + kOneShotVoices; ++ch) {
            if (Mix_Playing(ch)) continue;
            Mix_GroupChannel(ch, voice);
            Mix_Volume(ch, MixVolume(volume));
            return Mix_PlayChannel(ch, chunk, 0) >= 0;
        }
        return false;
    }

private:
    bool Valid(int voice) const {
        return voice >= 0 && voice < kSourceVoices && voiceInUse_[static_cast<std::size_t>(voice)];
    }
    Mix_Chunk* Chunk(std::uint32_t clip) const {
        return clip < chunks_.size() ? chunks_[clip] : nullptr;
    }

    int frequency_;
    int frameBytes_;
    std::vector<Mix_Chunk*> chunks_;
    std::vector<bool> voiceInUse_;
    bool warnedFull_ = false;
};

}  // namespace

std::unique_ptr<AudioBackend> OpenSdlMixerBackend(std::string* error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) < 0) {
        *error = SDL_GetError();
        return nullptr;
    }
    // Without the Ogg decoder .wav clips still load; an .ogg then fails as not audio.
    Mix_Init(MIX_INIT_OGG);
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) < 0) {
        *error = Mix_GetError();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    Mix_QuerySpec(&frequency, &format, &channels);
    Mix_AllocateChannels(kSourceVoices + kOneShotVoices);
    Mix_ReserveChannels(kSourceVoices);
    const char* driver = SDL_GetCurrentAudioDriver();
    QLOG_INFO("sound device open: %d Hz, %d channels (driver %s)", frequency, channels,
              driver ? driver : "?");
    const int frameBytes = SDL_AUDIO_BITSIZE(format) / 8 * channels;
    return std::make_unique<SdlMixerBackend>(frequency, frameBytes > 0 ? frameBytes : 4);
}

}  // namespace engine
