// The browser page: the window is the page's canvas, as large as the page shows it (in device
// pixels), following it when the page changes size or turns. The browser shows each frame when
// the frame's callback returns and calls for the next one itself (App::RunFrame), so nothing
// here waits. The page reports focus changes while it loads; those before the first frame are
// dropped, so that the game does not start paused. A hidden page (another tab, the phone's
// home screen) pauses the game as a lost focus does. The sound device opens at the player's
// first touch, click or key (engine/audio/Audio.h).
#pragma once

#include "engine/app/SdlPlatform.h"

namespace engine {

class WebPlatform final : public SdlPlatform {
public:
    explicit WebPlatform(const AppOptions& options) : SdlPlatform(options) {}

    bool PollEvents() override;
    void FrameShown() override;
    // A page goes fullscreen only at the player's request inside the browser.
    bool SetFullscreen(bool) override { return false; }

private:
    void PrepareSdl() override;
    void ConfigureWindow(Window::Settings& settings) override;
    bool PictureUnseen() const override { return false; }
    // A page's context is made once for its canvas, with multisampling or without: the driver is
    // asked beforehand, through a context of a canvas of its own.
    std::optional<bool> SoftwareDriver() const override;
    void SmoothEdgesWithoutMultisampling() override;
    void Started() override;
    bool OpensSoundDevice() const override { return true; }
    void ReportFailure(Failure what, const char* detail) override;
    void EventsHandled() override;

    bool firstFrameShown_ = false;
    // Set when the edge filter starts after the first frame is shown.
    bool smoothEdgesFromSecondFrame_ = false;
};

}  // namespace engine
