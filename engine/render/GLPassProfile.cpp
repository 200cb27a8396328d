/*
 * Charges CPU and wall time to passes as differences between successive marks. Mark waits for the
 * GL work, samples both clocks and adds the time since the previous mark to the pass it is given,
 * so the order of the calls decides where time is counted. EndFrame turns the sums into means and
 * clears them.
 */
#include "engine/render/GLPassProfile.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "engine/core/Log.h"
#include "engine/platform/GLApi.h"

namespace engine {

namespace {

// The process's CPU time, all threads (std::clock on POSIX systems).
std::int64_t CpuNs() {
    return static_cast<std::int64_t>(static_cast<double>(std::clock()) * 1e9 / CLOCKS_PER_SEC);
}

std::int64_t WallNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

constexpr const char* kNames[GLPassProfile::kPasses] = {
    "outside", "prepare", "opaque", "rims", "gradient", "edges", "transparent", "ui"};

}  // namespace

GLPassProfile::GLPassProfile() : on_(std::getenv("QUADRELLE_PASS_PROFILE") != nullptr) {}

void GLPassProfile::Mark(Pass pass) {
    glFinish();
    const std::int64_t cpu = CpuNs();
    const std::int64_t wall = WallNs();
    // The first mark has nothing to measure from and only sets the starting point.
    if (started_) {
        cpuNs_[pass] += cpu - lastCpuNs_;
        wallNs_[pass] += wall - lastWallNs_;
    }
    started_ = true;
    lastCpuNs_ = cpu;
    lastWallNs_ = wall;
}

void GLPassProfile::EndFrame() {
    // While profiling is off the frame count stays at 0.
    if (!on_ || ++frames_ < kReportFrames) return;
    // One line: "pass cpu/wall" in ms per frame.
    char line[512];
    int used = 0;
    double cpuTotal = 0.0;
    for (int i = 0; i < kPasses; ++i) {
        // 600,000,000 ns over 300 frames is 600 ms / 300 = 2.00.
        const double cpu = static_cast<double>(cpuNs_[i]) / 1e6 / frames_;
        const double wall = static_cast<double>(wallNs_[i]) / 1e6 / frames_;
        cpuTotal += cpu;
        used += std::snprintf(line + used, sizeof line - static_cast<std::size_t>(used),
                              " %s %.2f/%.2f", kNames[i], cpu, wall);
        cpuNs_[i] = wallNs_[i] = 0;
    }
    QLOG_INFO("pass profile, ms per frame cpu/wall over %d frames:%s; cpu total %.2f", frames_,
              line, cpuTotal);
    frames_ = 0;
}

}  // namespace engine
