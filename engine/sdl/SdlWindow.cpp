/*
 * Starts SDL video, opens one window with a renderer and releases both. The constructor's result
 * gates create(), which fits the wanted frame to the display, opens the window and then tries
 * renderers. If no renderer can be made the window is closed again, so a window and its renderer
 * exist together or not at all.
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
    if (!ready_) {
        ENG_LOGE(kTag, "cannot start the video system: %s", SDL_GetError());
        return;
    }
    // Text events only while an edit box has the focus.
    SDL_StopTextInput();
}

SdlWindow::~SdlWindow()
{
    // Reverse order of creation: the renderer draws into the window, and both need the video
    // subsystem.
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (ready_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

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
    // The cap of 1 means a frame is never enlarged. A 1000x2000 frame on a 1920x1064 area with
    // margin 64 has 1000 of height, so the scale is 0.5 and the result 500x1000.
    const float scale = std::min({1.0f, roomW / frame.width, roomH / frame.height});
    // Rounding down keeps the result inside the room; the floor of 1 keeps a very thin frame from
    // losing a side.
    return Size(std::max(1.0f, std::floor(frame.width * scale)),
                std::max(1.0f, std::floor(frame.height * scale)));
}

bool SdlWindow::create(const std::string& title, Size frame, bool resizable)
{
    if (!ready_) return false;
    // A later call succeeds without looking at its arguments; title and size stay as first given.
    if (window_) return true;
    SDL_Rect usable{0, 0, 0, 0};
    Size size = frame;
    // Only the first display is asked. If that fails, the frame opens at its full size.
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0)
        size = fitFrame(frame, Size(static_cast<float>(usable.w), static_cast<float>(usable.h)));
    // With high DPI allowed, the drawable area may have more pixels than the window has points, so
    // windowSize() is not the renderer's output size.
    Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI;
    if (resizable) flags |= SDL_WINDOW_RESIZABLE;
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               static_cast<int>(size.width), static_cast<int>(size.height), flags);
    if (!window_) {
        ENG_LOGE(kTag, "cannot open the window: %s", SDL_GetError());
        return false;
    }
    // SDL's best renderer (or the one SDL_RENDER_DRIVER names), else software.
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
        ENG_LOGE(kTag, "cannot draw into the window: %s", SDL_GetError());
        SDL_DestroyWindow(window_);
        // Clearing the pointer makes hasWindow() false and lets a later create() try again.
        window_ = nullptr;
        return false;
    }
    ENG_LOGI(kTag, "window %dx%d, renderer %s", static_cast<int>(size.width),
             static_cast<int>(size.height), rendererName().c_str());
    return true;
}

std::string SdlWindow::rendererName() const
{
    SDL_RendererInfo info;
    if (!renderer_ || SDL_GetRendererInfo(renderer_, &info) != 0 || !info.name) return {};
    return info.name;
}

Size SdlWindow::windowSize() const
{
    int w = 0, h = 0;
    if (window_) SDL_GetWindowSize(window_, &w, &h);
    return Size(static_cast<float>(w), static_cast<float>(h));
}

} // namespace eng
