// The SDL window with its OpenGL ES 3.0 context. Asks for a depth buffer, double buffering and,
// when it can have them, multisampled edges (it falls back to none). SDL's video subsystem must
// be initialised first; with SDL_VIDEODRIVER=offscreen this works without a display (EGL).
#pragma once

#include <string>

struct SDL_Window;

namespace engine {

class Window {
public:
    struct Settings {
        int width = 540;
        int height = 960;
        bool hidden = false;
        bool resizable = true;
        // 0 for none.
        int msaaSamples = 4;
        bool vsync = true;
        std::string title = "Quadrelle";
    };

    Window() = default;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    ~Window();

    // Opens the window and makes its context current; false (with a log line) when it cannot.
    bool Open(const Settings& settings);
    void Close();
    bool isOpen() const { return window_ != nullptr; }

    void Swap();
    // Shows a window opened hidden.
    void Show();
    // Size of the drawing surface in pixels, and of the window in SDL's window units (the two
    // differ on high-density displays).
    void DrawableSize(int& width, int& height) const;
    void WindowSize(int& width, int& height) const;
    int samples() const { return samples_; }
    SDL_Window* handle() const { return window_; }

private:
    bool TryOpen(const Settings& settings, int samples);

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    int samples_ = 0;
};

}  // namespace engine
