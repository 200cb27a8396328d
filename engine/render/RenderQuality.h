// How much the renderer is asked to do, chosen from the driver that draws. A software rasterizer
// (Mesa's llvmpipe, softpipe or swrast) shades every sample on the CPU: there multisampling costs
// about three times the frame, so it is off unless asked for. Real GPUs keep 4 samples.
//
// Order of precedence: --msaa N, then the "quality" preference (1 fast: none, 2 smooth: 4
// samples), then the driver. Unseen headless runs (no screenshot) never multisample.
#pragma once

#include <string_view>

namespace engine {

enum class QualityPreference : int { Auto = 0, Fast = 1, Smooth = 2 };

class RenderQuality {
public:
    static constexpr const char* kPreferenceKey = "quality";
    static constexpr int kGpuSamples = 4;

    // Whether a GL_RENDERER string names a software rasterizer.
    static bool IsSoftware(std::string_view glRenderer);
    // The preference as stored; unknown values read as Auto.
    static QualityPreference Preference();

    // Samples per pixel: `requested` (>= 0 from --msaa, negative when not given), then
    // `preference`, then 0 for unseen runs and software drivers, else kGpuSamples.
    static int Samples(int requested, QualityPreference preference, bool unseen, bool software);
    // Whether Samples depends on the driver, so the window must be opened before it is known.
    static bool DependsOnDriver(int requested, QualityPreference preference, bool unseen);

    // Worker threads for Mesa's llvmpipe. By default it starts one per core and splits every
    // frame into tiles among them; a frame of this game is small enough that waking and
    // joining that many threads 60 times a second costs more CPU than the shading they share.
    // Measured windowed at 720 x 1280 on a 15-core machine: with one thread the menu fell to
    // 48 fps (the edge filter waits for the first half of the frame to be rasterized, and so
    // does the game's thread); two hold 60 fps at 11.9 CPU-s per 15 s in the menu and 8.1 in
    // play, where three spent 12.8 and 9.1. Other drivers do not read the variable.
    static constexpr int kSoftwareThreads = 2;
    static constexpr const char* kSoftwareThreadsVariable = "LP_NUM_THREADS";
    // The value to give the variable, or nullptr to leave it: a user's own setting (even an
    // empty one) always stands, and multisampling asked for on a software driver (`samples`
    // > 0) needs every core to keep 60 fps.
    static const char* SoftwareThreadsValue(const char* current, int samples);
    // Applies SoftwareThreadsValue to the environment. Must run before the first GL context is
    // created; other drivers ignore the variable.
    static void LimitSoftwareThreads(int samples);
};

}  // namespace engine
