/*
 * Carries a run from SDL's start to its end: it brings up SDL, the window with its renderer and
 * the sound, turns each frame's queued events into input, and takes it all down again. Derived
 * platforms steer this through hooks called at fixed points of Start, OpenWindow, PollEvents and
 * Stop. window_ stays null without GL, so code that uses it tests it first. A Start that fails
 * leaves what it had begun for Stop to undo.
 */
#include "engine/app/SdlPlatform.h"

#include <SDL.h>

#include <optional>

#include "engine/app/CommandLine.h"
#include "engine/assets/Resources.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/Keys.h"
#include "engine/platform/GLApi.h"
#include "engine/platform/Gamepad.h"
#include "engine/render/RenderQuality.h"
#include "engine/render/Renderer.h"
#include "engine/render/ScreenCapture.h"
#include "engine/ui/KeyPress.h"

namespace engine {

namespace {

// Goes by keycode, not by key position, so W, A, S and D follow the letters of the player's
// keyboard layout. A key without a meaning here gives nullopt, and PollEvents drops it.
std::optional<Key> KeyOf(SDL_Keycode code) {
    switch (code) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return Key::Escape;
        case SDLK_LEFT:
        case SDLK_a:
            return Key::Left;
        case SDLK_RIGHT:
        case SDLK_d:
            return Key::Right;
        case SDLK_UP:
        case SDLK_w:
            return Key::Up;
        case SDLK_DOWN:
        case SDLK_s:
            return Key::Down;
        case SDLK_p:
            return Key::P;
        case SDLK_TAB:
            return Key::Tab;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return Key::Return;
        case SDLK_SPACE:
            return Key::Space;
        default:
            return std::nullopt;
    }
}

// A pad speaks through the keys that do the same: a direction is a swipe in the game and a focus
// move in menus and dialogs, A drops the piece or presses the focused button (as Space does), B is
// the back key and Start the pause key.
void HandleGamepadAction(GamepadAction action) {
    // The second argument is the Shift state, which PollEvents passes for the keyboard; a pad has
    // none.
    switch (action) {
        case GamepadAction::Up:
            PressKey(Key::Up, false, InputDevice::Gamepad);
            break;
        case GamepadAction::Down:
            PressKey(Key::Down, false, InputDevice::Gamepad);
            break;
        case GamepadAction::Left:
            PressKey(Key::Left, false, InputDevice::Gamepad);
            break;
        case GamepadAction::Right:
            PressKey(Key::Right, false, InputDevice::Gamepad);
            break;
        case GamepadAction::Press:
            PressKey(Key::Space, false, InputDevice::Gamepad);
            break;
        case GamepadAction::Back:
            PressKey(Key::Escape, false, InputDevice::Gamepad);
            break;
        case GamepadAction::Pause:
            PressKey(Key::P, false, InputDevice::Gamepad);
            break;
    }
}

}  // namespace

// Keeps a reference, not a copy: the options must outlive the platform, since PollEvents and
// DrawableSize read them throughout the run.
SdlPlatform::SdlPlatform(const AppOptions& options) : options_(options) {}

// Defined here, where Renderer is a complete type, as unique_ptr needs to delete it. The owner
// calls Stop first: this does not shut down sound or SDL.
SdlPlatform::~SdlPlatform() = default;

bool SdlPlatform::Start() {
    const bool wantGL = !options_.nullRenderer;
    PrepareSdl();
    const Uint32 systems = wantGL ? SDL_INIT_VIDEO | SDL_INIT_EVENTS : SDL_INIT_EVENTS;
    if (SDL_Init(systems) != 0) {
        ReportFailure(Failure::Sdl, SDL_GetError());
        return false;
    }
    // Set before the window is tried: if OpenWindow fails, Stop still knows that it has SDL to
    // quit.
    sdlStarted_ = true;
    if (wantGL && SDL_WasInit(SDL_INIT_VIDEO) && !OpenWindow()) return false;
    if (!renderer_) renderer_ = CreateNullRenderer();
    Started();
    Audio::Init(OpensSoundDevice());
    audioStarted_ = true;
    return true;
}

