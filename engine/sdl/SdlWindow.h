// The desktop window and its SDL renderer.
//
// Constructing starts SDL's video part (the driver SDL_VIDEODRIVER names:
// x11 or wayland on a desktop, offscreen or dummy without a display);
// create() opens the window. A frame too tall or wide for the display's
// usable area opens scaled down to fit, shape kept; the window can then
// be resized freely (the drawing keeps its shape, with bars, at whatever
// size it has).
#pragma once

#include "engine/Types.h"
#include "engine/WindowPlacement.h"

#include <SDL.h>

#include <string>
#include <vector>

namespace eng {

class SdlWindow {
public:
    // Room kept for the window's title bar and borders when fitting.
    static constexpr float kDecorationMargin = 64;

    SdlWindow();
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // SDL's video part started.
    bool isReady() const { return ready_; }
    // Bits per channel, depth and stencil asked of an OpenGL context; takes
    // effect for windows created afterwards.
    void setContextAttributes(int red, int green, int blue, int alpha, int depth, int stencil);
    // Opens the window (once) with its renderer; false on failure (logged).
    // With `placement` (the one the player left), it opens there instead,
    // kept on a display: a place no display shows any more is given up for
    // the centre, a size larger than the display's usable area shrinks to it.
    bool create(const std::string& title, Size frame, bool resizable = true,
                const WindowPlacement* placement = nullptr);
    bool hasWindow() const { return window_ != nullptr; }

    // Full screen at the display's own resolution, the drawing letterboxed
    // as in a window of that shape; off again, the window comes back where
    // and as big as it was.
    bool setFullscreen(bool on);
    bool isFullscreen() const;
    // The window's placement now (when full screen: the window's place and
    // size from before, and fullscreen set).
    WindowPlacement placement() const;
    // A placement kept on the displays there are (see create()).
    static WindowPlacement keptOnDisplays(WindowPlacement p, const std::vector<SDL_Rect>& usable);

    SDL_Window* window() const { return window_; }
    SDL_Renderer* renderer() const { return renderer_; }
    // The renderer's name ("software", "opengl", ...), "" without one.
    std::string rendererName() const;
    // Size in window points (mouse positions use these).
    Size windowSize() const;

    // The size a frame opens at on a display whose usable area is `usable`:
    // the frame itself when it fits, else the largest same-shaped size that
    // does (`margin` kept free vertically for the decorations).
    static Size fitFrame(Size frame, Size usable, float margin = kDecorationMargin);

private:
    bool ready_ = false;
    WindowPlacement windowed_; // the place and size to come back to from full screen
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
};

} // namespace eng
