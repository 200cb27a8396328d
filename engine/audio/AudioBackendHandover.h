// The backend the game plays on while the sound device opens in the background. It runs on the
// null backend until Adopt hands it the device backend, and on that one from then on. The clip
// handles and voices it gives out are its own and stay valid across the change, so clips and
// sources never notice it: at the change every live clip loads again on the device, every voice
// in use gets a device voice, and what still plays starts over there from its beginning with its
// volume, looping and pause. One-shots do not carry over (they are short and end on their own).
//
// Everything here runs on the main thread; the device backend is opened elsewhere and handed in
// finished.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace engine {

class HandoverBackend final : public AudioBackend {
public:
    HandoverBackend();
    ~HandoverBackend() override;

    // Moves all playback state onto device, which replaces the null backend for good.
    void Adopt(std::unique_ptr<AudioBackend> device);
    bool adopted() const { return adopted_; }

    const char* name() const override { return inner_->name(); }
    bool LoadClip(const std::string& path, std::uint32_t* handle, float* length,
                  std::string* error) override;
    void FreeClip(std::uint32_t handle) override;
    int AcquireVoice() override;
    void ReleaseVoice(int voice) override;
    bool Play(int voice, std::uint32_t clip, bool loop, float volume) override;
    void Pause(int voice) override;
    void Resume(int voice) override;
    void Stop(int voice) override;
    void SetVolume(int voice, float volume) override;
    bool IsPlaying(int voice) const override;
    bool PlayOneShot(int voice, std::uint32_t clip, float volume) override;
    std::size_t DecodedBytes() const override { return inner_->DecodedBytes(); }

private:
    static constexpr std::uint32_t kNoClip = ~std::uint32_t(0);

    struct Clip {
        std::string path;
        // Its handle on the inner backend; kNoClip once freed or when the device refused it.
        std::uint32_t inner = kNoClip;
    };
    struct Voice {
        bool inUse = false;
        // The inner backend's voice; -1 when it had none to give.
        int inner = -1;
        // What the voice was last asked to play, as a handle of ours.
        std::uint32_t clip = kNoClip;
        bool loop = false;
        bool paused = false;
        float volume = 1.0f;
    };

    Clip* FindClip(std::uint32_t handle);
    Voice* FindVoice(int voice);
    const Voice* FindVoice(int voice) const;
    std::uint32_t InnerClip(std::uint32_t handle) const;

    std::unique_ptr<AudioBackend> inner_;
    bool adopted_ = false;
    std::vector<Clip> clips_;
    std::vector<Voice> voices_;
};

}  // namespace engine
