// Keeps a GL renderer's drawing from running ahead of its driver.
//
// In a window the buffer swap waits for the display, which holds back the
// frames queued in the driver. The offscreen video driver (CI, screenshots)
// swaps nothing and returns at once, and a driver that renders on threads
// of its own then queues every frame's work, with the pictures it draws,
// without bound: the program grows by tens of megabytes a second of game
// time. There each presented frame is waited for before the next is drawn,
// as a swap would; elsewhere this does nothing.
#pragma once

#include <SDL.h>

namespace eng {

class FramesInFlight {
public:
    // Decides from the renderer and the video driver whether to wait.
    explicit FramesInFlight(SDL_Renderer* renderer);
    // Call right after every SDL_RenderPresent.
    void framePresented() const;
    bool waits() const { return finish_ != nullptr; }

private:
    using FinishFunction = void (*)();
    FinishFunction finish_ = nullptr; // glFinish of the renderer's context, when it waits
};

} // namespace eng
