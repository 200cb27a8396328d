// The desktop window: remembers its size, place and fullscreen state in the preferences and
// fits them to the displays there are now (again once the window manager has told the size of
// its frame), shows frames in step with the display, and opens the sound device in the
// background. Its first frame goes up before anything that need not hold it back (the edge
// filter, the game controllers).
#pragma once

#include <cstdint>

#include "engine/app/SdlPlatform.h"

namespace engine {

class DesktopPlatform final : public SdlPlatform {
public:
    explicit DesktopPlatform(const AppOptions& options) : SdlPlatform(options) {}

    void FrameShown() override;
    bool SetFullscreen(bool fullscreen) override;

private:
    void PrepareSdl() override;
    void ConfigureWindow(Window::Settings& settings) override;
    bool PictureUnseen() const override { return false; }
    void SmoothEdgesWithoutMultisampling() override;
    void Started() override;
    bool OpensSoundDevice() const override { return true; }
    void ReportFailure(Failure what, const char* detail) override;
    void EventsHandled() override;
    void Stopping() override;

    // Takes the window's windowed size and position into placement_ (not while fullscreen,
    // maximised or minimised).
    void NoteWindowPlacement();
    // Fits the window again once the window manager has told the size of its frame, so that the
    // title bar and the frame lie inside the display's usable area.
    void FitWindowToItsFrame();

    // Set when the window's edge filter starts after its first frame is shown.
    bool smoothEdgesFromSecondFrame_ = false;
    // Set when the game controllers start after the first frame is shown.
    bool padsAfterFirstFrame_ = false;
    // Set while a window is open whose placement is remembered.
    bool rememberWindow_ = false;
    // The window's placement as it will be remembered.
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
