// The browser's frame loop: one engine frame per animation frame of the
// page (requestAnimationFrame), drawn into the canvas.
//
// Every frame fits the canvas's drawing buffer to its CSS size times the
// device's pixel ratio (the director's frame size is the CSS size, in
// which input arrives), runs Director::mainLoop for the time since the
// last frame (at most kMaxFrameTime) and draws the running scene. When the
// tab is hidden the background hook runs (by default it stops the
// director's frame loop) and touches held are cancelled; when it shows
// again the foreground hook runs and the first frame counts one interval,
// so the time away is no game time.
#pragma once

#include "engine/World.h"
#include "engine/web/WebInput.h"
#include "engine/web/WebRenderer.h"

#include <functional>

namespace eng {

class WebRunLoop {
public:
    static constexpr float kMaxFrameTime = 0.25f;

    // The canvas's WebGL context must be current.
    explicit WebRunLoop(World& world);
    ~WebRunLoop();
    WebRunLoop(const WebRunLoop&) = delete;
    WebRunLoop& operator=(const WebRunLoop&) = delete;

    void setBackgroundHooks(std::function<void()> background, std::function<void()> foreground);
    // Starts the animation frames; returns at once (the page drives them).
    void start();
    // One frame of `dt` seconds of game time.
    void frame(float dt);
    // Called with true when the page is hidden, false when it shows again.
    void setHidden(bool hidden);
    bool isHidden() const { return hidden_; }
    bool isReady() const { return renderer_.isReady(); }

    // The callback of one animation frame (public for the page's loop).
    bool animationFrame(double nowMs);

private:
    World& world_;
    WebRenderer renderer_;
    WebInput input_;
    std::function<void()> onBackground_, onForeground_;
    double lastMs_ = -1;
    bool hidden_ = false;
    bool resumed_ = false;
    int bufferW_ = 0, bufferH_ = 0;
};

} // namespace eng
