// A decoded sound, loaded through Resources::LoadAudioClip and shared by the sources that play
// it. The samples live in the audio backend that decoded them; the clip only names them. When
// that backend is shut down the clip goes stale and plays nothing.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace engine {

class AudioClip {
public:
    AudioClip(std::string name, float length, std::uint32_t generation, std::uint32_t handle)
        : name_(std::move(name)), length_(length), generation_(generation), handle_(handle) {}
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    // The resource path it was loaded by ("Sound/Gameplay").
    const std::string& name() const { return name_; }
    // Duration in seconds.
    float length() const { return length_; }

    // The backend session that decoded it and its handle there.
    std::uint32_t generation() const { return generation_; }
    std::uint32_t handle() const { return handle_; }

private:
    std::string name_;
    float length_;
    std::uint32_t generation_;
    std::uint32_t handle_;
};

}  // namespace engine
