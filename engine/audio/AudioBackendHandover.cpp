/*
 * Maps the caller's clip handles and voice numbers, which are indexes into clips_ and voices_, to
 * those of the backend in inner_, and forwards each playback call there. Voices also record their
 * last clip, loop, pause and volume, because AudioBackend offers no way to read these back. Adopt
 * replays that record on the device, then swaps inner_. Clip entries are not reused after
 * FreeClip, while released voice slots are.
 */
#include "engine/audio/AudioBackendHandover.h"

#include <utility>

#include "engine/core/Log.h"

namespace engine {

HandoverBackend::HandoverBackend() : inner_(CreateNullBackend()) {
    // As the backends behind it: a first playback during a game does not allocate.
    clips_.reserve(16);
    voices_.reserve(32);
}

HandoverBackend::~HandoverBackend() = default;

void HandoverBackend::Adopt(std::unique_ptr<AudioBackend> device) {
    if (!device || adopted_) return;
    // Clips go first, as replaying the voices below looks up the new inner handles. Numbers can
    // shift: with clips 0, 1 and 2 and 1 freed, a fresh device numbers clip 2 as 1, while callers
    // still use 2.
    for (Clip& clip : clips_) {
        if (clip.inner == kNoClip) continue;
        float length = 0.0f;
        std::string error;
        if (!device->LoadClip(clip.path, &clip.inner, &length, &error)) {
            // The old number belonged to the null backend and could name a different clip on the
            // device.
            clip.inner = kNoClip;
            QLOG_WARN("sound \"%s\" does not load on the device (%s); it stays silent",
                      clip.path.c_str(), error.c_str());
        }
    }
    for (Voice& voice : voices_) {
        if (!voice.inUse) continue;
        // Must be asked before voice.inner is overwritten, while it still names a voice of the old
        // backend.
        const bool playing = inner_->IsPlaying(voice.inner);
        voice.inner = device->AcquireVoice();
        if (!playing) continue;
        // Play starts unpaused, so a pause has to follow it. If AcquireVoice gave -1, Play fails
        // and the voice stays silent.
        if (device->Play(voice.inner, InnerClip(voice.clip), voice.loop, voice.volume) &&
            voice.paused)
            device->Pause(voice.inner);
    }
    inner_ = std::move(device);
    adopted_ = true;
}

bool HandoverBackend::LoadClip(const std::string& path, std::uint32_t* handle, float* length,
                               std::string* error) {
    std::uint32_t inner = kNoClip;
    if (!inner_->LoadClip(path, &inner, length, error)) return false;
    clips_.push_back(Clip{path, inner});
    *handle = static_cast<std::uint32_t>(clips_.size() - 1);
    return true;
}

void HandoverBackend::FreeClip(std::uint32_t handle) {
    Clip* clip = FindClip(handle);
    if (!clip || clip->inner == kNoClip) return;
    inner_->FreeClip(clip->inner);
    // The entry stays in place so that later handles keep their index; a second free returns early
    // above.
    clip->inner = kNoClip;
}

int HandoverBackend::AcquireVoice() {
    // The device has a fixed number of voices; running out shows as it would without us.
    const int inner = inner_->AcquireVoice();
    if (inner < 0) return -1;
    for (std::size_t i = 0; i < voices_.size(); ++i) {
        if (!voices_[i].inUse) {
            // A fresh Voice drops the previous owner's clip, pause and volume.
            voices_[i] = Voice{true, inner};
            return static_cast<int>(i);
        }
    }
    voices_.push_back(Voice{true, inner});
    return static_cast<int>(voices_.size() - 1);
}

void HandoverBackend::ReleaseVoice(int voice) {
    Voice* v = FindVoice(voice);
    if (!v) return;
    inner_->ReleaseVoice(v->inner);
    *v = Voice{};
}

bool HandoverBackend::Play(int voice, std::uint32_t clip, bool loop, float volume) {
    Voice* v = FindVoice(voice);
    if (!v) return false;
    v->clip = clip;
    v->loop = loop;
    v->paused = false;
    v->volume = volume;
    return inner_->Play(v->inner, InnerClip(clip), loop, volume);
}

void HandoverBackend::Pause(int voice) {
    Voice* v = FindVoice(voice);
    if (!v) return;
    v->paused = true;
    inner_->Pause(v->inner);
}

void HandoverBackend::Resume(int voice) {
    Voice* v = FindVoice(voice);
    if (!v) return;
    v->paused = false;
    inner_->Resume(v->inner);
}

void HandoverBackend::Stop(int voice) {
    Voice* v = FindVoice(voice);
    if (!v) return;
    v->paused = false;
    inner_->Stop(v->inner);
}

void HandoverBackend::SetVolume(int voice, float volume) {
    Voice* v = FindVoice(voice);
    if (!v) return;
    // The null backend discards volume, so this copy is what Adopt starts the clip with.
    v->volume = volume;
    inner_->SetVolume(v->inner, volume);
}

bool HandoverBackend::IsPlaying(int voice) const {
    const Voice* v = FindVoice(voice);
    return v && inner_->IsPlaying(v->inner);
}

bool HandoverBackend::PlayOneShot(int voice, std::uint32_t clip, float volume) {
    const Voice* v = FindVoice(voice);
    return v && inner_->PlayOneShot(v->inner, InnerClip(clip), volume);
}

HandoverBackend::Clip* HandoverBackend::FindClip(std::uint32_t handle) {
    return handle < clips_.size() ? &clips_[handle] : nullptr;
}

HandoverBackend::Voice* HandoverBackend::FindVoice(int voice) {
    if (voice < 0 || static_cast<std::size_t>(voice) >= voices_.size()) return nullptr;
    Voice& v = voices_[static_cast<std::size_t>(voice)];
    return v.inUse ? &v : nullptr;
}

const HandoverBackend::Voice* HandoverBackend::FindVoice(int voice) const {
    return const_cast<HandoverBackend*>(this)->FindVoice(voice);
}

// An unknown, freed or refused clip gives kNoClip, which lies beyond the inner backend's clip
// list, so its Play and PlayOneShot return false.
std::uint32_t HandoverBackend::InnerClip(std::uint32_t handle) const {
    return handle < clips_.size() ? clips_[handle].inner : kNoClip;
}

}  // namespace engine
