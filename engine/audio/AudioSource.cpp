/*
 * Drives one backend voice for a scene object's clip and its one-shots, acquiring it when playback
 * first needs it. A voice number holds only in the backend session that issued it, so
 * voiceGeneration_ is checked against Audio::generation() before voice_ reaches the backend. Play,
 * UnPause and PlayOneShot go through Voice(), which may acquire; SetVolume, Stop and OnDestroy
 * test the pair directly and never acquire.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <utility>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioBackend.h"

namespace engine {

int AudioSource::Voice() {
    const std::uint32_t generation = Audio::generation();
    if (voiceGeneration_ != generation) {
        // The backend was replaced: whatever played on the old one is gone with it.
        voice_ = -1;
        started_ = false;
        paused_ = false;
        // Recorded whatever AcquireVoice returns, so a refusal stands until the generation changes
        // again.
        voiceGeneration_ = generation;
        voice_ = Audio::Backend().AcquireVoice();
    }
    return voice_;
}

bool AudioSource::Usable(const std::shared_ptr<AudioClip>& clip) const {
    return clip && clip->generation() == Audio::generation();
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
    if (clip == clip_) return;
    Stop();
    clip_ = std::move(clip);
}

void AudioSource::SetVolume(float volume) {
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    if (voiceGeneration_ == Audio::generation() && voice_ >= 0)
        Audio::Backend().SetVolume(voice_, volume_);
}

void AudioSource::Play() {
    const int voice = Voice();
    if (voice < 0) return;
    if (paused_) {
        UnPause();
        return;
    }
    if (!Usable(clip_)) {
        Stop();
        return;
    }
    started_ = Audio::Backend().Play(voice, clip_->handle(), loop, volume_);
    if (started_) ++Audio::clipStarts_;
}

void AudioSource::Pause() {
    if (!isPlaying()) return;
    Audio::Backend().Pause(voice_);
    paused_ = true;
}

void AudioSource::UnPause() {
    if (!paused_) return;
    paused_ = false;
    // Voice() must run before started_ is read: after a backend change it clears the flag, which
    // keeps Resume from a new voice with nothing to resume.
    if (Voice() >= 0 && started_) Audio::Backend().Resume(voice_);
}

void AudioSource::Stop() {
    paused_ = false;
    started_ = false;
    if (voiceGeneration_ == Audio::generation() && voice_ >= 0) Audio::Backend().Stop(voice_);
}

bool AudioSource::isPlaying() const {
    if (!started_ || paused_ || voiceGeneration_ != Audio::generation() || voice_ < 0) return false;
    return Audio::Backend().IsPlaying(voice_);
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale) {
    const int voice = Voice();
    if (voice < 0 || !Usable(clip)) return;
    // With volume_ 0.5 and volumeScale 3 the product 1.5 is sent as 1.
    const float volume = std::clamp(volume_ * volumeScale, 0.0f, 1.0f);
    if (Audio::Backend().PlayOneShot(voice, clip->handle(), volume)) ++Audio::clipStarts_;
}

void AudioSource::Start() {
    if (playOnAwake) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

// A voice from an earlier generation is only forgotten, since its number may now belong to another
// source.
void AudioSource::OnDestroy() {
    if (voiceGeneration_ == Audio::generation() && voice_ >= 0)
        Audio::Backend().ReleaseVoice(voice_);
    voice_ = -1;
}

}  // namespace engine