// Settles the sample count in one of three ways: without the driver when it makes no difference,
// from SoftwareDriver when the platform can tell, or by probing with a hidden window of 0 samples.
// A failure leaves window_ and renderer_ null.
bool SdlPlatform::OpenWindow() {
    window_ = std::make_unique<Window>();
    Window::Settings settings;
    settings.width = options_.width;
    settings.height = options_.height;
    ConfigureWindow(settings);
    const bool hidden = settings.hidden;
    // Multisampling follows the driver, which is known only once a context exists: the window
    // opens without it, hidden, and again with it on a GPU. A platform that knows the driver
    // beforehand opens once.
    const QualityPreference preference = RenderQuality::Preference();
    const bool unseen = PictureUnseen();
    const bool dependsOnDriver = RenderQuality::DependsOnDriver(options_.msaa, preference, unseen);
    // Asked only when the answer counts, as finding out takes work: the web page makes a separate
    // WebGL context for it.
    const std::optional<bool> knownSoftware = dependsOnDriver ? SoftwareDriver() : std::nullopt;
    const bool probe = dependsOnDriver && !knownSoftware;
    // Outside a probe the driver is either known or makes no difference; in the second case the
    // false is only a filler.
    settings.msaaSamples = probe ? 0
                                 : RenderQuality::Samples(options_.msaa, preference, unseen,
                                                          knownSoftware.value_or(false));
    if (probe) settings.hidden = true;
    // Runs before this window has a context, so the driver may still be unknown: the count passed
    // is the one a software driver would get.
    RenderQuality::LimitSoftwareThreads(
        RenderQuality::Samples(options_.msaa, preference, unseen, true));
    bool open = window_->Open(settings);
    if (!open) {
        window_.reset();
        ReportFailure(Failure::Window, SDL_GetError());
        return false;
    }
    if (probe) {
        const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        const bool software = RenderQuality::IsSoftware(name ? name : "");
        settings.hidden = hidden;
        settings.msaaSamples = RenderQuality::Samples(options_.msaa, preference, unseen, software);
        // A positive count needs another opening, since the samples are fixed when a context's
        // surface is made. With 0 the probe window already fits and is only shown, if it was meant
        // to be seen. A driver given 4 samples thus opens twice, one given 0 once.
        if (settings.msaaSamples > 0) {
            open = window_->Open(settings);
        } else if (!settings.hidden) {
            window_->Show();
        }
    }
    if (open) renderer_ = CreateGLRenderer();
    // Only where the driver had a say: otherwise 0 samples stays without a filter. The window is
    // asked, not the settings, so what counts is what it really got.
    if (renderer_ && dependsOnDriver && window_->samples() == 0) SmoothEdgesWithoutMultisampling();
    if (!renderer_) {
        window_.reset();
        ReportFailure(Failure::Renderer, nullptr);
        return false;
    }
    return true;
}

// Works after a Start that failed at any stage: the flags and the emptied pointers show what is
// left to take down. Stopping is called every time, so an override must cope with a null window_.
void SdlPlatform::Stop() {
    Stopping();
    if (audioStarted_) {
        Audio::Shutdown();
        audioStarted_ = false;
    }
    ScreenCapture::Reset();
    // Comes before SDL_Quit, which would shut the controller subsystem down under a pad still
    // open.
    Gamepads::Shutdown();
    // GL objects go while their context is still current.
    renderer_.reset();
    window_.reset();
    if (sdlStarted_) {
        SDL_Quit();
        sdlStarted_ = false;
    }
}

void SdlPlatform::Present() {
    if (window_) window_->Swap();
}

void SdlPlatform::DrawableSize(int& width, int& height) const {
    width = options_.width;
    height = options_.height;
    if (window_) window_->DrawableSize(width, height);
}

bool SdlPlatform::fullscreen() const {
    return window_ && window_->isOpen() && window_->fullscreen();
}

bool SdlPlatform::SetFullscreen(bool wanted) {
    if (!window_ || !window_->isOpen()) {
        QLOG_WARN("no window to %s fullscreen", wanted ? "make" : "take out of");
        return false;
    }
    if (window_->fullscreen() == wanted) return true;
    return window_->SetFullscreen(wanted);
}

// Goes through the virtual SetFullscreen, so a platform that refuses, as the web page does,
// ignores the keys too. Without a window it does nothing and logs nothing.
void SdlPlatform::ToggleFullscreen() {
    if (window_ && window_->isOpen()) SetFullscreen(!window_->fullscreen());
}

std::vector<std::string> SdlPlatform::AssetFolderCandidates(const std::string& given) const {
    return Resources::DefaultAssetFolderCandidates(given);
}

// Passes on changes only: minimising a window can bring both a lost focus and the minimising
// itself, and the game must hear of one pause, not two.
void SdlPlatform::SetPaused(bool paused) {
    if (paused_ == paused) return;
    paused_ = paused;
    Input::NotifyApplicationPause(paused);
    World::Get().ApplicationPause(paused);
}

void SdlPlatform::HandleWindowEvent(const SDL_WindowEvent& e) {
    switch (e.event) {
        // Away from the game: it pauses as for the platform's notification. Coming back does
        // not resume it; the player does that from the pause screen.
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED:
#if defined(__EMSCRIPTEN__)
        // A page put out of sight (another tab, the phone's home screen) says only that.
        case SDL_WINDOWEVENT_HIDDEN:
#endif
            SetPaused(true);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_RESTORED:
            SetPaused(false);
            break;
        default:
            break;
    }
    // What the frame loop draws follows what can be seen.
    switch (e.event) {
        // Focus and visibility are kept apart because a window can lose the focus and still be in
        // full view.
        case SDL_WINDOWEVENT_FOCUS_LOST:
            focused_ = false;
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            focused_ = true;
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            hidden_ = true;
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_MAXIMIZED:
            hidden_ = false;
            pictureLost_ = true;
            break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            pictureLost_ = true;
            break;
        default:
            break;
    }
}

