#include "engine/platform/Window.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/core/Log.h"
#include "engine/platform/GLApi.h"
#include "engine/platform/Preferences.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUADRELLE_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define QUADRELLE_ASAN 1
#endif

#ifdef QUADRELLE_ASAN
#include <dlfcn.h>
#include <link.h>

#include <cstring>
#endif

namespace engine {

namespace {

// Mesa's drivers keep a few allocations in their own globals and are unloaded when the display
// closes; the leak checker then counts those as leaks of the program. Sanitizer builds keep the
// drivers loaded to the end so that only real leaks are reported.
void KeepGraphicsDriversLoaded() {
#ifdef QUADRELLE_ASAN
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void*) {
            const char* name = info->dlpi_name;
            if (name && (std::strstr(name, "/dri/") || std::strstr(name, "gallium") ||
                         std::strstr(name, "libLLVM")))
                dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
#endif
}

}  // namespace

Window::~Window() {
    Close();
}

bool Window::TryOpen(const Settings& settings, int samples, bool desktop) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        desktop ? SDL_GL_CONTEXT_PROFILE_CORE : SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, desktop ? 3 : 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    // RGBA8 like our own render buffers, so a multisampled frame can be resolved for reading.
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= settings.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    if (settings.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    const int x = settings.positioned ? settings.x : static_cast<int>(SDL_WINDOWPOS_CENTERED);
    const int y = settings.positioned ? settings.y : static_cast<int>(SDL_WINDOWPOS_CENTERED);
    window_ =
        SDL_CreateWindow(settings.title.c_str(), x, y, settings.width, settings.height, flags);
    if (!window_) return false;
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        return false;
    }
    SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
    std::string missing;
    if (!LoadGLFunctions(&missing)) {
        SDL_SetError("the GL context has no %s", missing.c_str());
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
        SDL_DestroyWindow(window_);
        context_ = nullptr;
        window_ = nullptr;
        return false;
    }
    samples_ = samples;
    return true;
}

bool Window::Open(const Settings& settings) {
    Close();
    auto open = [&](bool desktop) {
        return (settings.msaaSamples > 0 && TryOpen(settings, settings.msaaSamples, desktop)) ||
               TryOpen(settings, 0, desktop);
    };
    bool opened = open(false);
#if defined(_WIN32)
    // Windows drivers seldom offer an ES context; desktop GL 3.3 core runs the same renderer.
    if (!opened) {
        QLOG_INFO("no OpenGL ES 3.0 context (%s); trying OpenGL 3.3 core", SDL_GetError());
        opened = open(true);
    }
#endif
    if (!opened) {
        // The caller tells why in its own words; SDL_GetError() keeps the reason.
        return false;
    }
    if (settings.vsync && SDL_GL_SetSwapInterval(1) != 0) SDL_GL_SetSwapInterval(0);
    return true;
}

void Window::Close() {
    if (window_) KeepGraphicsDriversLoaded();
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(window_);
    context_ = nullptr;
    window_ = nullptr;
}

void Window::Swap() {
    if (window_) SDL_GL_SwapWindow(window_);
}

void Window::Show() {
    if (window_) SDL_ShowWindow(window_);
}

void Window::DrawableSize(int& width, int& height) const {
    width = height = 0;
    if (window_) SDL_GL_GetDrawableSize(window_, &width, &height);
}

void Window::WindowSize(int& width, int& height) const {
    width = height = 0;
    if (window_) SDL_GetWindowSize(window_, &width, &height);
}

void Window::Position(int& x, int& y) const {
    x = y = 0;
    if (window_) SDL_GetWindowPosition(window_, &x, &y);
}

Window::Borders Window::FrameBorders() const {
    Borders b;
    if (window_ && SDL_GetWindowBordersSize(window_, &b.top, &b.left, &b.bottom, &b.right) != 0)
        b = {};
    return b;
}

