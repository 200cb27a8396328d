#include "engine/app/App.h"

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <system_error>
#include <thread>

#include "engine/assets/Resources.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/Keys.h"
#include "engine/platform/FileUtil.h"
#include "engine/platform/GLApi.h"
#include "engine/platform/Gamepad.h"
#include "engine/platform/OutputFile.h"
#include "engine/platform/Window.h"
#include "engine/render/RenderQuality.h"
#include "engine/render/Renderer.h"
#include "engine/render/ScreenCapture.h"
#include "engine/ui/Font.h"
#include "engine/ui/KeyPress.h"
#include "engine/ui/UISystem.h"

namespace engine {

namespace {

App* gCurrent = nullptr;

// The one line a headless run that cannot draw leaves before it exits with code 1: drawing
// nothing instead would write blank screenshots as if all went well.
void LogNoHeadlessRendering(const char* reason) {
    QLOG_ERROR(
        "headless run cannot render: %s. It needs EGL with OpenGL ES 3.0 (on Debian "
        "libegl1 and libegl-mesa0); --null-renderer runs without drawing",
        reason);
}

bool ParseInt(const std::string& text, long long& out) {
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno != 0) return false;
    out = value;
    return true;
}

bool ParseUnsigned(const std::string& text, std::uint64_t& out) {
    char* end = nullptr;
    errno = 0;
    if (text.empty() || text[0] == '-') return false;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 0);
    if (*end != '\0' || errno != 0) return false;
    out = value;
    return true;
}

bool ParseDouble(const std::string& text, double& out) {
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(text.c_str(), &end);
    // "nan" and "inf" read as numbers; no option wants them (a run of inf seconds never ends).
    if (text.empty() || *end != '\0' || errno != 0 || !std::isfinite(value)) return false;
    out = value;
    return true;
}

// When the first frame was shown, and how evenly the frames after it came (logged at the end of
// windowed runs: a benchmark reads both).
class FramePacing {
public:
    using Clock = std::chrono::steady_clock;
    explicit FramePacing(Clock::time_point start) : start_(start), last_(start) {}

    void Frame(Clock::time_point shown) {
        if (frames_ == 0) {
            const auto sinceEpoch = std::chrono::duration_cast<std::chrono::microseconds>(
                std::chrono::system_clock::now().time_since_epoch());
            QLOG_INFO(
                "first frame shown %.1f ms after the window opened (%lld us since the "
                "epoch)",
                std::chrono::duration<double, std::milli>(shown - start_).count(),
                static_cast<long long>(sinceEpoch.count()));
        } else {
            const double gap = std::chrono::duration<double, std::milli>(shown - last_).count();
            longest_ = std::max(longest_, gap);
            if (gap > kLateMs) ++late_;
        }
        last_ = shown;
        ++frames_;
    }

    void Report() const {
        const double seconds = std::chrono::duration<double>(last_ - start_).count();
        QLOG_INFO("%lld frames in %.2f s, longest gap %.1f ms, %lld gaps over %.0f ms", frames_,
                  seconds, longest_, late_, kLateMs);
    }

private:
    // A frame later than this missed at least one 60 Hz refresh.
    static constexpr double kLateMs = 25.0;
    Clock::time_point start_, last_;
    long long frames_ = 0;
    long long late_ = 0;
    double longest_ = 0.0;
};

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

}  // namespace

App::App(int argc, char** argv) {
    gCurrent = this;
    if (!Parse(argc, argv)) QLOG_ERROR("%s", error_.c_str());
    // A seed from the clock keeps to 53 bits, so that it reads back exactly from a JSON number.
    seed_ = options_.seed
                ? *options_.seed
                : static_cast<std::uint64_t>(
                      std::chrono::high_resolution_clock::now().time_since_epoch().count()) &
                      ((std::uint64_t{1} << 53) - 1);
}

App::~App() {
    StopPlatform();
    if (gCurrent == this) gCurrent = nullptr;
}

App* App::current() {
    return gCurrent;
}