// Reading clears the flag, so several exposures between two calls lead to one new picture, and a
// second reader would miss them.
bool SdlPlatform::TakePictureLost() {
    const bool lost = pictureLost_;
    pictureLost_ = false;
    return lost;
}

void SdlPlatform::WaitForEvents(int ms) {
    // Leaves the event in the queue for the next frame's PollEvents.
    SDL_WaitEventTimeout(nullptr, ms);
}

// Empties the queue even after a request to quit, and then runs EventsHandled. The sizes are read
// once at the start, so a resize among the events changes the scaling from the next call on.
bool SdlPlatform::PollEvents() {
    int drawW = options_.width, drawH = options_.height, winW = drawW, winH = drawH;
    if (window_) {
        window_->DrawableSize(drawW, drawH);
        window_->WindowSize(winW, winH);
    }
    // Mouse positions come in window units; the UI and the game work in drawable pixels.
    const float sx = winW > 0 ? static_cast<float>(drawW) / static_cast<float>(winW) : 1.0f;
    // A window 720 high with a drawable of 1440 gives sy = 2, so a click at y = 100 lands on pixel
    // 200. A window size of 0 gives a scale of 1 instead of a division by zero.
    const float sy = winH > 0 ? static_cast<float>(drawH) / static_cast<float>(winH) : 1.0f;
    bool keepRunning = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // Presses are timed on the world's clock, as scripted ones are, so that a recorded
        // session recognises the same swipes when it is replayed.
        const double stamp = Time::time;
        switch (e.type) {
            case SDL_QUIT:
            case SDL_APP_TERMINATING:
                keepRunning = false;
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                SetPaused(true);
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                SetPaused(false);
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) keepRunning = false;
                HandleWindowEvent(e.window);
                break;
            case SDL_KEYDOWN:
                // A held key counts as one press; this also keeps a held F11 from switching back
                // and forth.
                if (e.key.repeat) break;
                // Tested before KeyOf, or Alt+Enter would also reach the game as Return.
                if (e.key.keysym.sym == SDLK_F11 ||
                    (e.key.keysym.sym == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT) != 0)) {
                    ToggleFullscreen();
                    break;
                }
                if (const std::optional<Key> key = KeyOf(e.key.keysym.sym))
                    PressKey(*key, (e.key.keysym.mod & KMOD_SHIFT) != 0);
                break;
            case SDL_CONTROLLERDEVICEADDED:
            case SDL_CONTROLLERDEVICEREMOVED:
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERAXISMOTION:
                if (const std::optional<GamepadAction> action = Gamepads::HandleEvent(e))
                    HandleGamepadAction(*action);
                break;
            // Touches also arrive as mouse events marked SDL_TOUCH_MOUSEID; the finger events
            // below handle those.
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                    Input::PointerPressed({e.button.x * sx, e.button.y * sy}, stamp);
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                    Input::PointerReleased({e.button.x * sx, e.button.y * sy}, stamp);
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which != SDL_TOUCH_MOUSEID)
                    Input::PointerMoved({e.motion.x * sx, e.motion.y * sy});
                break;
            case SDL_FINGERDOWN:
                // The first finger down takes the pointer and others are ignored until it lifts;
                // after that only a new touch takes over, not a finger already down. Finger
                // positions run from 0 to 1 across the window, so the drawable size scales them,
                // not sx and sy: 0.5 of 2560 is 1280.
                if (fingerId_ < 0) {
                    fingerId_ = static_cast<long long>(e.tfinger.fingerId);
                    Input::PointerPressed({e.tfinger.x * static_cast<float>(drawW),
                                           e.tfinger.y * static_cast<float>(drawH)},
                                          stamp);
                }
                break;
            case SDL_FINGERMOTION:
                if (fingerId_ == static_cast<long long>(e.tfinger.fingerId))
                    Input::PointerMoved({e.tfinger.x * static_cast<float>(drawW),
                                         e.tfinger.y * static_cast<float>(drawH)});
                break;
            case SDL_FINGERUP:
                if (fingerId_ == static_cast<long long>(e.tfinger.fingerId)) {
                    fingerId_ = -1;
                    Input::PointerReleased({e.tfinger.x * static_cast<float>(drawW),
                                            e.tfinger.y * static_cast<float>(drawH)},
                                           stamp);
                }
                break;
            default:
                break;
        }
    }
    EventsHandled();
    return keepRunning;
}

}  // namespace engine
