// The part of a platform that SDL gives every system: SDL started with video (or events only
// without GL), a window with its OpenGL ES 3.0 context and the renderer on it, the system's
// events turned into pointer, key and pad input, and the orderly stop. The desktop window and
// the headless run differ in a few choices, which they make in the hooks below.
//
// Start: PrepareSdl; SDL_Init; with GL, ConfigureWindow and the window opened (with the driver
// probed first when multisampling depends on it) and the renderer made on it; without a GL
// renderer, the null one; Started; the sound front (a device when OpensSoundDevice).
// A focus lost or a window minimised (and the system's background notice) sends the
// application-paused notification; getting it back sends the resumed one. The window's events
// also tell the frame loop whether the window has the focus, is hidden or lost its picture.
// F11 and Alt+Enter toggle fullscreen.
#pragma once

#include <memory>
#include <optional>

#include "engine/app/Platform.h"
#include "engine/platform/Window.h"

struct SDL_WindowEvent;

namespace engine {

enum class GamepadAction;

class SdlPlatform : public Platform {
public:
    explicit SdlPlatform(const AppOptions& options);
    ~SdlPlatform() override;
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;

    bool Start() override;
    void Stop() override;
    bool PollEvents() override;
    void Present() override;
    void FrameShown() override {}
    void DrawableSize(int& width, int& height) const override;
    Renderer* renderer() const override { return renderer_.get(); }
    bool SetFullscreen(bool fullscreen) override;
    bool fullscreen() const override;
    bool focused() const override { return focused_; }
    bool hidden() const override { return hidden_; }
    bool TakePictureLost() override;
    void WaitForEvents(int ms) override;
    std::vector<std::string> AssetFolderCandidates(const std::string& given) const override;

protected:
    // What failed in Start, for the one log line that says so.
    enum class Failure { Sdl, Window, Renderer };

    // Before SDL starts: the environment that chooses its drivers.
    virtual void PrepareSdl() = 0;
    // The window's size, place and behaviour; settings come with --width x --height.
    virtual void ConfigureWindow(Window::Settings& settings) = 0;
    // True when no one sees the picture (multisampling then follows the run, not the screen).
    virtual bool PictureUnseen() const = 0;
    // Whether the GL driver is a software rasterizer, where that is known before a window opens;
    // otherwise the window opens once to ask the driver.
    virtual std::optional<bool> SoftwareDriver() const { return std::nullopt; }
    // Multisampling was left off by the driver's choice: edges are smoothed another way.
    virtual void SmoothEdgesWithoutMultisampling() = 0;
    // The surface and renderer are up, sound not yet.
    virtual void Started() = 0;
    virtual bool OpensSoundDevice() const = 0;
    // detail: SDL's error text, or nullptr.
    virtual void ReportFailure(Failure what, const char* detail) = 0;
    // After the events of a frame were handled.
    virtual void EventsHandled() {}
    // Before anything stops, while the window is still open.
    virtual void Stopping() {}

    bool OpenWindow();
    void SetPaused(bool paused);
    void HandleWindowEvent(const SDL_WindowEvent& e);
    void ToggleFullscreen();

    const AppOptions& options_;
    std::unique_ptr<Window> window_;
    std::unique_ptr<Renderer> renderer_;

private:
    bool sdlStarted_ = false;
    bool audioStarted_ = false;
    bool paused_ = false;
    // As the window's events tell them.
    bool focused_ = true;
    bool hidden_ = false;
    bool pictureLost_ = false;
    // The finger that drives the pointer, or -1 when none is down.
    long long fingerId_ = -1;
};

}  // namespace engine