bool Window::SetFullscreen(bool fullscreen) {
    if (!window_) return false;
    if (SDL_SetWindowFullscreen(window_, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        QLOG_WARN("cannot %s fullscreen: %s", fullscreen ? "go" : "leave", SDL_GetError());
        return false;
    }
    return true;
}

bool Window::fullscreen() const {
    return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

namespace {
constexpr const char* kKeyX = "windowX";
constexpr const char* kKeyY = "windowY";
constexpr const char* kKeyWidth = "windowWidth";
constexpr const char* kKeyHeight = "windowHeight";
constexpr const char* kKeyFullscreen = "windowFullscreen";

bool SizeInRange(int size) {
    return size >= WindowPlacement::kMinSize && size <= WindowPlacement::kMaxSize;
}
}  // namespace

WindowPlacement WindowPlacement::Load(int defaultWidth, int defaultHeight) {
    WindowPlacement p;
    p.width = defaultWidth;
    p.height = defaultHeight;
    const int w = Preferences::GetInt(kKeyWidth, 0);
    const int h = Preferences::GetInt(kKeyHeight, 0);
    if (SizeInRange(w) && SizeInRange(h)) {
        p.width = w;
        p.height = h;
        p.sized = true;
    }
    if (Preferences::HasKey(kKeyX) && Preferences::HasKey(kKeyY)) {
        p.x = Preferences::GetInt(kKeyX);
        p.y = Preferences::GetInt(kKeyY);
        // Far beyond any desktop is a damaged value, not a position.
        p.positioned = std::abs(p.x) <= kMaxSize * 4 && std::abs(p.y) <= kMaxSize * 4;
    }
    p.fullscreen = Preferences::GetInt(kKeyFullscreen, 0) == 1;
    return p;
}

void WindowPlacement::Save() const {
    Preferences::SetInt(kKeyWidth, width);
    Preferences::SetInt(kKeyHeight, height);
    if (positioned) {
        Preferences::SetInt(kKeyX, x);
        Preferences::SetInt(kKeyY, y);
    }
    Preferences::SetInt(kKeyFullscreen, fullscreen ? 1 : 0);
    Preferences::Save();
}

namespace {
struct Rect {
    int x, y, width, height;
};

long long OverlapArea(const Rect& a, const DisplayArea& d) {
    const long long w = std::min(a.x + a.width, d.x + d.width) - std::max(a.x, d.x);
    const long long h = std::min(a.y + a.height, d.y + d.height) - std::max(a.y, d.y);
    return w > 0 && h > 0 ? w * h : 0;
}

// Squared distance between the nearest points of a rectangle and a display.
long long GapSquared(const Rect& a, const DisplayArea& d) {
    const auto gap = [](long long lo, long long hi, long long dLo, long long dHi) {
        return std::max({0LL, dLo - hi, lo - dHi});
    };
    const long long dx = gap(a.x, a.x + a.width, d.x, d.x + d.width);
    const long long dy = gap(a.y, a.y + a.height, d.y, d.y + d.height);
    return dx * dx + dy * dy;
}

// The start of a span of the given length inside [lo, lo + room), moved the least from start;
// a span longer than the room starts at lo, so its top (the title bar) or left stays in reach.
int Clamp(int start, int length, int lo, int room) {
    if (length >= room) return lo;
    return std::clamp(start, lo, lo + room - length);
}
}  // namespace

WindowPlacement FitToDisplays(WindowPlacement placement, const std::vector<DisplayArea>& displays,
                              const Window::Borders& borders) {
    if (displays.empty()) return placement;
    const int frameX = borders.left + borders.right;
    const int frameY = borders.top + borders.bottom;
    const DisplayArea* home = &displays.front();
    if (placement.positioned) {
        const Rect frame{placement.x - borders.left, placement.y - borders.top,
                         placement.width + frameX, placement.height + frameY};
        long long bestOverlap = 0, bestGap = -1;
        for (const DisplayArea& d : displays) {
            const long long overlap = OverlapArea(frame, d);
            const long long gap = GapSquared(frame, d);
            if (overlap > bestOverlap ||
                (bestOverlap == 0 && overlap == 0 && (bestGap < 0 || gap < bestGap))) {
                home = &d;
                bestOverlap = overlap;
                bestGap = gap;
            }
        }
    }
    if (home->width <= 0 || home->height <= 0) return placement;
    const int roomW = std::max(home->width - frameX, WindowPlacement::kMinSize);
    const int roomH = std::max(home->height - frameY, WindowPlacement::kMinSize);
    if (placement.sized && !placement.sizeGiven) {
        // A size saved on a larger display (or damaged) would open a window, and its drawing
        // surface, far larger than anything shown: gigabytes and minutes at every start.
        placement.width = std::min(placement.width, roomW);
        placement.height = std::min(placement.height, roomH);
    } else if (!placement.sizeGiven && placement.width > 0 && placement.height > 0) {
        // The first window: the default where it fits, else as large as fits in the share of
        // the area (and with its frame in the area), the same shape (a tall window on a short
        // laptop screen).
        const double fitW = std::min(kFirstWindowShare * home->width, 1.0 * roomW);
        const double fitH = std::min(kFirstWindowShare * home->height, 1.0 * roomH);
        const double scale = std::min(fitW / placement.width, fitH / placement.height);
        if (scale < 1.0) {
            placement.width =
                std::max(static_cast<int>(placement.width * scale), WindowPlacement::kMinSize);
            placement.height =
                std::max(static_cast<int>(placement.height * scale), WindowPlacement::kMinSize);
        }
    }
    const int outerW = placement.width + frameX;
    const int outerH = placement.height + frameY;
    int left = placement.x - borders.left;
    int top = placement.y - borders.top;
    if (!placement.positioned) {
        left = home->x + (home->width - outerW) / 2;
        top = home->y + (home->height - outerH) / 2;
    }
    placement.x = Clamp(left, outerW, home->x, home->width) + borders.left;
    placement.y = Clamp(top, outerH, home->y, home->height) + borders.top;
    placement.positioned = true;
    return placement;
}

std::vector<DisplayArea> CurrentDisplays() {
    std::vector<DisplayArea> displays;
    const int n = SDL_GetNumVideoDisplays();
    for (int i = 0; i < n; ++i) {
        SDL_Rect r;
        if (SDL_GetDisplayUsableBounds(i, &r) == 0 || SDL_GetDisplayBounds(i, &r) == 0)
            displays.push_back({r.x, r.y, r.w, r.h});
    }
    return displays;
}

}  // namespace engine
