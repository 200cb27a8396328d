// The silent backend. It still checks every clip (a WAV by its header, so large music files are
// not read through), so a file that is not audio is refused just as the device would refuse it, and
// it keeps each voice's state on the frame clock: a voice plays from Play until Stop, or without
// looping until its clip's length has passed in frame time, and a pause holds its position.
#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/WavFile.h"
#include "engine/core/Time.h"
#include "engine/platform/FileUtil.h"

namespace engine {

namespace {

std::uint32_t ReadLE32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

// Ogg Vorbis: the identification header of the first page gives the sample rate, the granule
// position of the last page the total number of samples.
bool ProbeOggVorbis(const std::vector<std::uint8_t>& b, float* length, std::string* error) {
    if (b.size() < 58 || std::memcmp(b.data(), "OggS", 4) != 0) {
        *error = "not an Ogg file";
        return false;
    }
    const std::size_t segments = b[26];
    const std::size_t packet = 27 + segments;
    if (b.size() < packet + 16 || b[packet] != 1 || std::memcmp(&b[packet + 1], "vorbis", 6) != 0) {
        *error = "not an Ogg Vorbis stream";
        return false;
    }
    const int channels = b[packet + 11];
    const std::uint32_t rate = ReadLE32(&b[packet + 12]);
    if (channels == 0 || rate == 0) {
        *error = "damaged Vorbis header";
        return false;
    }
    for (std::size_t i = b.size() - 27 + 1; i-- > 0;) {
        if (std::memcmp(&b[i], "OggS", 4) != 0 || b[i + 4] != 0) continue;
        const std::uint64_t granule =
            std::uint64_t(ReadLE32(&b[i + 6])) | std::uint64_t(ReadLE32(&b[i + 10])) << 32;
        // -1 marks a page on which no packet ends; keep looking further back.
        if (granule == ~std::uint64_t(0)) continue;
        *length = static_cast<float>(static_cast<double>(granule) / rate);
        return true;
    }
    *error = "no final Ogg page";
    return false;
}

// The header tells the length of the usual formats without reading the samples (music files
// are large); anything else SDL decodes, as the device would.
bool ProbeWav(const std::string& path, float* length, std::string* error) {
    WavInfo info;
    if (ReadWavInfo(path, &info, error)) {
        *length = static_cast<float>(info.seconds());
        return true;
    }
    SDL_AudioSpec format;
    Uint8* buffer = nullptr;
    Uint32 bytes = 0;
    if (!SDL_LoadWAV_RW(SDL_RWFromFile(path.c_str(), "rb"), 1, &format, &buffer, &bytes)) {
        *error = SDL_GetError();
        return false;
    }
    SDL_FreeWAV(buffer);
    const int frameBytes = SDL_AUDIO_BITSIZE(format.format) / 8 * format.channels;
    if (frameBytes <= 0 || format.freq <= 0) {
        *error = "unusable sample format";
        return false;
    }
    // Whole frames: a trailing partial frame is no sound.
    const Uint32 frames = bytes / static_cast<Uint32>(frameBytes);
    *length = static_cast<float>(static_cast<double>(frames) / format.freq);
    return true;
}

class NullBackend final : public AudioBackend {
public:
    // Room for every source and a few one-shots, so a first playback during a game does not
    // allocate.
    NullBackend() { voices_.reserve(32); }

    const char* name() const override { return "null"; }

    bool LoadClip(const std::string& path, std::uint32_t* handle, float* length,
                  std::string* error) override {
        char magic[4] = {};
        if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
            const std::size_t got = std::fread(magic, 1, 4, file);
            std::fclose(file);
            if (got != 4) std::memset(magic, 0, 4);
        } else {
            *error = "cannot read the file";
            return false;
        }
        float seconds = 0.0f;
        bool ok = false;
        if (std::memcmp(magic, "OggS", 4) == 0) {
            const auto bytes = ReadFileBytes(path);
            ok = bytes && ProbeOggVorbis(*bytes, &seconds, error);
        } else {
            ok = ProbeWav(path, &seconds, error);
        }
        if (!ok) return false;
        *handle = Store(seconds);
        *length = seconds;
        return true;
    }

    void FreeClip(std::uint32_t handle) override {
        if (handle < clips_.size()) clips_[handle] = -1.0;
    }

    int AcquireVoice() override {
        for (std::size_t i = 0; i < voices_.size(); ++i) {
            if (!voices_[i].inUse) {
                voices_[i] = Voice{};
                voices_[i].inUse = true;
                return static_cast<int>(i);
            }
        }
        voices_.push_back(Voice{});
        voices_.back().inUse = true;
        return static_cast<int>(voices_.size() - 1);
    }

    void ReleaseVoice(int voice) override {
        if (Voice* v = Find(voice)) *v = Voice{};
    }

    bool Play(int voice, std::uint32_t clip, bool loop, float /*volume*/) override {
        Voice* v = Find(voice);
        if (!v || clip >= clips_.size() || clips_[clip] < 0.0) return false;
        v->active = true;
        v->paused = false;
        v->loop = loop;
        v->length = clips_[clip];
        v->start = Time::time;
        return true;
    }

    void Pause(int voice) override {
        Voice* v = Find(voice);
        if (!v || !v->active || v->paused) return;
        v->paused = true;
        v->pausedAt = Time::time;
    }

    void Resume(int voice) override {
        Voice* v = Find(voice);
        if (!v || !v->paused) return;
        v->paused = false;
        v->start += Time::time - v->pausedAt;
    }

    void Stop(int voice) override {
        if (Voice* v = Find(voice)) {
            v->active = false;
            v->paused = false;
        }
    }

    void SetVolume(int /*voice*/, float /*volume*/) override {}

    bool IsPlaying(int voice) const override {
        const Voice* v = Find(voice);
        if (!v || !v->active) return false;
        if (v->loop) return true;
        const double now = v->paused ? v->pausedAt : Time::time;
        return now - v->start < v->length;
    }

    bool PlayOneShot(int voice, std::uint32_t clip, float /*volume*/) override {
        return Find(voice) && clip < clips_.size() && clips_[clip] >= 0.0;
    }

private:
    struct Voice {
        bool inUse = false;
        bool active = false;
        bool paused = false;
        bool loop = false;
        double length = 0.0;
        double start = 0.0;
        double pausedAt = 0.0;
    };

    std::uint32_t Store(double seconds) {
        clips_.push_back(seconds);
        return static_cast<std::uint32_t>(clips_.size() - 1);
    }
    Voice* Find(int voice) {
        if (voice < 0 || static_cast<std::size_t>(voice) >= voices_.size()) return nullptr;
        Voice& v = voices_[static_cast<std::size_t>(voice)];
        return v.inUse ? &v : nullptr;
    }
    const Voice* Find(int voice) const { return const_cast<NullBackend*>(this)->Find(voice); }

    // Clip lengths by handle; a freed clip is marked negative.
    std::vector<double> clips_;
    std::vector<Voice> voices_;
};

}  // namespace

std::unique_ptr<AudioBackend> CreateNullBackend() {
    return std::make_unique<NullBackend>();
}

}  // namespace engine
