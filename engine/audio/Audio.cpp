#include "engine/audio/Audio.h"

#include <memory>
#include <string>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
struct State {
    std::unique_ptr<AudioBackend> backend;
    bool device = false;
    // Starts at 1 so that 0 never names a live backend.
    std::uint32_t generation = 1;
};

// Never destroyed: clips held by other statics may be released during exit and still ask it.
State& S() {
    static State* s = new State();
    return *s;
}
}  // namespace

bool Audio::Init(bool allowDevice) {
    Shutdown();
    State& s = S();
    std::string error = "not requested";
    if (allowDevice) s.backend = OpenSdlMixerBackend(&error);
    s.device = s.backend != nullptr;
    if (!s.backend) {
        if (allowDevice)
            QLOG_WARN("no sound device (%s); running silent", error.c_str());
        else
            QLOG_INFO("no sound device (%s); running silent", error.c_str());
        s.backend = CreateNullBackend();
    }
    return s.device;
}

void Audio::Shutdown() {
    State& s = S();
    if (!s.backend) return;
    // Clips and voices still held by sources name the old session and are ignored from now on.
    ++s.generation;
    s.backend.reset();
    s.device = false;
}

bool Audio::deviceOpen() {
    return S().device;
}

const char* Audio::backendName() {
    return Backend().name();
}

AudioBackend& Audio::Backend() {
    State& s = S();
    if (!s.backend) s.backend = CreateNullBackend();
    return *s.backend;
}

std::uint32_t Audio::generation() {
    return S().generation;
}

AudioClip::~AudioClip() {
    if (generation_ == Audio::generation() && S().backend) S().backend->FreeClip(handle_);
}

}  // namespace engine
