// The SDL window with its OpenGL ES 3.0 context. Asks for a depth buffer, double buffering and,
// when it can have them, multisampled edges (it falls back to none). SDL's video subsystem must
// be initialised first; with SDL_VIDEODRIVER=offscreen this works without a display (EGL).
#pragma once

#include <string>
#include <vector>

struct SDL_Window;

namespace engine {

class Window {
public:
    struct Settings {
        int width = 540;
        int height = 960;
        // Screen position of the window's top-left corner; centred when not given.
        bool positioned = false;
        int x = 0;
        int y = 0;
        // Borderless, covering the whole display.
        bool fullscreen = false;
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
    void Position(int& x, int& y) const;
    // The window manager's frame around the window, in window units; all 0 when there is none
    // or it is not known yet (it is told some time after the window is shown).
    struct Borders {
        int top = 0;
        int left = 0;
        int bottom = 0;
        int right = 0;
    };
    Borders FrameBorders() const;
    // Borderless fullscreen on the window's display, or back to the window it was.
    bool SetFullscreen(bool fullscreen);
    bool fullscreen() const;
    int samples() const { return samples_; }
    SDL_Window* handle() const { return window_; }

private:
    // desktop: a desktop GL 3.3 core context instead of OpenGL ES 3.0.
    bool TryOpen(const Settings& settings, int samples, bool desktop);

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    int samples_ = 0;
};

// Where the window was and how big, kept in the preferences between runs ("windowX",
// "windowY", "windowWidth", "windowHeight", "windowFullscreen"). The size and position are the
// windowed ones, also while the window is fullscreen.
struct WindowPlacement {
    static constexpr int kMinSize = 160;
    static constexpr int kMaxSize = 16384;

    bool positioned = false;
    int x = 0;
    int y = 0;
    int width = 540;
    int height = 960;
    // Set when the size was read from the preferences (not the defaults).
    bool sized = false;
    // Set when the size was asked for on the command line: it is kept as it is. Not saved.
    bool sizeGiven = false;
    bool fullscreen = false;

    // The remembered placement; values that are missing or out of range give the defaults.
    static WindowPlacement Load(int defaultWidth, int defaultHeight);
    // Writes the keys and saves the preferences.
    void Save() const;
};

// A display's usable area in screen coordinates.
struct DisplayArea {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Brings a placement inside the usable area of one display, frame and all. The window's display
// is the one its frame overlaps most, else the nearest (a monitor since unplugged), else the
// first, where a window without a position goes. A size neither remembered nor given (the first
// window) is the default shrunk, keeping its shape, to fit within kFirstWindowShare of that area,
// and the window is centred there. A remembered size is cut down to the area. The window is then
// moved the least that puts its frame inside the area (its top-left corner when it is larger).
// With no display known the placement is left as it is.
inline constexpr double kFirstWindowShare = 0.9;
WindowPlacement FitToDisplays(WindowPlacement placement, const std::vector<DisplayArea>& displays,
                              const Window::Borders& borders = {});
// The displays SDL knows now.
std::vector<DisplayArea> CurrentDisplays();

}  // namespace engine
