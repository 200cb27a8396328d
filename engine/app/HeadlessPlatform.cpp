#include "engine/app/HeadlessPlatform.h"

#include <SDL.h>

#include "engine/app/CommandLine.h"
#include "engine/core/Log.h"
#include "engine/platform/Gamepad.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace {

// The one line a headless run that cannot draw leaves before it exits with code 1: drawing
// nothing instead would write blank screenshots as if all went well.
void LogNoHeadlessRendering(const char* reason) {
    QLOG_ERROR(
        "headless run cannot render: %s. It needs EGL with OpenGL ES 3.0 (on Debian "
        "libegl1 and libegl-mesa0); --null-renderer runs without drawing",
        reason);
}

}  // namespace

void HeadlessPlatform::PrepareSdl() {
#if !defined(_WIN32)
    // Windows has no EGL: there a hidden window serves (ConfigureWindow).
    if (!options_.nullRenderer) SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1);
#endif
}

void HeadlessPlatform::ConfigureWindow(Window::Settings& settings) {
    settings.hidden = true;
    settings.resizable = false;
    settings.vsync = false;
}

// A run that writes no --screenshot shows its pictures to no one.
bool HeadlessPlatform::PictureUnseen() const {
    return options_.screenshot.empty();
}

void HeadlessPlatform::SmoothEdgesWithoutMultisampling() {
    renderer_->SetEdgeSmoothing(true);
}

void HeadlessPlatform::Started() {
    if (SDL_WasInit(SDL_INIT_VIDEO)) Gamepads::Init();
}

void HeadlessPlatform::ReportFailure(Failure what, const char* detail) {
    switch (what) {
        case Failure::Sdl:
            if (options_.nullRenderer)
                QLOG_ERROR("SDL could not start: %s", detail);
            else
                LogNoHeadlessRendering(detail);
            break;
        case Failure::Window:
            LogNoHeadlessRendering(detail);
            break;
        case Failure::Renderer:
            LogNoHeadlessRendering("the OpenGL ES 3.0 set-up failed");
            break;
    }
}

}  // namespace engine
