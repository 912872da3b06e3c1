/*
 * Opens one window with its renderer and remembers where it stood, so that full screen can be left
 * for the same place. The constructor only starts SDL's video and event systems; create() fits the
 * wanted size or a saved placement to the displays and makes the window. From then on
 * setFullscreen() and placement() share `windowed_`, the last known position and size outside full
 * screen.
 */
#include "engine/sdl/SdlWindow.h"

#include "engine/Log.h"

#include <algorithm>
#include <cmath>

namespace eng {
namespace {
constexpr const char* kTag = "SdlWindow";
} // namespace

SdlWindow::SdlWindow()
{
    ready_ = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
    // create() then refuses to run, and the destructor leaves the subsystems alone.
    if (!ready_) {
        ENG_LOGE(kTag, "cannot start the video system: %s", SDL_GetError());
        return;
    }
    // Text events only while an edit box has the focus.
    SDL_StopTextInput();
}

SdlWindow::~SdlWindow()
{
    // The reverse of the order of creation: the renderer draws into the window, and both need the
    // video system.
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (ready_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

// These are settings global to SDL, read when a GL context is made, so they have to be set before
// create().
void SdlWindow::setContextAttributes(int red, int green, int blue, int alpha, int depth,
                                     int stencil)
{
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, red);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, green);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, blue);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, alpha);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depth);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, stencil);
}

Size SdlWindow::fitFrame(Size frame, Size usable, float margin)
{
    if (frame.width <= 0 || frame.height <= 0) return frame;
    const float roomW = usable.width;
    const float roomH = usable.height - margin;
    if (roomW <= 0 || roomH <= 0) return frame; // nothing known about the display
    // The 1.0 means a frame is shrunk but never enlarged. 800 x 1280 in a usable 1920 x 1040 with
    // a margin of 40 has 1000 of height, scale 0.78125, and becomes 625 x 1000.
    const float scale = std::min({1.0f, roomW / frame.width, roomH / frame.height});
    return Size(std::max(1.0f, std::floor(frame.width * scale)),
                std::max(1.0f, std::floor(frame.height * scale)));
}

WindowPlacement SdlWindow::keptOnDisplays(WindowPlacement p, const std::vector<SDL_Rect>& usable)
{
    if (usable.empty()) return p;
    // The display showing most of the window's top edge (where it is
    // dragged from); none showing enough of it: the first display's centre.
    constexpr int kGrip = 48; // of the top edge that must show, in points
    const SDL_Rect* home = nullptr;
    int best = 0;
    for (const SDL_Rect& d : usable) {
        // For a display off to the side `right` is less than `left`; the negative width never
        // beats `best`.
        const int left = std::max(p.x, d.x), right = std::min(p.x + p.width, d.x + d.w);
        const bool topInside = p.y >= d.y && p.y < d.y + d.h;
        const int shown = topInside ? right - left : 0;
        if (shown > best) best = shown, home = &d;
    }
    // A window narrower than the grip needs its whole top edge showing. On a 1920 wide display,
    // one 800 wide at x = 1900 shows 20 points, counts as lost and moves to x = 560.
    const bool lost = home == nullptr || best < std::min(kGrip, p.width);
    if (lost) home = &usable.front();
    // The size is limited first because the centring below uses it. A window that is not lost
    // keeps its position, even if part of it hangs over the edge.
    p.width = std::clamp(p.width, 1, std::max(1, home->w));
    p.height = std::clamp(p.height, 1, std::max(1, home->h));
    if (lost) {
        p.x = home->x + (home->w - p.width) / 2;
        p.y = home->y + (home->h - p.height) / 2;
    }
    return p;
}

bool SdlWindow::create(const std::string& title, Size frame, bool resizable,
                       const WindowPlacement* placement)
{
    if (!ready_) return false;
    // A second call keeps the window that is already open and ignores its arguments.
    if (window_) return true;
    SDL_Rect usable{0, 0, 0, 0};
    Size size = frame;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0)
        size = fitFrame(frame, Size(static_cast<float>(usable.w), static_cast<float>(usable.h)));
    Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI;
    if (resizable) flags |= SDL_WINDOW_RESIZABLE;
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    // A saved placement overrides the fitted frame; one without a size is ignored altogether, its
    // full-screen flag included.
    if (placement && placement->width > 0 && placement->height > 0) {
        std::vector<SDL_Rect> displays;
        for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
            SDL_Rect d{0, 0, 0, 0};
            if (SDL_GetDisplayUsableBounds(i, &d) == 0 && d.w > 0 && d.h > 0) displays.push_back(d);
        }
        const WindowPlacement kept = keptOnDisplays(*placement, displays);
        x = kept.x, y = kept.y;
        size = Size(static_cast<float>(kept.width), static_cast<float>(kept.height));
        if (kept.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    window_ = SDL_CreateWindow(title.c_str(), x, y, static_cast<int>(size.width),
                               static_cast<int>(size.height), flags);
    if (!window_) {
        ENG_LOGE(kTag, "cannot open the window: %s", SDL_GetError());
        return false;
    }
    // SDL's best renderer (or the one SDL_RENDER_DRIVER names), else software.
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
        ENG_LOGE(kTag, "cannot draw into the window: %s", SDL_GetError());
        // Leaves no half-open state, so create() can be tried again.
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        return false;
    }
    windowed_ = WindowPlacement{x, y, static_cast<int>(size.width), static_cast<int>(size.height)};
    // Until now x and y may be SDL's "centred" markers, not coordinates. A window opened in full
    // screen keeps the saved values, the place to return to.
    if (!(flags & SDL_WINDOW_FULLSCREEN_DESKTOP))
        SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    ENG_LOGI(kTag, "window %dx%d at %d,%d%s, renderer %s", windowed_.width, windowed_.height,
             windowed_.x, windowed_.y, isFullscreen() ? ", full screen" : "",
             rendererName().c_str());
    return true;
}

bool SdlWindow::isFullscreen() const
{
    // SDL_WINDOW_FULLSCREEN_DESKTOP contains this bit, so one test covers both kinds of full
    // screen.
    return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

bool SdlWindow::setFullscreen(bool on)
{
    if (!window_) return false;
    if (on == isFullscreen()) return true;
    // Must be taken before the switch, while SDL still reports the window's own position and size.
    if (on) windowed_ = placement();
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        ENG_LOGW(kTag, "cannot %s full screen: %s", on ? "go" : "leave", SDL_GetError());
        return false;
    }
    if (!on) {
        SDL_SetWindowSize(window_, windowed_.width, windowed_.height);
        SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
    }
    return true;
}

WindowPlacement SdlWindow::placement() const
{
    if (!window_) return {};
    // Reports the windowed place together with the flag, so that a window reopened from it starts
    // in full screen and can still leave it.
    if (isFullscreen()) {
        WindowPlacement p = windowed_;
        p.fullscreen = true;
        return p;
    }
    WindowPlacement p;
    SDL_GetWindowPosition(window_, &p.x, &p.y);
    SDL_GetWindowSize(window_, &p.width, &p.height);
    return p;
}

std::string SdlWindow::rendererName() const
{
    SDL_RendererInfo info;
    if (!renderer_ || SDL_GetRendererInfo(renderer_, &info) != 0 || !info.name) return {};
    return info.name;
}

// In screen coordinates, not pixels: on a high-density display the renderer's output can be
// larger. Zero by zero without a window.
Size SdlWindow::windowSize() const
{
    int w = 0, h = 0;
    if (window_) SDL_GetWindowSize(window_, &w, &h);
    return Size(static_cast<float>(w), static_cast<float>(h));
}

} // namespace eng
