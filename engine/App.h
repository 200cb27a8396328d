// The application shell: command line, platform start-up (SDL window with a GL ES 3.0 context,
// or none), the frame loop and the orderly end.
//
// One frame of the loop:
//   Input::BeginEvents, then the SDL events of the frame (pointer, keys, pause, quit);
//   beforeFrame (scripted input goes here); the UI input pass (button presses);
//   World::BeginFrame(dt); Renderer::Render; World::EndFrame (end-of-frame sequences, loads);
//   waiting screen captures are served; the last frame's --screenshot is written; afterFrame;
//   the frame is shown; windowed runs then wait for the next frame time.
// dt is the measured frame time clamped to kMaxFrameTime in windowed runs, and a fixed 1/60 s in
// headless runs, which also skip the frame limiter and end after --frames or --seconds.
//
// Options: --headless, --frames N, --seconds S, --seed S, --screenshot out.png, --data-dir DIR,
// --null-renderer, --width W, --height H, --msaa N (also as --name=value). Everything else is kept,
// in order, for the game to read (extraArgs, ExtraValue, HasExtra).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Renderer;
class Window;

struct AppOptions {
    bool headless = false;
    // Frames to run; negative for no limit.
    long long frames = -1;
    // Seconds of frame time to run (real time in windowed runs); negative for no limit.
    double seconds = -1.0;
    std::optional<std::uint64_t> seed;
    std::string screenshot;
    std::string dataDir;
    bool nullRenderer = false;
    int width = 540;
    int height = 960;
    // Samples per pixel for smooth 3D edges; 0 turns multisampling off. Negative: chosen by the
    // "quality" preference and the driver (engine/RenderQuality.h): 4 on a GPU, none on a
    // software rasterizer or in headless runs that write no --screenshot.
    int msaa = -1;
};

class App {
public:
    static constexpr float kMaxFrameTime = 0.1f;
    static constexpr float kHeadlessFrameTime = 1.0f / 60.0f;

    App(int argc, char** argv);
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // Runs until quit, the window closes or the headless budget is spent. Returns the exit code:
    // 0, 1 when start-up or the screenshot failed, 2 for a bad command line.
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
    // Frames run so far by this app.
    long long framesRun() const { return framesRun_; }

    // Hooks for the game: after the frame's events, before the world's frame; after the frame
    // (before it is shown); once when the loop has ended, before the world shuts down.
    std::function<void()> beforeFrame;
    std::function<void()> afterFrame;
    std::function<void()> onExit;

private:
    bool Parse(int argc, char** argv);
    bool StartPlatform();
    void StopPlatform();
    // Returns false when the app should end.
    bool PollEvents();
    void SetPaused(bool paused);
    bool Finished(double elapsed) const;
    bool WriteScreenshot();

    AppOptions options_;
    std::vector<std::string> extra_;
    std::string error_;
    std::unique_ptr<Window> window_;
    std::unique_ptr<Renderer> renderer_;
    bool sdlStarted_ = false;
    bool audioStarted_ = false;
    bool paused_ = false;
    bool screenshotWritten_ = false;
    bool screenshotFailed_ = false;
    // The finger that drives the pointer, or -1 when none is down.
    long long fingerId_ = -1;
    long long framesRun_ = 0;
};

}  // namespace engine
