// The application shell: command line, platform start-up (SDL window with a GL ES 3.0 context,
// or none), the frame loop and the orderly end.
//
// The world always advances in fixed steps of kFixedStep (1/60 s), so a windowed game and a
// headless run fed the same input are the same game. One displayed frame of the loop:
//   the SDL events of the frame (pointer, keys, pads, window, pause, quit);
//   then each step due: beforeFrame (scripted input goes here); the UI input pass (button
//   presses); World::BeginFrame(kFixedStep); the last step of the frame draws it
//   (Renderer::Render); World::EndFrame (end-of-frame sequences, loads); waiting screen captures
//   are served (a step that did not draw and has a capture waiting draws for it first); the
//   last step's --screenshot is written; afterFrame;
//   the frame is shown; windowed runs then wait for the next frame time.
// Headless runs take one step per frame as fast as they can. Windowed runs add the measured
// frame time to an accumulator and take the steps it holds, at most kMaxCatchUpSteps after a
// stall (the rest of a stall is dropped); a frame with no step due is drawn as it stands.
// The key and pointer flags of a frame (back key, press, release) hold until a step has run.
// --frames and --seconds count steps and their time in every run.
//
// Windowed runs remember the window's size, position and fullscreen state in the preferences;
// F11 and Alt+Enter toggle borderless fullscreen; losing the focus or minimising sends the
// application-paused notification (getting the focus back sends the resumed one).
//
// Options: --headless, --frames N, --seconds S, --seed S, --screenshot out.png, --data-dir DIR,
// --assets DIR, --null-renderer, --width W, --height H, --msaa N (also as --name=value).
// Everything else is kept, in order, for the game to read (extraArgs, ExtraValue, HasExtra).
#pragma once

#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/Window.h"

struct SDL_WindowEvent;

namespace engine {

class Renderer;
enum class GamepadAction;

struct AppOptions {
    bool headless = false;
    // Frames to run; negative for no limit.
    long long frames = -1;
    // Seconds of frame time to run (real time in windowed runs); negative for no limit.
    double seconds = -1.0;
    std::optional<std::uint64_t> seed;
    std::string screenshot;
    std::string dataDir;
    // The asset folder; empty to look next to the executable, then in the installed data folder.
    std::string assets;
    bool nullRenderer = false;
    int width = 540;
    int height = 960;
    // Set when --width or --height was given: that size wins over the remembered one.
    bool sizeGiven = false;
    // Samples per pixel for smooth 3D edges; 0 turns multisampling off. Negative: chosen by the
    // "quality" preference and the driver (engine/render/RenderQuality.h): 4 on a GPU, none on a
    // software rasterizer or in headless runs that write no --screenshot.
    int msaa = -1;
};

class App {
public:
    static constexpr float kFixedStep = 1.0f / 60.0f;
    static constexpr int kMaxCatchUpSteps = 4;
    // Headless runs: --width x --height at most this squared.
    static constexpr int kMaxOffscreenSide = 4096;

    App(int argc, char** argv);
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // Runs until quit, the window closes or the headless budget is spent. Returns the exit code:
    // 0, 1 when start-up or the screenshot failed, 2 for a bad command line (a --screenshot path
    // that is not a regular file included) or no asset folder.
    int Run();

    const AppOptions& options() const { return options_; }
    // Arguments the shell does not know, in their order ("--mode", "1", ...).
    const std::vector<std::string>& extraArgs() const { return extra_; }
    // The value of an unknown option given as "--name value" or "--name=value".
    std::optional<std::string> ExtraValue(std::string_view name) const;
    bool HasExtra(std::string_view name) const;
    // Set when the command line could not be read.
    const std::string& error() const { return error_; }

    // The app being run (nullptr outside Run's lifetime of the App).
    static App* current();
    // The active backend (valid during Run).
    Renderer* renderer() const { return renderer_.get(); }
    // Steps run so far by this app.
    long long framesRun() const { return framesRun_; }
    // The size of the picture in pixels: the window's drawing surface, else --width x --height.
    void DrawableSize(int& width, int& height) const;
    // The seed of the shared random source: --seed, or one taken from the clock.
    std::uint64_t seed() const { return seed_; }
    // Borderless fullscreen on or off, as F11 toggles it, remembered with the window's
    // placement. False (with a log line) when there is no window or the platform refused.
    bool SetFullscreen(bool fullscreen);
    bool fullscreen() const;

    // Adds a displayed frame's measured time to the accumulator and returns the steps to take
    // now (at most kMaxCatchUpSteps), leaving the remainder in the accumulator.
    static int StepsForFrame(double measuredSeconds, double& accumulator);

    // Hooks for the game: once the platform is up, before the first frame's events; after the
    // frame's events, before each step of the world; after each step (before the frame is
    // shown); once when the loop has ended, before the world shuts down.
    std::function<void()> onStart;
    std::function<void()> beforeFrame;
    std::function<void()> afterFrame;
    std::function<void()> onExit;
    // Tests: when set, the number of steps each displayed frame takes (0 to kMaxCatchUpSteps),
    // in place of one step in headless runs and the measured time in windowed ones, so that a
    // test can run frames of several steps without a slow machine.
    std::function<int()> frameSteps;

private:
    bool Parse(int argc, char** argv);
    // Picks the asset folder; false (with one log line naming where it looked) when none is.
    bool FindAssets();
    bool StartPlatform();
    void StopPlatform();
    // Returns false when the app should end.
    bool PollEvents();
    void SetPaused(bool paused);
    void HandleWindowEvent(const SDL_WindowEvent& e);
    void ToggleFullscreen();
    void HandleGamepadAction(GamepadAction action);
    // Takes the window's windowed size and position into placement_ (not while fullscreen,
    // maximised or minimised).
    void NoteWindowPlacement();
    // Fits the window again once the window manager has told the size of its frame, so that the
    // title bar and the frame lie inside the display's usable area.
    void FitWindowToItsFrame();
    void Draw();
    bool Finished(double elapsed) const;
    bool WriteScreenshot();

    AppOptions options_;
    std::vector<std::string> extra_;
    std::string error_;
    std::unique_ptr<Window> window_;
    std::unique_ptr<Renderer> renderer_;
    // The fonts, loading (or baking their atlases, on a first launch) while the window opens.
    std::future<void> fontsLoading_;
    // Set when the window's edge filter starts after its first frame is shown.
    bool smoothEdgesFromSecondFrame_ = false;
    // Set when a window starts the game controllers after its first frame is shown.
    bool padsAfterFirstFrame_ = false;
    bool sdlStarted_ = false;
    bool audioStarted_ = false;
    bool paused_ = false;
    bool screenshotWritten_ = false;
    bool screenshotFailed_ = false;
    // The finger that drives the pointer, or -1 when none is down.
    long long fingerId_ = -1;
    long long framesRun_ = 0;
    std::uint64_t seed_ = 0;
    // Windowed runs: the window's placement as it will be remembered.
    bool rememberWindow_ = false;
    WindowPlacement placement_;
    // The placement asked for (remembered or the defaults) before it was fitted to a display.
    WindowPlacement wantedPlacement_;
    // Set while the window manager's frame is awaited; no frame by fitFrameUntil_ (SDL ticks)
    // means none is coming.
    bool fitFramePending_ = false;
    std::uint64_t fitFrameUntil_ = 0;
    static constexpr std::uint64_t kFrameWaitMs = 2000;
};

}  // namespace engine
