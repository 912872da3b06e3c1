/*
 * Runs the game from the browser's animation frames. Each callback works out the time step, and
 * unless the page is hidden or the animation is stopped, frame() fits the canvas to its CSS size,
 * advances the director and draws the scene. The visibility callback feeds setHidden(), which
 * switches input and the background hooks and marks the return so that the next step is an
 * ordinary one. Nothing runs until start() is called.
 */
#include "engine/web/WebRunLoop.h"

#include "engine/Director.h"
#include "engine/sdl/EditCaret.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace eng {
namespace {

constexpr const char* kCanvas = "#canvas";

// Each frame's time in milliseconds (the game's work and its drawing calls),
// and when the first was drawn, for the page's budget measurements.
// clang-format off
EM_JS(void, orblix_record_frame, (double ms), {
    if (!Module.orblixFrameTimes) {
        Module.orblixFrameTimes = [];
        Module.orblixFirstFrameAt = performance.now(); // since the navigation began
    }
    Module.orblixFrameTimes.push(ms);
    if (Module.orblixFrameTimes.length > 100000) Module.orblixFrameTimes.splice(0, 50000);
});
// clang-format on

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* self)
{
    static_cast<WebRunLoop*>(self)->setHidden(e->hidden != 0);
    return EM_FALSE;
}

// Returning EM_FALSE ends the browser's callback loop, which happens once the director has ended.
EM_BOOL onAnimationFrame(double nowMs, void* self)
{
    return static_cast<WebRunLoop*>(self)->animationFrame(nowMs) ? EM_TRUE : EM_FALSE;
}

} // namespace

WebRunLoop::WebRunLoop(World& world)
    : world_(world), renderer_(world.director().getWinSize()),
      input_(world.director(), world.events())
{
    onBackground_ = [this] { world_.director().stopAnimation(); };
    onForeground_ = [this] { world_.director().startAnimation(); };
    emscripten_set_visibilitychange_callback(this, EM_FALSE, onVisibility);
}

WebRunLoop::~WebRunLoop()
{
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, nullptr);
}

// These replace the default hooks, so stopping and starting the director's animation is then up to
// them. Either may be empty.
void WebRunLoop::setBackgroundHooks(std::function<void()> background,
                                    std::function<void()> foreground)
{
    onBackground_ = std::move(background);
    onForeground_ = std::move(foreground);
}

void WebRunLoop::start()
{
    // The callback reports only changes, so a page that was opened in the background has to be
    // asked for its state once.
    EmscriptenVisibilityChangeEvent state{};
    if (emscripten_get_visibility_status(&state) == EMSCRIPTEN_RESULT_SUCCESS && state.hidden)
        setHidden(true);
    emscripten_request_animation_frame_loop(onAnimationFrame, this);
}

void WebRunLoop::setHidden(bool hidden)
{
    // Repeated reports of the same state are dropped, so the hooks run once per change.
    if (hidden == hidden_) return;
    hidden_ = hidden;
    input_.setActive(!hidden);
    if (hidden) {
        // Fingers and buttons held now will not be seen to lift.
        input_.cancelTouches();
        if (onBackground_) onBackground_();
    } else {
        resumed_ = true;
        if (onForeground_) onForeground_();
    }
}

bool WebRunLoop::animationFrame(double nowMs)
{
    Director& director = world_.director();
    if (director.hasEnded()) return false;
    // The first callback has no predecessor and steps by 0; after that, callbacks 16 ms apart give
    // 0.016.
    float dt = lastMs_ < 0 ? 0.0f : static_cast<float>((nowMs - lastMs_) / 1000.0);
    // Updated even when the frame is then skipped, so a stopped animation does not build up one
    // long step.
    lastMs_ = nowMs;
    // The time spent hidden is no game time.
    if (std::exchange(resumed_, false)) dt = static_cast<float>(director.getAnimationInterval());
    if (hidden_ || director.isAnimationStopped()) return true;
    // A long stall is cut to kMaxFrameTime, and a clock that steps back gives 0.
    frame(std::clamp(dt, 0.0f, kMaxFrameTime));
    return true;
}

void WebRunLoop::frame(float dt)
{
    const double start = emscripten_get_now();
    Director& director = world_.director();
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
    // A canvas without a size keeps the previous frame size and buffer.
    if (cssW > 0 && cssH > 0) {
        director.setFrameSize(Size(static_cast<float>(cssW), static_cast<float>(cssH)));
        const double ratio = emscripten_get_device_pixel_ratio();
        const int w = static_cast<int>(std::lround(cssW * ratio));
        const int h = static_cast<int>(std::lround(cssH * ratio));
        // Setting a canvas's size clears it and renews its buffer, so it is done only on a change.
        // A 400 x 640 canvas at ratio 2 gets an 800 x 1280 buffer.
        if (w != bufferW_ || h != bufferH_) {
            emscripten_set_canvas_element_size(kCanvas, w, h);
            bufferW_ = w, bufferH_ = h;
        }
    }
    director.mainLoop(dt);
    // The game may end inside mainLoop(); nothing is drawn then, and the next callback ends the
    // loop.
    if (director.hasEnded()) return;
    // Read after mainLoop(), so a design size changed during this step already applies to its
    // picture.
    renderer_.setDesignSize(director.getWinSize());
    renderer_.beginFrame(bufferW_, bufferH_);
    director.drawScene(renderer_);
    // Drawn after the scene so that it lies on top, and before endFrame(), which sends the last
    // batch.
    drawEditCaret(renderer_, director.getTotalTime());
    renderer_.endFrame();
    orblix_record_frame(emscripten_get_now() - start);
}

} // namespace eng