bool App::Parse(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        bool inlineValue = false;
        if (arg.rfind("--", 0) == 0) {
            if (const auto eq = arg.find('='); eq != std::string::npos) {
                value = arg.substr(eq + 1);
                arg.resize(eq);
                inlineValue = true;
            }
        }
        // Takes the option's value from "=value" or from the next argument.
        const auto next = [&](std::string& out) {
            if (inlineValue) {
                out = value;
                return true;
            }
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        const auto bad = [&](const char* what) {
            error_ = "option " + arg + ": " + what;
            return false;
        };
        std::string v;
        if (arg == "--headless") {
            options_.headless = true;
        } else if (arg == "--null-renderer") {
            options_.nullRenderer = true;
        } else if (arg == "--frames") {
            if (!next(v) || !ParseInt(v, options_.frames) || options_.frames < 0)
                return bad("expects a frame count");
        } else if (arg == "--seconds") {
            if (!next(v) || !ParseDouble(v, options_.seconds) || options_.seconds < 0.0)
                return bad("expects seconds");
        } else if (arg == "--seed") {
            std::uint64_t seed = 0;
            if (!next(v) || !ParseUnsigned(v, seed)) return bad("expects an unsigned number");
            options_.seed = seed;
        } else if (arg == "--screenshot") {
            if (!next(options_.screenshot) || options_.screenshot.empty())
                return bad("expects a file name");
            // A path the picture can never go to (a device, a folder) is refused before the run.
            OutputError refused;
            if (OutputTarget(options_.screenshot, &refused).empty()) {
                error_ = "option --screenshot: " + refused.message;
                return false;
            }
        } else if (arg == "--assets") {
            if (!next(options_.assets) || options_.assets.empty()) return bad("expects a folder");
        } else if (arg == "--data-dir") {
            if (!next(options_.dataDir) || options_.dataDir.empty()) return bad("expects a folder");
        } else if (arg == "--msaa") {
            long long samples = 0;
            if (!next(v) || !ParseInt(v, samples) || samples < 0 || samples > 16)
                return bad("expects samples per pixel (0..16)");
            options_.msaa = static_cast<int>(samples);
        } else if (arg == "--width" || arg == "--height") {
            long long size = 0;
            if (!next(v) || !ParseInt(v, size) || size < 16 || size > 16384)
                return bad("expects a size in pixels (16..16384)");
            (arg == "--width" ? options_.width : options_.height) = static_cast<int>(size);
            options_.sizeGiven = true;
        } else {
            extra_.push_back(argv[i]);
        }
    }
    // An offscreen picture has no display to bound it: 16384 x 16384 would take gigabytes and
    // minutes before the first step. 4096 x 4096 holds a 4K picture either way up.
    if (options_.headless && static_cast<long long>(options_.width) * options_.height >
                                 static_cast<long long>(kMaxOffscreenSide) * kMaxOffscreenSide) {
        error_ = "options --width and --height: a headless picture has at most " +
                 std::to_string(kMaxOffscreenSide) + " x " + std::to_string(kMaxOffscreenSide) +
                 " pixels' worth";
        return false;
    }
    return true;
}

std::optional<std::string> App::ExtraValue(std::string_view name) const {
    for (std::size_t i = 0; i < extra_.size(); ++i) {
        const std::string& arg = extra_[i];
        if (arg == name) {
            if (i + 1 < extra_.size()) return extra_[i + 1];
            return std::nullopt;
        }
        if (arg.size() > name.size() && arg.compare(0, name.size(), name) == 0 &&
            arg[name.size()] == '=')
            return arg.substr(name.size() + 1);
    }
    return std::nullopt;
}

bool App::HasExtra(std::string_view name) const {
    for (const std::string& arg : extra_) {
        if (arg == name) return true;
        if (arg.size() > name.size() && arg.compare(0, name.size(), name) == 0 &&
            arg[name.size()] == '=')
            return true;
    }
    return false;
}

bool App::StartPlatform() {
    const bool wantGL = !options_.nullRenderer;
#if !defined(_WIN32)
    // Headless runs draw into an offscreen EGL surface: no display server needed. Windows has
    // no EGL: there a hidden window serves (settings.hidden below).
    if (options_.headless && wantGL) SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1);
