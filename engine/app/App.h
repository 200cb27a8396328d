// The application shell: reads the command line (CommandLine.h), starts the platform it asks for
// (Platform.h: the desktop window, or a headless run), runs the frame loop (FrameLoop.h) and ends
// in order.
//
// Windowed runs remember the window's size, position and fullscreen state in the preferences;
// F11 and Alt+Enter toggle borderless fullscreen; losing the focus or minimising sends the
// application-paused notification (getting the focus back sends the resumed one).
//
// Options the shell reads are listed in CommandLine.h. Everything else is kept, in order, for the
// game to read (extraArgs, ExtraValue, HasExtra).
#pragma once

#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/app/CommandLine.h"
#include "engine/app/FrameLoop.h"

namespace engine {

class Platform;
class Renderer;

// The hooks (onStart, beforeFrame, afterFrame, onExit, frameSteps) are FrameHooks'.
class App : public FrameHooks {
public:
    static constexpr float kFixedStep = FrameLoop::kFixedStep;
    static constexpr int kMaxCatchUpSteps = FrameLoop::kMaxCatchUpSteps;
    static constexpr int kMaxOffscreenSide = engine::kMaxOffscreenSide;

    App(int argc, char** argv);
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // Runs until quit, the window closes or the headless budget is spent. Returns the exit code:
    // 0, 1 when start-up or the screenshot failed, 2 for a bad command line (a --screenshot path
    // that is not a regular file included) or no asset folder.
    int Run();

    // Run in parts, for a host that calls each frame itself (a browser's main loop): Start does
    // everything Run does before the first frame (a nonzero return is Run's exit code, and
    // nothing is left to finish); RunFrame is one displayed frame, false once the run has ended;
    // Finish ends the run and returns the exit code.
    int Start();
    bool RunFrame();
    int Finish();

    const AppOptions& options() const { return line_.options; }
    // Arguments the shell does not know, in their order ("--mode", "1", ...).
    const std::vector<std::string>& extraArgs() const { return line_.extra; }
    // The value of an unknown option given as "--name value" or "--name=value".
    std::optional<std::string> ExtraValue(std::string_view name) const;
    bool HasExtra(std::string_view name) const;
    // Set when the command line could not be read.
    const std::string& error() const { return line_.error; }

    // The app being run (nullptr outside Run's lifetime of the App).
    static App* current();
    // The active backend (valid during Run).
    Renderer* renderer() const;
    // Steps run so far by this app.
    long long framesRun() const { return loop_.framesRun(); }
    // Pictures drawn so far (a frame under a card's shade may show the last one again).
    long long picturesDrawn() const { return loop_.picturesDrawn(); }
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
    static int StepsForFrame(double measuredSeconds, double& accumulator) {
        return FrameLoop::StepsForFrame(measuredSeconds, accumulator);
    }

private:
    // Picks the asset folder; false (with one log line naming where it looked) when none is.
    bool FindAssets();

    CommandLine line_;
    std::uint64_t seed_ = 0;
    std::unique_ptr<Platform> platform_;
    FrameLoop loop_;
    // The fonts, loading (or baking their atlases, on a first launch) while the window opens.
    std::future<void> fontsLoading_;
};

}  // namespace engine
