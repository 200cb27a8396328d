// What the frame loop needs from the system it runs on: a surface to draw into with its
// renderer, the system's events turned into input, a way to show a finished frame, and where
// the game's files are. The desktop one opens a window; the headless one draws offscreen (or not
// at all) and runs as fast as it can. Both sit on SDL (SdlPlatform); a port brings its own.
//
// Start once, then per frame: PollEvents, draw with renderer(), Present, FrameShown; Stop at the
// end (also after a failed Start, and again: a second Stop does nothing).
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine {

class Renderer;
struct AppOptions;

class Platform {
public:
    virtual ~Platform() = default;

    // Opens the surface and starts input and sound; false (with a log line) when it cannot.
    virtual bool Start() = 0;
    virtual void Stop() = 0;
    // Hands the events that came since the last call to the input system; false when the
    // player or the system asked to end.
    virtual bool PollEvents() = 0;
    // Shows the frame just drawn (swaps the buffers of a window).
    virtual void Present() = 0;
    // After the frame was shown and timed: what waits until a first picture is up starts here.
    virtual void FrameShown() = 0;
    // What the player can see, as the system's events told it: whether the window has the
    // focus, and whether it is minimised or hidden. A headless run is focused and shown.
    virtual bool focused() const { return true; }
    virtual bool hidden() const { return false; }
    // True once after the picture on the screen was lost or spoilt (the window exposed, shown
    // again, resized): the next frame draws anew.
    virtual bool TakePictureLost() { return false; }
    // Waits until an event comes or `ms` milliseconds have passed (a hidden window's loop).
    virtual void WaitForEvents(int /*ms*/) {}
    // The picture's size in pixels: the drawing surface, else the asked-for size.
    virtual void DrawableSize(int& width, int& height) const = 0;
    // The active backend (valid between Start and Stop).
    virtual Renderer* renderer() const = 0;
    // Borderless fullscreen on or off; false (with a log line) where there is no window or the
    // system refused.
    virtual bool SetFullscreen(bool fullscreen) = 0;
    virtual bool fullscreen() const = 0;
    // The folders to look for the game's assets in, best first (given: the --assets folder, or
    // empty).
    virtual std::vector<std::string> AssetFolderCandidates(const std::string& given) const = 0;
};

// The platform the options ask for: headless (offscreen, or no GL with --null-renderer) or the
// desktop window.
std::unique_ptr<Platform> CreatePlatform(const AppOptions& options);

}  // namespace engine
