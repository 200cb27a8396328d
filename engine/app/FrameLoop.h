// The frame loop. The world always advances in fixed steps of kFixedStep (1/60 s), so a windowed
// game and a headless run fed the same input are the same game. One displayed frame (Step):
//   the platform's events of the frame (pointer, keys, pads, window, pause, quit);
//   then each step due: beforeFrame (scripted input goes here); the UI input pass (button
//   presses); World::BeginFrame(kFixedStep); the last step of the frame draws it
//   (Renderer::Render); World::EndFrame (end-of-frame sequences, loads); waiting screen captures
//   are served (a step that did not draw and has a capture waiting draws for it first); the
//   last step's --screenshot is written; afterFrame;
//   the frame is shown.
// Headless runs take one step per frame as fast as they can. Windowed runs add the measured
// frame time to an accumulator and take the steps it holds, at most kMaxCatchUpSteps after a
// stall (the rest of a stall is dropped); a frame with no step due is drawn as it stands; between
// frames they wait for the next frame time (Pace). The key and pointer flags of a frame (back
// key, press, release) hold until a step has run. --frames and --seconds count steps and their
// time in every run.
// Under a card's shade or without the focus a frame may leave the last picture on the screen
// (RedrawPolicy: no draw, no swap). A minimised or hidden window draws nothing; Pace then waits
// for its events up to kHiddenWaitMs instead of the next frame time, and the next frame takes
// the steps of the wait (at most kHiddenMaxSteps).
//
// Begin once; then Step (and Pace, where the loop is the program's own) until Step returns
// false; then End.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "engine/app/RedrawPolicy.h"

namespace engine {

class Platform;
class World;
struct AppOptions;

// The game's hooks into the loop: once the platform is up, before the first frame's events;
// after the frame's events, before each step of the world; after each step (before the frame is
// shown); once when the loop has ended, before the world shuts down.
struct FrameHooks {
    std::function<void()> onStart;
    std::function<void()> beforeFrame;
    std::function<void()> afterFrame;
    std::function<void()> onExit;
    // Tests: when set, the number of steps each displayed frame takes (0 to kMaxCatchUpSteps),
    // in place of one step in headless runs and the measured time in windowed ones, so that a
    // test can run frames of several steps without a slow machine.
    std::function<int()> frameSteps;
};

class FrameLoop {
public:
    static constexpr float kFixedStep = 1.0f / 60.0f;
    static constexpr int kMaxCatchUpSteps = 4;
    static constexpr int kHiddenWaitMs = 100;
    static constexpr int kHiddenMaxSteps = 8;

    FrameLoop(const AppOptions& options, const FrameHooks& hooks);
    ~FrameLoop();
    FrameLoop(const FrameLoop&) = delete;
    FrameLoop& operator=(const FrameLoop&) = delete;

    // Starts the run's clock at zero, calls onStart and loads the scene asked for so far.
    void Begin(Platform& platform);
    // Runs one displayed frame; false once the run has ended (its budget spent, a quit asked
    // for, the window closed), also when called again after that.
    bool Step();
    // Windowed runs: waits until the next frame is due. Headless runs do not wait.
    void Pace();
    // After the last Step: the --screenshot if no step wrote it, onExit, the world shut down.
    void End();

    // Steps run so far.
    long long framesRun() const { return framesRun_; }
    // Pictures drawn so far.
    long long picturesDrawn() const { return picturesDrawn_; }
    // Set when the --screenshot could not be written.
    bool screenshotFailed() const { return screenshotFailed_; }

    // Adds a displayed frame's measured time to the accumulator and returns the steps to take
    // now (at most maxSteps), leaving the remainder in the accumulator.
    static int StepsForFrame(double measuredSeconds, double& accumulator,
                             int maxSteps = kMaxCatchUpSteps);

private:
    using Clock = std::chrono::steady_clock;
    class Pacing;

    bool Finished() const;
    void Draw();
    // Whether the frame draws a new picture (RedrawPolicy); the UI is laid out for it either way.
    bool WantsPicture();
    bool WriteScreenshot();

    const AppOptions& options_;
    const FrameHooks& hooks_;
    Platform* platform_ = nullptr;
    World* world_ = nullptr;
    std::unique_ptr<Pacing> pacing_;
    Clock::time_point start_;
    Clock::time_point lastFrame_;
    Clock::time_point deadline_;
    // Time of the steps run so far.
    double elapsed_ = 0.0;
    // Windowed runs: frame time not yet turned into steps. The first frame runs one step.
    double accumulator_ = kFixedStep;
    // Whether the last frame ran a step (its key and pointer flags are then spent).
    bool stepped_ = true;
    bool running_ = false;
    long long framesRun_ = 0;
    long long picturesDrawn_ = 0;
    RedrawPolicy redraw_;
    bool screenshotWritten_ = false;
    bool screenshotFailed_ = false;
};

}  // namespace engine
