// A hidden offscreen window with a GL ES 3.0 context and the GL backend, for benchmarks that
// draw. renderer stays empty when the machine has no such context.
#pragma once

#include <SDL.h>

#include <cstdlib>
#include <memory>

#include "engine/core/World.h"
#include "engine/platform/Window.h"
#include "engine/render/Renderer.h"

namespace bench {

struct Offscreen {
    engine::Window window;
    std::unique_ptr<engine::Renderer> renderer;

    Offscreen(int w, int h, int samples) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
        engine::Window::Settings settings;
        settings.width = w;
        settings.height = h;
        settings.hidden = true;
        settings.vsync = false;
        settings.msaaSamples = samples;
        if (window.Open(settings)) renderer = engine::CreateGLRenderer();
    }
    ~Offscreen() {
        engine::World::Get().Shutdown();
        renderer.reset();
        window.Close();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    Offscreen(const Offscreen&) = delete;
    Offscreen& operator=(const Offscreen&) = delete;
};

}  // namespace bench
