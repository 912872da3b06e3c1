// The desktop frame loop: events, one engine frame, drawing, presenting.
//
// Every frame handles the waiting SDL events (input, window size, close,
// minimise and restore), runs Director::mainLoop for the frame's time,
// draws the running scene and the edit caret, and presents. Minimising the
// window (or a phone's app going to the background) calls the background
// hook, which stops the director's frame loop; restoring calls the
// foreground hook. While stopped the loop sleeps on the event queue and
// draws nothing.
//
// F11 and Alt+Enter switch the window to full screen and back (the
// drawing keeps its shape, with bars); the game never sees those keys.
// Game controllers arrive as keys (engine/sdl/SdlController.h).
//
// run() paces frames to the director's animation interval in real time;
// runFixed() steps a number of fixed frames as fast as it can (screenshots,
// tests), so that what it shows does not depend on the machine's speed.
#pragma once

#include "engine/World.h"
#include "engine/sdl/FramesInFlight.h"
#include "engine/sdl/SdlController.h"
#include "engine/sdl/SdlInput.h"
#include "engine/sdl/SdlRenderer.h"
#include "engine/sdl/SdlWindow.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace eng {

// Per-frame CPU times, in milliseconds.
struct FrameStats {
    size_t frames = 0;
    double median = 0, p99 = 0, max = 0;
};
// Nearest-rank statistics of `ms` (all zero when empty).
FrameStats frameStats(std::vector<double> ms);

class SdlRunLoop {
public:
    // Frames longer than this (a stalled window, a debugger) count as this
    // much game time, so nothing jumps far ahead after a pause.
    static constexpr float kMaxFrameTime = 0.25f;

    // The window must be open; both outlive the loop.
    SdlRunLoop(SdlWindow& window, World& world);
    ~SdlRunLoop();
    SdlRunLoop(const SdlRunLoop&) = delete;
    SdlRunLoop& operator=(const SdlRunLoop&) = delete;

    // What minimising and restoring call; by default they stop and restart
    // the director's frame loop.
    void setBackgroundHooks(std::function<void()> background, std::function<void()> foreground);

    // One frame of `dt` seconds of game time.
    void frame(float dt);
    // Real-time frames until the window closes or the director ends.
    void run();
    // `count` frames of the director's interval each, without waiting;
    // stops early when the window closes or the director ends.
    void runFixed(unsigned count);
    // Handles one SDL event (frame() calls it for every waiting event).
    void handleEvent(const SDL_Event& event);

    // The running scene drawn into a picture of the design size (800 x 1280
    // for the game), whatever the window's size; nullptr when it cannot be
    // read back.
    SurfacePtr renderDesignImage();
    // renderDesignImage() written as a PNG; false (logged) on failure.
    bool saveScreenshot(const std::string& file);

    bool quitRequested() const { return quit_; }
    bool isInBackground() const { return background_; }
    // CPU time of every frame drawn so far, in milliseconds.
    const std::vector<double>& frameTimes() const { return frameTimes_; }
    SdlRenderer& renderer() { return renderer_; }
    SdlInput& input() { return input_; }
    SdlController& controllers() { return controller_; }
    // Full screen on or off (what F11 and Alt+Enter do).
    void toggleFullscreen();

private:
    // F11 and Alt+Enter, pressed and let go; true when the event was one.
    bool handleWindowKey(const SDL_KeyboardEvent& key);
    void enterBackground();
    void enterForeground();
    void updateFrameSize();
    void drawFrame();
    // Draws the frame into the window and shows it.
    void presentFrame();
    // A software renderer whose window is not at the design size.
    bool drawsThroughDesignTarget() const;
    // Where the design area shows in the window's output, bars left out.
    SDL_Rect designArea() const;
    // A software renderer drawing into the window itself.
    bool rendersInSoftware() const;

    SdlWindow& window_;
    World& world_;
    SdlRenderer renderer_;
    SdlInput input_;
    SdlController controller_;
    std::set<SDL_Keycode> windowKeys_;    // window keys held: their releases go nowhere
    SDL_Texture* designTarget_ = nullptr; // the frame at design size, for a software renderer
    FramesInFlight framesInFlight_;
    std::function<void()> onBackground_, onForeground_;
    std::vector<double> frameTimes_;
    bool background_ = false;
    bool quit_ = false;
    bool resumed_ = false; // came back from the background since the last real-time frame
};

} // namespace eng
