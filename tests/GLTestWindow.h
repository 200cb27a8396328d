// A hidden window with the GL backend on it, opened once for a suite of GL tests. Where no GL
// context can be had the pointers stay null and the reason is kept for the tests' skip line.
#pragma once

#include <SDL.h>

#include <cstdlib>
#include <string>

#include "engine/core/World.h"
#include "engine/platform/Window.h"
#include "engine/render/Renderer.h"

namespace testing_support {

struct GLTestWindow {
    engine::Window* window = nullptr;
    engine::Renderer* renderer = nullptr;
    std::string skipReason;

    void Open(int width, int height, int msaaSamples) {
        // Windows has no offscreen driver without EGL: a hidden window serves there.
#if !defined(_WIN32)
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
#endif
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            skipReason = std::string("no SDL video: ") + SDL_GetError();
            return;
        }
        window = new engine::Window();
        engine::Window::Settings settings;
        settings.width = width;
        settings.height = height;
        settings.hidden = true;
        settings.vsync = false;
        settings.msaaSamples = msaaSamples;
        if (!window->Open(settings)) {
            skipReason = std::string("no GL ES 3.0 context: ") + SDL_GetError();
            return;
        }
        renderer = engine::CreateGLRenderer().release();
        if (!renderer) skipReason = "the GL backend did not start";
    }
    // The world goes first: its meshes and textures belong to the renderer's context.
    void Close() {
        engine::World::Get().Shutdown();
        delete renderer;
        delete window;
        renderer = nullptr;
        window = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
};

}  // namespace testing_support
