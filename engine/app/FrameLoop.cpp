#include "engine/app/FrameLoop.h"

#include <algorithm>
#include <thread>

#include "engine/app/CommandLine.h"
#include "engine/app/Platform.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/Renderer.h"
#include "engine/render/ScreenCapture.h"
#include "engine/ui/UISystem.h"

namespace engine {

// When the first frame was shown, and how evenly the frames after it came (logged at the end of
// windowed runs: a benchmark reads both).
class FrameLoop::Pacing {
public:
    explicit Pacing(Clock::time_point start) : start_(start), last_(start) {}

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

    // A frame that showed nothing new: the next gap counts from here.
    void Skipped(Clock::time_point now) { last_ = now; }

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

FrameLoop::FrameLoop(const AppOptions& options, const FrameHooks& hooks)
    : options_(options), hooks_(hooks) {}

FrameLoop::~FrameLoop() = default;

int FrameLoop::StepsForFrame(double measuredSeconds, double& accumulator, int maxSteps) {
    accumulator += std::max(0.0, measuredSeconds);
    int steps = static_cast<int>(accumulator / kFixedStep);
    if (steps > maxSteps) {
        // A stall (a dragged window, a slow disk): catch up a little, let the rest go.
        steps = maxSteps;
        accumulator = 0.0;
    } else {
        accumulator -= steps * kFixedStep;
    }
    return steps;
}

void FrameLoop::Begin(Platform& platform) {
    platform_ = &platform;
    // Each run's clock starts at zero, as a recording and its replay count from there.
    Time::deltaTime = 0.0f;
    Time::time = 0.0;
    Time::realtimeSinceStartup = 0.0;
    Time::frameCount = 0;
    if (hooks_.onStart) hooks_.onStart();

    start_ = Clock::now();
    pacing_ = std::make_unique<Pacing>(start_);
    lastFrame_ = start_;
    deadline_ = start_;
    world_ = &World::Get();
    // The scene asked for before the loop loads now.
    world_->Flush();
    running_ = !Finished();
}

bool FrameLoop::Step() {
    if (!running_) return false;
    const Clock::time_point now = Clock::now();
    int steps = 1;
    if (options_.headless && hooks_.frameSteps) steps = hooks_.frameSteps();
    if (!options_.headless) {
        const double measured =
            framesRun_ == 0 ? 0.0 : std::chrono::duration<double>(now - lastFrame_).count();
        // A hidden window's loop waited for events: it takes the steps of the wait.
        steps = hooks_.frameSteps
                    ? hooks_.frameSteps()
                    : StepsForFrame(measured, accumulator_,
                                    platform_->hidden() ? kHiddenMaxSteps : kMaxCatchUpSteps);
        Time::realtimeSinceStartup = std::chrono::duration<double>(now - start_).count();
    }
    lastFrame_ = now;

    // The frame's key and pointer flags last until a step has seen them.
    if (stepped_) Input::BeginEvents();
    if (!platform_->PollEvents()) {
        running_ = false;
        return false;
    }
    // The sound device, once open, takes over before the frame's steps play anything.
    Audio::Update();
    stepped_ = steps > 0;

    bool drawn = false;
    for (int i = 0; i < steps; ++i) {
        if (i > 0) Input::BeginEvents();
        if (options_.headless) Time::realtimeSinceStartup = elapsed_ + kFixedStep;
        if (hooks_.beforeFrame) hooks_.beforeFrame();
        UISystem::HandleInput();

        world_->BeginFrame(kFixedStep);
        // At most one picture per displayed frame: the last step of the frame draws it.
        const bool draws = i == steps - 1 && WantsPicture();
        if (draws) Draw();
        world_->EndFrame();
        // A capture asked for in a step that does not draw (one of a frame's catch-up steps) is
        // served from a picture of that step, drawn for it, so that the asker finds it at its
        // next step as it would after a drawn one. The frame's last step draws the picture
        // shown as ever.
        if (!draws && ScreenCapture::pending()) Draw();
        ScreenCapture::ServePending(*platform_->renderer());
        drawn = drawn || draws;
        ++framesRun_;
        elapsed_ += kFixedStep;

        running_ = !Finished();
        if (!running_ && !drawn) {
            Draw();
            drawn = true;
        }
        if (!running_ && !options_.screenshot.empty()) WriteScreenshot();
        if (hooks_.afterFrame) hooks_.afterFrame();
        if (!running_) break;
    }
    // No step was due (a display faster than the steps): show the world as it stands.
    if (!drawn && steps == 0 && WantsPicture()) {
        Draw();
        drawn = true;
    }
    // A frame without a new picture leaves the last one on the screen.
    if (drawn) {
        platform_->Present();
        pacing_->Frame(Clock::now());
        platform_->FrameShown();
    } else {
        pacing_->Skipped(Clock::now());
    }
    return running_;
}

void FrameLoop::Pace() {
    // Hidden: nothing to show until an event comes (or the wait's steps are due).
    if (running_ && platform_->hidden()) {
        platform_->WaitForEvents(kHiddenWaitMs);
        deadline_ = Clock::now();
        return;
    }
    // Our own pacing: vsync may do nothing (offscreen, some drivers) or pace differently.
    if (running_ && !options_.headless && Application::targetFrameRate > 0) {
        const auto period = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(1.0 / Application::targetFrameRate));
        deadline_ += period;
        const Clock::time_point after = Clock::now();
        if (deadline_ < after - period) deadline_ = after;
        std::this_thread::sleep_until(deadline_);
    }
}

void FrameLoop::End() {
    // The loop ended between frames (window closed, quit event): the screenshot shows the world
    // as it stands, drawn once more.
    if (!options_.screenshot.empty() && !screenshotWritten_) {
        Draw();
        WriteScreenshot();
    }
    if (!options_.headless) pacing_->Report();
    if (hooks_.onExit) hooks_.onExit();
    world_->Shutdown();
}

bool FrameLoop::Finished() const {
    if (Application::quitRequested) return true;
    if (options_.frames >= 0 && framesRun_ >= options_.frames) return true;
    // A hair of slack: sixty steps of 1/60 s do not add up to exactly one second.
    if (options_.seconds >= 0.0 && elapsed_ >= options_.seconds - 1e-6) return true;
    return false;
}

namespace {

// What the UI's last layout says, for the redraw policy.
RedrawPolicy::Screen LaidOutScreen(int width, int height) {
    return {UISystem::coverIndex() >= 0, UISystem::coverOpacity(), UISystem::overCoverDigest(),
            width, height};
}

}  // namespace

void FrameLoop::Draw() {
    int w = 0, h = 0;
    platform_->DrawableSize(w, h);
    platform_->renderer()->Render(*world_, w, h);
    ++picturesDrawn_;
    redraw_.Drawn(elapsed_, LaidOutScreen(w, h));
}

bool FrameLoop::WantsPicture() {
    if (platform_->TakePictureLost()) redraw_.Invalidate();
    // The null renderer's frames cost nothing; a capture asked for is served from a new picture.
    if (options_.nullRenderer || ScreenCapture::pending()) return true;
    const bool hidden = platform_->hidden();
    if (!hidden && !redraw_.NeedsLayout(platform_->focused())) return true;
    int w = 0, h = 0;
    platform_->DrawableSize(w, h);
    // The game may read the rects' places in any frame, drawn or not.
    UISystem::Layout(w, h);
    if (hidden) return false;
    return redraw_.Wants(elapsed_, platform_->focused(), LaidOutScreen(w, h));
}

bool FrameLoop::WriteScreenshot() {
    screenshotWritten_ = true;
    Image image;
    if (!ScreenCapture::Capture(*platform_->renderer(), image) ||
        !ScreenCapture::WritePng(options_.screenshot, image)) {
        QLOG_ERROR("--screenshot %s: not written", options_.screenshot.c_str());
        screenshotFailed_ = true;
        return false;
    }
    return true;
}

}  // namespace engine
