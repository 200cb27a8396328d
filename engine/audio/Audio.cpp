#include "engine/audio/Audio.h"

#include <SDL.h>

#include <chrono>
#include <future>
#include <string>
#include <system_error>
#include <utility>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioBackendHandover.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
// What the worker hands back: the open device, or why there is none.
struct Opened {
    std::unique_ptr<AudioBackend> backend;
    std::string error;
};

struct State {
    std::unique_ptr<AudioBackend> backend;
    // While the device opens: the backend above, which takes it over.
    HandoverBackend* handover = nullptr;
    std::future<Opened> opening;
    // A page: the opening waiting for the player's first touch, click or key.
    std::function<Opened()> waiting;
    bool device = false;
    // Starts at 1 so that 0 never names a live backend.
    std::uint32_t generation = 1;
    Audio::DeviceOpener opener;
};

// Never destroyed: clips held by other statics may be released during exit and still ask it.
State& S() {
    static State* s = new State();
    return *s;
}

#if defined(__EMSCRIPTEN__)
int OpenAtFirstGesture(void*, SDL_Event* event) {
    State& s = S();
    const bool gesture = event->type == SDL_KEYDOWN || event->type == SDL_MOUSEBUTTONDOWN ||
                         event->type == SDL_FINGERDOWN;
    if (!gesture || !s.waiting) return 1;
    SDL_DelEventWatch(OpenAtFirstGesture, nullptr);
    std::promise<Opened> now;
    now.set_value(s.waiting());
    s.waiting = nullptr;
    s.opening = now.get_future();
    return 1;
}
#endif
}  // namespace

void Audio::Init(bool allowDevice) {
    Shutdown();
    State& s = S();
    if (!allowDevice) {
        QLOG_INFO("no sound device (not requested); running silent");
        s.backend = CreateNullBackend();
        return;
    }
    auto handover = std::make_unique<HandoverBackend>();
    s.handover = handover.get();
    s.backend = std::move(handover);
    auto open = [opener = s.opener ? s.opener : DeviceOpener(OpenSdlMixerBackend)] {
        Opened opened;
        opened.backend = opener(&opened.error);
        return opened;
    };
#if defined(__EMSCRIPTEN__)
    // A page may start sound only while it handles the player's touch, click or key, and has
    // no thread to open the device on: it opens on the main thread inside the handler of the
    // first one (SDL reports the event to a watch while the browser's handler runs).
    s.waiting = open;
    SDL_AddEventWatch(OpenAtFirstGesture, nullptr);
    return;
#endif
    try {
        s.opening = std::async(std::launch::async, [open] {
            Opened opened = open();
            // SDL keeps data for each thread that calls it (its error text) and frees it by
            // itself only on threads of its own making.
            SDL_TLSCleanup();
            return opened;
        });
    } catch (const std::system_error&) {
        // No thread to spare: open here, as the wait is better than silence.
        std::promise<Opened> now;
        now.set_value(open());
        s.opening = now.get_future();
    }
}

void Audio::Update() {
    State& s = S();
    if (!s.opening.valid() ||
        s.opening.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return;
    Opened opened = s.opening.get();
    if (opened.backend) {
        QLOG_INFO("sound device open: %s", opened.backend->Describe().c_str());
        s.handover->Adopt(std::move(opened.backend));
        s.device = true;
    } else {
        QLOG_WARN("no sound device (%s); running silent", opened.error.c_str());
    }
    s.handover = nullptr;
}

void Audio::Shutdown() {
    State& s = S();
    // The device may still be opening: wait for it, and close what it opened here.
    if (s.opening.valid()) s.opening.get();
#if defined(__EMSCRIPTEN__)
    if (s.waiting) SDL_DelEventWatch(OpenAtFirstGesture, nullptr);
    s.waiting = nullptr;
#endif
    s.handover = nullptr;
    if (!s.backend) return;
    // Clips and voices still held by sources name the old session and are ignored from now on.
    ++s.generation;
    s.backend.reset();
    s.device = false;
}

bool Audio::deviceOpen() {
    return S().device;
}

bool Audio::opening() {
    return S().opening.valid() || S().waiting != nullptr;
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

void Audio::SetDeviceOpener(DeviceOpener opener) {
    S().opener = std::move(opener);
}

AudioClip::~AudioClip() {
    if (generation_ == Audio::generation() && S().backend) S().backend->FreeClip(handle_);
}

}  // namespace engine