#endif
    // The game reads keys, never typed text, so X11's input method need not parse the locale's
    // compose table when SDL starts (thousands of lines read a character at a time: about 10 ms
    // before the window opens). A compose file the player has chosen is kept.
    if (!options_.headless) SDL_setenv("XCOMPOSEFILE", "/dev/null", 0);
    const Uint32 systems = wantGL ? SDL_INIT_VIDEO | SDL_INIT_EVENTS : SDL_INIT_EVENTS;
    if (SDL_Init(systems) != 0) {
        if (options_.headless && wantGL)
            LogNoHeadlessRendering(SDL_GetError());
        else
            QLOG_ERROR("SDL could not start: %s", SDL_GetError());
        return false;
    }
    sdlStarted_ = true;

    if (wantGL && SDL_WasInit(SDL_INIT_VIDEO)) {
        window_ = std::make_unique<Window>();
        Window::Settings settings;
        settings.width = options_.width;
        settings.height = options_.height;
        rememberWindow_ = !options_.headless;
        if (rememberWindow_) {
            wantedPlacement_ = WindowPlacement::Load(options_.width, options_.height);
            if (options_.sizeGiven) {
                wantedPlacement_.width = options_.width;
                wantedPlacement_.height = options_.height;
                wantedPlacement_.sizeGiven = true;
            }
            // The frame a window manager adds is not known yet: fitted without it now, and
            // again once it is told (FitWindowToItsFrame).
            placement_ = FitToDisplays(wantedPlacement_, CurrentDisplays());
            settings.width = placement_.width;
            settings.height = placement_.height;
            settings.positioned = placement_.positioned;
            settings.x = placement_.x;
            settings.y = placement_.y;
            settings.fullscreen = placement_.fullscreen;
        }
        settings.hidden = options_.headless;
        settings.resizable = !options_.headless;
        settings.vsync = !options_.headless;
        // Multisampling follows the driver, which is known only once a context exists: the
        // window opens without it, hidden, and again with it on a GPU.
        const QualityPreference preference = RenderQuality::Preference();
        const bool unseen = options_.headless && options_.screenshot.empty();
        const bool probe = RenderQuality::DependsOnDriver(options_.msaa, preference, unseen);
        settings.msaaSamples =
            probe ? 0 : RenderQuality::Samples(options_.msaa, preference, unseen, false);
        if (probe) settings.hidden = true;
        RenderQuality::LimitSoftwareThreads(
            RenderQuality::Samples(options_.msaa, preference, unseen, true));
        bool open = window_->Open(settings);
        if (!open) {
            window_.reset();
            if (options_.headless)
                LogNoHeadlessRendering(SDL_GetError());
            else
                QLOG_ERROR("no OpenGL ES 3.0 window: %s", SDL_GetError());
            return false;
        }
        if (probe) {
            const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
            const bool software = RenderQuality::IsSoftware(name ? name : "");
            settings.hidden = options_.headless;
            settings.msaaSamples =
                RenderQuality::Samples(options_.msaa, preference, unseen, software);
            if (settings.msaaSamples > 0) {
                open = window_->Open(settings);
            } else if (!settings.hidden) {
                window_->Show();
            }
        }
        if (open) renderer_ = CreateGLRenderer();
        // Left without multisampling by the driver's choice, edges are smoothed another way. A
        // window's first frame goes without: the filter waits for the frame drawn so far, which
        // would hold the first picture back; it starts with the second frame.
        if (renderer_ && probe && window_->samples() == 0) {
            if (options_.headless)
                renderer_->SetEdgeSmoothing(true);
            else
                smoothEdgesFromSecondFrame_ = true;
        }
        if (!renderer_) {
            window_.reset();
            if (options_.headless)
                LogNoHeadlessRendering("the OpenGL ES 3.0 set-up failed");
            else
                QLOG_ERROR("no OpenGL ES 3.0 rendering; cannot open the game window");
            return false;
        }
    }
    if (!renderer_) renderer_ = CreateNullRenderer();
    if (rememberWindow_ && window_ && !placement_.fullscreen) {
        fitFramePending_ = true;
        fitFrameUntil_ = SDL_GetTicks64() + kFrameWaitMs;
    }
    if (!options_.headless && window_) {
        QLOG_INFO(
            "video %s, %s on %s, %d samples per pixel%s", SDL_GetCurrentVideoDriver(),
            renderer_->name(), reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
            window_->samples(),
            renderer_->edgeSmoothing() || smoothEdgesFromSecondFrame_ ? ", edges smoothed" : "");
    }

    // Pads wherever there is video: windowed runs, and headless ones that tests drive. A window
    // starts them once its first frame is shown (about a millisecond that picture need not
    // wait for); pads already plugged in then arrive as events like any other.
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        if (options_.headless)
            Gamepads::Init();
        else
            padsAfterFirstFrame_ = true;
    }

    // Sound: the device only in windowed runs, opening in the background while the first frames
    // are drawn; headless runs keep the null backend's state.
    Audio::Init(!options_.headless);
    audioStarted_ = true;
    return true;
}

