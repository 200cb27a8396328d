#include "engine/app/WebPlatform.h"

#if defined(__EMSCRIPTEN__)
#include <SDL.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/app/CommandLine.h"
#include "engine/core/Log.h"
#include "engine/platform/GLApi.h"
#include "engine/render/RenderQuality.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace {

constexpr const char* kCanvas = "#canvas";

// The canvas's size on the page in CSS pixels, at least 1 x 1.
void CanvasCssSize(int& width, int& height) {
    double w = 0.0, h = 0.0;
    emscripten_get_element_css_size(kCanvas, &w, &h);
    width = std::max(1, static_cast<int>(std::lround(w)));
    height = std::max(1, static_cast<int>(std::lround(h)));
}

// clang-format off
// The driver under the browser's WebGL 2 (WebGL itself names only the browser), or an empty
// text when the browser keeps it to itself; null without WebGL 2. The caller frees the text.
EM_JS(char*, WebGLDriverName, (), {
    var gl = document.createElement("canvas").getContext("webgl2");
    if (!gl) return 0;
    var info = gl.getExtension("WEBGL_debug_renderer_info");
    var name = info ? gl.getParameter(info.UNMASKED_RENDERER_WEBGL) : "";
    var lose = gl.getExtension("WEBGL_lose_context");
    if (lose) lose.loseContext();
    var size = lengthBytesUTF8(name) + 1;
    var text = _malloc(size);
    stringToUTF8(name, text, size);
    return text;
});
// clang-format on

}  // namespace

std::optional<bool> WebPlatform::SoftwareDriver() const {
    char* name = WebGLDriverName();
    if (!name) return std::nullopt;
    QLOG_INFO("WebGL driver: %s", name[0] ? name : "not told by the browser");
    const bool software = RenderQuality::IsSoftware(name);
    std::free(name);
    return software;
}

// SDL's own choices serve: keys from the whole page, pointer and touch from the canvas.
void WebPlatform::PrepareSdl() {}

void WebPlatform::ConfigureWindow(Window::Settings& settings) {
    CanvasCssSize(settings.width, settings.height);
    settings.hidden = false;
    settings.resizable = true;
    // The browser paces the frames (its animation callback): there is no swap to wait for.
    settings.vsync = false;
}

// The filter waits for the frame drawn so far, which would hold the first picture back: it
// starts with the second frame, as in a desktop window.
void WebPlatform::SmoothEdgesWithoutMultisampling() {
    smoothEdgesFromSecondFrame_ = true;
}

void WebPlatform::Started() {
    if (window_) {
        int w = 0, h = 0;
        window_->DrawableSize(w, h);
        QLOG_INFO(
            "page canvas %d x %d pixels, %s on %s, %d samples per pixel%s", w, h, renderer_->name(),
            reinterpret_cast<const char*>(glGetString(GL_RENDERER)), window_->samples(),
            renderer_->edgeSmoothing() || smoothEdgesFromSecondFrame_ ? ", edges smoothed" : "");
    }
}

void WebPlatform::ReportFailure(Failure what, const char* detail) {
    switch (what) {
        case Failure::Sdl:
            QLOG_ERROR("SDL could not start in the page: %s", detail);
            break;
        case Failure::Window:
            QLOG_ERROR("no WebGL 2 context on the page's canvas: %s", detail);
            break;
        case Failure::Renderer:
            QLOG_ERROR("no WebGL 2 rendering; the game cannot draw in this page");
            break;
    }
}

bool WebPlatform::PollEvents() {
    // The page's own focus changes while it loads (lost, then gained) are not the player's.
    if (!firstFrameShown_) SDL_FlushEvent(SDL_WINDOWEVENT);
    return SdlPlatform::PollEvents();
}

// The page may change the canvas's size at any time (a turned phone, a resized browser): the
// window follows, so that the picture keeps to the canvas pixel for pixel.
void WebPlatform::EventsHandled() {
    if (!window_ || !window_->isOpen()) return;
    int cssW = 0, cssH = 0, w = 0, h = 0;
    CanvasCssSize(cssW, cssH);
    window_->WindowSize(w, h);
    if (w != cssW || h != cssH) SDL_SetWindowSize(window_->handle(), cssW, cssH);
}

void WebPlatform::FrameShown() {
    firstFrameShown_ = true;
    if (smoothEdgesFromSecondFrame_) {
        renderer_->SetEdgeSmoothing(true);
        smoothEdgesFromSecondFrame_ = false;
    }
}

}  // namespace engine

#endif
