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

#include <SDL.h>

#include <string>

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
    bool create(const std::string& title, Size frame, bool resizable = true);
    bool hasWindow() const { return window_ != nullptr; }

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
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
};

} // namespace eng