void App::StopPlatform() {
    if (rememberWindow_ && window_ && window_->isOpen()) {
        NoteWindowPlacement();
        placement_.Save();
    }
    rememberWindow_ = false;
    if (audioStarted_) {
        Audio::Shutdown();
        audioStarted_ = false;
    }
    ScreenCapture::Reset();
    Gamepads::Shutdown();
    // GL objects go while their context is still current.
    renderer_.reset();
    window_.reset();
    if (sdlStarted_) {
        SDL_Quit();
        sdlStarted_ = false;
    }
}

void App::SetPaused(bool paused) {
    if (paused_ == paused) return;
    paused_ = paused;
    Input::NotifyApplicationPause(paused);
    World::Get().ApplicationPause(paused);
}

void App::HandleWindowEvent(const SDL_WindowEvent& e) {
    switch (e.event) {
        // Away from the game: it pauses as for the platform's notification. Coming back does
        // not resume it; the player does that from the pause screen.
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED:
            SetPaused(true);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_RESTORED:
            SetPaused(false);
            break;
        default:
            break;
    }
}

void App::FitWindowToItsFrame() {
    if (!window_ || !window_->isOpen() || window_->fullscreen() ||
        (SDL_GetWindowFlags(window_->handle()) & SDL_WINDOW_MAXIMIZED)) {
        fitFramePending_ = false;
        return;
    }
    const Window::Borders b = window_->FrameBorders();
    if (b.top == 0 && b.left == 0 && b.bottom == 0 && b.right == 0) {
        // No window manager, or one that has not said yet.
        if (SDL_GetTicks64() >= fitFrameUntil_) fitFramePending_ = false;
        return;
    }
    fitFramePending_ = false;
    const WindowPlacement fitted = FitToDisplays(wantedPlacement_, CurrentDisplays(), b);
    int x = 0, y = 0, width = 0, height = 0;
    window_->Position(x, y);
    window_->WindowSize(width, height);
    // Once mapped, SDL places the window itself (inside the frame), not the frame.
    if (width != fitted.width || height != fitted.height)
        SDL_SetWindowSize(window_->handle(), fitted.width, fitted.height);
    if (x != fitted.x || y != fitted.y)
        SDL_SetWindowPosition(window_->handle(), fitted.x, fitted.y);
    window_->Position(x, y);
    window_->WindowSize(width, height);
    QLOG_INFO("window %d x %d at %d, %d in a frame of %d, %d, %d, %d (top, left, bottom, right)",
              width, height, x, y, b.top, b.left, b.bottom, b.right);
}

void App::NoteWindowPlacement() {
    if (!window_ || !window_->isOpen() || window_->fullscreen()) return;
    // A maximised or minimised window keeps the size it had before.
    if (SDL_GetWindowFlags(window_->handle()) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED))
        return;
    window_->Position(placement_.x, placement_.y);
    window_->WindowSize(placement_.width, placement_.height);
    placement_.positioned = true;
}

