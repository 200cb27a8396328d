#include "engine/app/DesktopPlatform.h"

#include <SDL.h>

#include "engine/app/CommandLine.h"
#include "engine/core/Log.h"
#include "engine/platform/GLApi.h"
#include "engine/platform/Gamepad.h"
#include "engine/render/Renderer.h"

namespace engine {

void DesktopPlatform::PrepareSdl() {
    // The game reads keys, never typed text, so X11's input method need not parse the locale's
    // compose table when SDL starts (thousands of lines read a character at a time: about 10 ms
    // before the window opens). A compose file the player has chosen is kept.
    SDL_setenv("XCOMPOSEFILE", "/dev/null", 0);
}

void DesktopPlatform::ConfigureWindow(Window::Settings& settings) {
    rememberWindow_ = true;
    wantedPlacement_ = WindowPlacement::Load(options_.width, options_.height);
    if (options_.sizeGiven) {
        wantedPlacement_.width = options_.width;
        wantedPlacement_.height = options_.height;
        wantedPlacement_.sizeGiven = true;
    }
    // The frame a window manager adds is not known yet: fitted without it now, and again once
    // it is told (FitWindowToItsFrame).
    placement_ = FitToDisplays(wantedPlacement_, CurrentDisplays());
    settings.width = placement_.width;
    settings.height = placement_.height;
    settings.positioned = placement_.positioned;
    settings.x = placement_.x;
    settings.y = placement_.y;
    settings.fullscreen = placement_.fullscreen;
    settings.hidden = false;
    settings.resizable = true;
    settings.vsync = true;
}

// The filter waits for the frame drawn so far, which would hold the first picture back: it
// starts with the second frame.
void DesktopPlatform::SmoothEdgesWithoutMultisampling() {
    smoothEdgesFromSecondFrame_ = true;
}

void DesktopPlatform::Started() {
    if (rememberWindow_ && window_ && !placement_.fullscreen) {
        fitFramePending_ = true;
        fitFrameUntil_ = SDL_GetTicks64() + kFrameWaitMs;
    }
    if (window_) {
        QLOG_INFO(
            "video %s, %s on %s, %d samples per pixel%s", SDL_GetCurrentVideoDriver(),
            renderer_->name(), reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
            window_->samples(),
            renderer_->edgeSmoothing() || smoothEdgesFromSecondFrame_ ? ", edges smoothed" : "");
    }
    // Starting the pads takes about a millisecond that the first picture need not wait for;
    // pads already plugged in then arrive as events like any other.
    if (SDL_WasInit(SDL_INIT_VIDEO)) padsAfterFirstFrame_ = true;
}

void DesktopPlatform::ReportFailure(Failure what, const char* detail) {
    switch (what) {
        case Failure::Sdl:
            QLOG_ERROR("SDL could not start: %s", detail);
            break;
        case Failure::Window:
            QLOG_ERROR("no OpenGL ES 3.0 window: %s", detail);
            break;
        case Failure::Renderer:
            QLOG_ERROR("no OpenGL ES 3.0 rendering; cannot open the game window");
            break;
    }
}

void DesktopPlatform::FrameShown() {
    if (smoothEdgesFromSecondFrame_) {
        renderer_->SetEdgeSmoothing(true);
        smoothEdgesFromSecondFrame_ = false;
    }
    if (padsAfterFirstFrame_) {
        Gamepads::Init();
        padsAfterFirstFrame_ = false;
    }
}

void DesktopPlatform::EventsHandled() {
    if (fitFramePending_) FitWindowToItsFrame();
}

void DesktopPlatform::Stopping() {
    if (rememberWindow_ && window_ && window_->isOpen()) {
        NoteWindowPlacement();
        placement_.Save();
    }
    rememberWindow_ = false;
}

bool DesktopPlatform::SetFullscreen(bool wanted) {
    if (!rememberWindow_ || !window_ || !window_->isOpen() || window_->fullscreen() == wanted)
        return SdlPlatform::SetFullscreen(wanted);
    // Going fullscreen: the windowed placement as it is now is the one to come back to.
    NoteWindowPlacement();
    if (!window_->SetFullscreen(wanted)) return false;
    // Not every video driver gives the old size back by itself.
    if (!wanted) {
        SDL_SetWindowSize(window_->handle(), placement_.width, placement_.height);
        if (placement_.positioned)
            SDL_SetWindowPosition(window_->handle(), placement_.x, placement_.y);
    }
    placement_.fullscreen = wanted;
    placement_.Save();
    return true;
}

void DesktopPlatform::FitWindowToItsFrame() {
    if (!window_ || !window_->isOpen() || window_->fullscreen() ||
        (SDL_GetWindowFlags(window_->handle()) & SDL_WINDOW_MAXIMIZED)) {
        fitFramePending_ = false;
        return;
    }
    const Window::Borders b = window_->FrameBorders();
    if (b.top == 0 && b.left == 0 && b.bottom == 0 && b.right == 0) {
        // No window manager, or one that has not said yet.
        if (SDL_GetTicks64() >= fitFrameUntil_) fitFramePending_ = false;
        return;
    }
    fitFramePending_ = false;
    const WindowPlacement fitted = FitToDisplays(wantedPlacement_, CurrentDisplays(), b);
    int x = 0, y = 0, width = 0, height = 0;
    window_->Position(x, y);
    window_->WindowSize(width, height);
    // Once mapped, SDL places the window itself (inside the frame), not the frame.
    if (width != fitted.width || height != fitted.height)
        SDL_SetWindowSize(window_->handle(), fitted.width, fitted.height);
    if (x != fitted.x || y != fitted.y)
        SDL_SetWindowPosition(window_->handle(), fitted.x, fitted.y);
    window_->Position(x, y);
    window_->WindowSize(width, height);
    QLOG_INFO("window %d x %d at %d, %d in a frame of %d, %d, %d, %d (top, left, bottom, right)",
              width, height, x, y, b.top, b.left, b.bottom, b.right);
}

void DesktopPlatform::NoteWindowPlacement() {
    if (!window_ || !window_->isOpen() || window_->fullscreen()) return;
    // A maximised or minimised window keeps the size it had before.
    if (SDL_GetWindowFlags(window_->handle()) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED))
        return;
    window_->Position(placement_.x, placement_.y);
    window_->WindowSize(placement_.width, placement_.height);
    placement_.positioned = true;
}

}  // namespace engine
