// A playback channel on a scene object: one clip at a time with its volume and looping, plus
// overlapping one-shots. Play restarts the clip from its beginning, except after Pause, when it
// resumes where it was. The volume applies at once to the playing clip (fades set it per frame);
// `loop` is read when playback starts. Stopping or disabling the source, or destroying it, ends
// its clip and its one-shots. isPlaying follows the clip alone, not the one-shots.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

namespace engine {

class AudioSource : public Component {
public:
    // Starts the clip at this source's first start (the first frame after it is added).
    bool playOnAwake = false;
    // Whether the clip starts over at its end; read by Play.
    bool loop = false;

    const std::shared_ptr<AudioClip>& clip() const { return clip_; }
    // A new clip stops the one that was playing.
    void SetClip(std::shared_ptr<AudioClip> clip);
    float volume() const { return volume_; }
    // Clamped to 0..1.
    void SetVolume(float volume);

    void Play();
    void Pause();
    void UnPause();
    void Stop();
    // Playing and not paused; a clip without looping ends by itself after its length.
    bool isPlaying() const;
    bool isPaused() const { return paused_; }

    // Plays clip once, overlapping the source's own clip, at volume() times volumeScale.
    void PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale = 1.0f);

protected:
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    // The voice of the current backend, acquired on first need; -1 when none is available.
    int Voice();
    bool Usable(const std::shared_ptr<AudioClip>& clip) const;

    std::shared_ptr<AudioClip> clip_;
    float volume_ = 1.0f;
    bool started_ = false;
    bool paused_ = false;
    int voice_ = -1;
    std::uint32_t voiceGeneration_ = 0;
};

}  // namespace engine