// A pad speaks through the keys that do the same: a direction is a swipe in the game and a focus
// move in menus and dialogs, A drops the piece or presses the focused button (as Space does), B is
// the back key and Start the pause key.
void App::HandleGamepadAction(GamepadAction action) {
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

void App::ToggleFullscreen() {
    if (window_ && window_->isOpen()) SetFullscreen(!window_->fullscreen());
}

bool App::fullscreen() const {
    return window_ && window_->isOpen() && window_->fullscreen();
}

bool App::SetFullscreen(bool wanted) {
    if (!window_ || !window_->isOpen()) {
        QLOG_WARN("no window to %s fullscreen", wanted ? "make" : "take out of");
        return false;
    }
    if (window_->fullscreen() == wanted) return true;
    // Going fullscreen: the windowed placement as it is now is the one to come back to.
    if (rememberWindow_) NoteWindowPlacement();
    if (!window_->SetFullscreen(wanted)) return false;
    // Not every video driver gives the old size back by itself.
    if (!wanted && rememberWindow_) {
        SDL_SetWindowSize(window_->handle(), placement_.width, placement_.height);
        if (placement_.positioned)
            SDL_SetWindowPosition(window_->handle(), placement_.x, placement_.y);
    }
    if (rememberWindow_) {
        placement_.fullscreen = wanted;
        placement_.Save();
    }
    return true;
}

bool App::PollEvents() {
    int drawW = options_.width, drawH = options_.height, winW = drawW, winH = drawH;
    if (window_) {
        window_->DrawableSize(drawW, drawH);
        window_->WindowSize(winW, winH);
    }
    // Mouse positions come in window units; the UI and the game work in drawable pixels.
    const float sx = winW > 0 ? static_cast<float>(drawW) / static_cast<float>(winW) : 1.0f;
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
                if (e.key.repeat) break;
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
    if (fitFramePending_) FitWindowToItsFrame();
    return keepRunning;
}

bool App::Finished(double elapsed) const {
    if (Application::quitRequested) return true;
    if (options_.frames >= 0 && framesRun_ >= options_.frames) return true;
    // A hair of slack: sixty steps of 1/60 s do not add up to exactly one second.
    if (options_.seconds >= 0.0 && elapsed >= options_.seconds - 1e-6) return true;
    return false;
}

bool App::WriteScreenshot() {
    screenshotWritten_ = true;
    Image image;
    if (!ScreenCapture::Capture(*renderer_, image) ||
        !ScreenCapture::WritePng(options_.screenshot, image)) {
        QLOG_ERROR("--screenshot %s: not written", options_.screenshot.c_str());
        screenshotFailed_ = true;
        return false;
    }
    return true;
}

bool App::FindAssets() {
    const std::vector<std::string> candidates =
        Resources::DefaultAssetFolderCandidates(options_.assets);
    const std::optional<std::string> folder = Resources::FindAssetFolder(candidates);
    if (!folder) {
        std::string looked;
        for (const std::string& c : candidates) looked += (looked.empty() ? "" : ", ") + c;
        QLOG_ERROR("no game assets (a folder holding fonts/) in %s; --assets DIR names the folder",
                   looked.c_str());
        return false;
    }
    Resources::SetAssetRoot(*folder);
    return true;
}

void App::DrawableSize(int& width, int& height) const {
    width = options_.width;
    height = options_.height;
    if (window_) window_->DrawableSize(width, height);
}

void App::Draw() {
    int w = 0, h = 0;
    DrawableSize(w, h);
    renderer_->Render(World::Get(), w, h);
}

int App::StepsForFrame(double measuredSeconds, double& accumulator) {
    accumulator += std::max(0.0, measuredSeconds);
    int steps = static_cast<int>(accumulator / kFixedStep);
    if (steps > kMaxCatchUpSteps) {
        // A stall (a dragged window, a slow disk): catch up a little, let the rest go.
        steps = kMaxCatchUpSteps;
        accumulator = 0.0;
    } else {
        accumulator -= steps * kFixedStep;
    }
    return steps;
}

int App::Run() {
    if (!error_.empty()) return 2;
    if (!options_.dataDir.empty()) DataPath::SetPersistentDataPath(options_.dataDir);
    Random::InitState(seed_);
    if (!FindAssets()) return 2;
    // Without a font that passes its check no text could draw: refuse, as without assets (the
    // check logged the one line saying why).
    if (!Font::ShippedFiles().error.empty()) return 2;
    if (!options_.seed) {
        // An unseeded run says which seed it picked, so that it can be replayed.
        QLOG_INFO("random seed %llu (replay with --seed %llu)",
                  static_cast<unsigned long long>(seed_), static_cast<unsigned long long>(seed_));
    }
    if (!options_.nullRenderer) {
        // Text is drawn from the first frame: the fonts load on a worker while SDL and the
        // window start (Font::Get waits for a load still under way).
        try {
            fontsLoading_ = std::async(std::launch::async, [] {
                Font::Get(false);
                Font::Get(true);
            });
        } catch (const std::system_error&) {
            // No thread to spare: they load at the first frame.
        }
    }
    if (!StartPlatform()) {
        if (fontsLoading_.valid()) fontsLoading_.wait();
        StopPlatform();
        return 1;
    }

    // Each run's clock starts at zero, as a recording and its replay count from there.
    Time::deltaTime = 0.0f;
    Time::time = 0.0;
    Time::realtimeSinceStartup = 0.0;
    Time::frameCount = 0;
    if (onStart) onStart();

    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    FramePacing pacing(start);
    Clock::time_point lastFrame = start;
    Clock::time_point deadline = start;
    double elapsed = 0.0;
    // Windowed runs: frame time not yet turned into steps. The first frame runs one step.
    double accumulator = kFixedStep;
    bool stepped = true;
    World& world = World::Get();
    // The scene asked for before Run loads now.
    world.Flush();

    bool running = !Finished(elapsed);
    while (running) {
        const Clock::time_point now = Clock::now();
        int steps = 1;
        if (options_.headless && frameSteps) steps = frameSteps();
        if (!options_.headless) {
            const double measured =
                framesRun_ == 0 ? 0.0 : std::chrono::duration<double>(now - lastFrame).count();
            steps = frameSteps ? frameSteps() : StepsForFrame(measured, accumulator);
            Time::realtimeSinceStartup = std::chrono::duration<double>(now - start).count();
        }
        lastFrame = now;

        // The frame's key and pointer flags last until a step has seen them.
        if (stepped) Input::BeginEvents();
        if (!PollEvents()) break;
        // The sound device, once open, takes over before the frame's steps play anything.
        Audio::Update();
        stepped = steps > 0;

        bool drawn = false;
        for (int i = 0; i < steps; ++i) {
            if (i > 0) Input::BeginEvents();
            if (options_.headless) Time::realtimeSinceStartup = elapsed + kFixedStep;
            if (beforeFrame) beforeFrame();
            UISystem::HandleInput();

            world.BeginFrame(kFixedStep);
            // One picture per displayed frame: the last step of the frame draws it.
            const bool draws = i == steps - 1;
            if (draws) Draw();
            world.EndFrame();
            // A capture asked for in a step that does not draw (one of a frame's catch-up
            // steps) is served from a picture of that step, drawn for it, so that the asker finds
            // it at its next step as it would after a drawn one. The frame's last step draws the
            // picture shown as ever.
            if (!draws && ScreenCapture::pending()) Draw();
            ScreenCapture::ServePending(*renderer_);
            drawn = drawn || draws;
            ++framesRun_;
            elapsed += kFixedStep;

            running = !Finished(elapsed);
            if (!running && !drawn) {
                Draw();
                drawn = true;
            }
            if (!running && !options_.screenshot.empty()) WriteScreenshot();
            if (afterFrame) afterFrame();
            if (!running) break;
        }
        // No step was due (a display faster than the steps): show the world as it stands.
        if (!drawn) Draw();
        if (window_) window_->Swap();
        pacing.Frame(Clock::now());
        if (smoothEdgesFromSecondFrame_) {
            renderer_->SetEdgeSmoothing(true);
            smoothEdgesFromSecondFrame_ = false;
        }
        if (padsAfterFirstFrame_) {
            Gamepads::Init();
            padsAfterFirstFrame_ = false;
        }

        // Our own pacing: vsync may do nothing (offscreen, some drivers) or pace differently.
        if (running && !options_.headless && Application::targetFrameRate > 0) {
            const auto period = std::chrono::duration_cast<Clock::duration>(
                std::chrono::duration<double>(1.0 / Application::targetFrameRate));
            deadline += period;
            const Clock::time_point after = Clock::now();
            if (deadline < after - period) deadline = after;
            std::this_thread::sleep_until(deadline);
        }
    }

    // The loop ended between frames (window closed, quit event): the screenshot shows the
    // world as it stands, drawn once more.
    if (!options_.screenshot.empty() && !screenshotWritten_) {
        Draw();
        WriteScreenshot();
    }
    if (!options_.headless) pacing.Report();
    if (onExit) onExit();
    world.Shutdown();
    StopPlatform();
    if (fontsLoading_.valid()) fontsLoading_.wait();
    return screenshotFailed_ ? 1 : 0;
}

}  // namespace engine
