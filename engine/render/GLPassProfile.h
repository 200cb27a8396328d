// Where a frame's CPU time goes, pass by pass, for finding what to make cheaper. Off unless the
// environment sets QUADRELLE_PASS_PROFILE (to anything): then the renderer finishes the GL work
// at each pass's end (glFinish), so that a software driver's worker threads have done that
// pass's pixels, and the process's CPU time (all threads) and the wall time since the last mark
// are added to the pass. Every kReportFrames frames one log line gives each pass's mean
// milliseconds per frame; "outside" is everything between two frames (the game's steps, the
// swap, the pacing's sleep). Finishing each pass keeps the driver from overlapping passes, so
// the sum runs above an unprofiled frame: read the figures as shares.
#pragma once

#include <array>
#include <cstdint>

namespace engine {

class GLPassProfile {
public:
    enum Pass : int { Outside, Prepare, Opaque, Rims, Gradient, Edges, Transparent, UI, kPasses };
    static constexpr int kReportFrames = 300;

    GLPassProfile();
    bool on() const { return on_; }
    // The frame starts: what ran since the last frame's end counts as Outside.
    void BeginFrame() {
        if (on_) Mark(Outside);
    }
    // `pass` has just been issued: finish it and add its time.
    void End(Pass pass) {
        if (on_) Mark(pass);
    }
    // The frame is done; every kReportFrames frames the means are logged and reset.
    void EndFrame();

private:
    void Mark(Pass pass);

    bool on_ = false;
    bool started_ = false;
    std::int64_t lastCpuNs_ = 0, lastWallNs_ = 0;
    std::array<std::int64_t, kPasses> cpuNs_{}, wallNs_{};
    int frames_ = 0;
};

}  // namespace engine
