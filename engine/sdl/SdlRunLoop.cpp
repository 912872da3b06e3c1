/*
 * Carries control from the window's event queue through the director to the screen, or to a PNG.
 * run() and runFixed() differ in where a frame's time comes from and in whether they wait; both go
 * through frame(), which empties the queue, advances the director and hands over to
 * presentFrame(). Drawing always ends in drawFrame(), which draws into whatever render target is
 * current, so its callers choose the target first and put the window back afterwards. Event
 * handling only sets flags and calls hooks; frame() and run() act on the quit, background and
 * resumed state later.
 */
#include "engine/sdl/SdlRunLoop.h"

#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Log.h"
#include "engine/sdl/EditCaret.h"

#include <SDL_image.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>

namespace eng {
namespace {
constexpr const char* kTag = "SdlRunLoop";
// An arriving event ends the sleep early; without one, run() still looks at its flags about four
// times a second.
constexpr int kBackgroundWaitMs = 250; // sleep on the event queue while stopped

// CPU time of the calling thread alone, so sleeping and waiting do not count. 2 s and 500000 ns
// come out as 2000.5 ms.
double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}
// Encodes `image` as PNG into memory.
bool encodePng(SDL_Surface* image, std::string& png)
{
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return false;
    rw->type = SDL_RWOPS_UNKNOWN;
    // The callbacks are plain C function pointers and can capture nothing, so the string travels
    // in the stream's user data.
    rw->hidden.unknown.data1 = &png;
    rw->size = [](SDL_RWops* ctx) -> Sint64 {
        return static_cast<Sint64>(static_cast<std::string*>(ctx->hidden.unknown.data1)->size());
    };
    rw->seek = [](SDL_RWops* ctx, Sint64 offset, int whence) -> Sint64 {
        // Only telling where the end is: the encoder writes front to back.
        const auto end =
            static_cast<Sint64>(static_cast<std::string*>(ctx->hidden.unknown.data1)->size());
        // Writing only appends, so the current position is the end too: offset 0 from either one
        // gives the bytes so far, and real moves are refused.
        return offset == 0 && whence != RW_SEEK_SET ? end : -1;
    };
    rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    // SDL expects the number of objects back, not of bytes: size 4 and count 10 append 40 bytes
    // and return 10.
    rw->write = [](SDL_RWops* ctx, const void* data, size_t size, size_t count) -> size_t {
        static_cast<std::string*>(ctx->hidden.unknown.data1)
            ->append(static_cast<const char*>(data), size * count);
        return count;
    };
    rw->close = [](SDL_RWops* ctx) -> int {
        SDL_FreeRW(ctx);
        return 0;
    };
    // The 0 leaves the stream open. With 1 the encoder would free it through the close callback,
    // and the SDL_FreeRW below would free it again.
    const bool ok = IMG_SavePNG_RW(image, rw, 0) == 0;
    SDL_FreeRW(rw);
    return ok;
}

// Writes all of `bytes` to `file`; false (with errno) when any of it did
// not reach the file, so that a full disk is never reported as saved.
bool writeWhole(const std::string& file, const std::string& bytes)
{
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (!out) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    // Small writes may sit in the stdio buffer until now, so a full disk can show up here although
    // fwrite took every byte.
    const bool flushed = std::fflush(out) == 0;
    // Kept because fclose, which must run even after a failure, may overwrite errno.
    const int error = errno;
    const bool closed = std::fclose(out) == 0;
    if (!written || !flushed) errno = error;
    return written && flushed && closed;
}

} // namespace

// Takes its own copy, because it sorts; the caller's times stay in frame order.
FrameStats frameStats(std::vector<double> ms)
{
    FrameStats s;
    s.frames = ms.size();
    if (ms.empty()) return s;
    std::sort(ms.begin(), ms.end());
    auto rank = [&ms](double p) {
        // Nearest rank: the smallest value with at least p of the frames at or below it.
        const auto n = static_cast<double>(ms.size());
        // With 10 frames, p = 0.5 gives rank 5, index 4, and p = 0.99 gives ceil(9.9) = 10, index
        // 9. The lower bound of 1 keeps the subtraction from wrapping below zero.
        const size_t i = static_cast<size_t>(std::max(1.0, std::ceil(p * n))) - 1;
        return ms[std::min(i, ms.size() - 1)];
    };
    s.median = rank(0.5);
    s.p99 = rank(0.99);
    s.max = ms.back();
    return s;
}

SdlRunLoop::SdlRunLoop(SdlWindow& window, World& world)
    : window_(window), world_(world), renderer_(window.renderer(), world.director().getWinSize()),
      framesInFlight_(window.renderer())
{
    // The default hooks hold `this`, one reason the loop must not be copied.
    onBackground_ = [this] { world_.director().stopAnimation(); };
    onForeground_ = [this] { world_.director().startAnimation(); };
    updateFrameSize();
}

// Replaces both defaults, so from then on the director stops in the background only if the new
// hook stops it. Empty functions are accepted and skipped.
void SdlRunLoop::setBackgroundHooks(std::function<void()> background,
                                    std::function<void()> foreground)
{
    onBackground_ = std::move(background);
    onForeground_ = std::move(foreground);
}

void SdlRunLoop::updateFrameSize()
{
    const Size s = window_.windowSize();
    // An empty size is ignored and the director keeps the last usable one.
    if (s.width > 0 && s.height > 0) world_.director().setFrameSize(s);
}

// --- events ---

void SdlRunLoop::enterBackground()
{
    // One minimise can arrive as several events (minimised, hidden); the hook runs for the first
    // only.
    if (background_) return;
    background_ = true;
    // Fingers and buttons held now will not be seen to lift.
    input_.cancelTouches(world_.events());
    if (onBackground_) onBackground_();
}

void SdlRunLoop::enterForeground()
{
    if (!background_) return;
    background_ = false;
    // Read and reset by run(), which then replaces the measured time of its next real-time frame.
    resumed_ = true;
    if (onForeground_) onForeground_();
}

void SdlRunLoop::handleEvent(const SDL_Event& e)
{
    switch (e.type) {
    case SDL_QUIT:
        quit_ = true;
        return;
    case SDL_APP_WILLENTERBACKGROUND:
        enterBackground();
        return;
    case SDL_APP_DIDENTERFOREGROUND:
        enterForeground();
        return;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            enterBackground();
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
        // A minimised window can come back maximised; for one that was never in the background
        // this does nothing.
        case SDL_WINDOWEVENT_MAXIMIZED:
            enterForeground();
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
            updateFrameSize();
            break;
        case SDL_WINDOWEVENT_CLOSE:
            quit_ = true;
            break;
        default:
            break;
        }
        return;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (!background_ && handleWindowKey(e.key)) return;
        [[fallthrough]];
    default:
        // Input while in the background belongs to nobody.
        if (background_) return;
        // The controller has first refusal; only events it does not take reach the ordinary input.
        if (!controller_.handle(e, world_.events()))
            input_.handle(e, world_.director(), world_.events());
        return;
    }
}

bool SdlRunLoop::handleWindowKey(const SDL_KeyboardEvent& key)
{
    const SDL_Keycode sym = key.keysym.sym;
    // A release is swallowed exactly when its press was. It is matched by key alone, because Alt
    // may be let go before Enter and would then be missing from the modifiers.
    if (key.type == SDL_KEYUP) return windowKeys_.erase(sym) > 0;
    const bool enter = sym == SDLK_RETURN || sym == SDLK_KP_ENTER;
    if (sym != SDLK_F11 && !(enter && (key.keysym.mod & KMOD_ALT))) return false;
    windowKeys_.insert(sym);
    // Holding the key toggles once, yet its repeats still count as handled and stay away from the
    // game.
    if (!key.repeat) toggleFullscreen();
    return true;
}

void SdlRunLoop::toggleFullscreen()
{
    window_.setFullscreen(!window_.isFullscreen());
    updateFrameSize();
}

// --- frames ---

void SdlRunLoop::frame(float dt)
{
    const double start = threadCpuMs();
    SDL_Event e;
    // Runs even while the director is stopped, since the event that wakes it arrives here.
    while (SDL_PollEvent(&e))
        handleEvent(e);
    Director& director = world_.director();
    // Tested after the events, which may have just changed any of these.
    if (quit_ || director.hasEnded() || director.isAnimationStopped()) return;
    director.mainLoop(dt);
    // The step itself can end the director; there is then no scene to draw and no time to record.
    if (director.hasEnded()) return;
    input_.syncTextInput(director);
    presentFrame();
    frameTimes_.push_back(threadCpuMs() - start);
}

void SdlRunLoop::drawFrame()
{
    Director& director = world_.director();
    // Must come before beginFrame(), which fits the view to the design size.
    renderer_.setDesignSize(director.getWinSize());
    renderer_.beginFrame();
    director.drawScene(renderer_);
    // Drawn after the scene so that it lies on top.
    drawEditCaret(renderer_, director.getTotalTime());
    renderer_.endFrame();
}

SdlRunLoop::~SdlRunLoop()
{
    // The texture belongs to the window's renderer, so it has to go while the window still exists.
    if (designTarget_) SDL_DestroyTexture(designTarget_);
}

bool SdlRunLoop::drawsThroughDesignTarget() const
{
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_.sdl(), &info) != 0) return false;
    if (!(info.flags & SDL_RENDERER_SOFTWARE) || !SDL_RenderTargetSupported(renderer_.sdl()))
        return false;
    int w = 0, h = 0;
    // Gives the size of the current render target if one is set, so ask only while drawing goes to
    // the window.
    SDL_GetRendererOutputSize(renderer_.sdl(), &w, &h);
    const Size design = world_.director().getWinSize();
    return w != static_cast<int>(design.width) || h != static_cast<int>(design.height);
}

void SdlRunLoop::presentFrame()
{
    SDL_Renderer* sdl = renderer_.sdl();
    // The software renderer blends stretched pictures several times slower
    // than pictures at their own size: it draws the frame at the design
    // size and stretches the finished frame once.
    if (drawsThroughDesignTarget()) {
        const Size design = world_.director().getWinSize();
        const int w = static_cast<int>(design.width), h = static_cast<int>(design.height);
        int tw = 0, th = 0;
        if (designTarget_) SDL_QueryTexture(designTarget_, nullptr, nullptr, &tw, &th);
        // The target is reused from frame to frame and made anew only when the design size
        // changes.
        if (designTarget_ && (tw != w || th != h)) {
            SDL_DestroyTexture(designTarget_);
            designTarget_ = nullptr;
        }
        if (!designTarget_) {
            designTarget_ =
                SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
            if (designTarget_) SDL_SetTextureScaleMode(designTarget_, SDL_ScaleModeLinear);
        }
        // If the target could not be made or set, control falls through to drawing straight into
        // the window.
        if (designTarget_ && SDL_SetRenderTarget(sdl, designTarget_) == 0) {
            drawFrame();
            SDL_SetRenderTarget(sdl, nullptr);
            // A clip left on the window would cut the copy of the finished frame.
            SDL_RenderSetClipRect(sdl, nullptr);
            // Copies the pixels as they are, whatever alpha the drawing left in them.
            SDL_SetTextureBlendMode(designTarget_, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
            SDL_RenderClear(sdl); // the bars
            // Needs the window as the current output again, since it reads the output's size.
            const SDL_Rect area = designArea();
            SDL_RenderCopy(sdl, designTarget_, nullptr, &area);
            SDL_RenderPresent(sdl);
            framesInFlight_.framePresented();
            return;
        }
    }
    // A software renderer drawing straight into the window at the design
    // size lets translucent pictures be blended into the window's surface
    // directly. The surface is fetched every frame: a resize replaces it.
    renderer_.setTargetSurface(rendersInSoftware() ? SDL_GetWindowSurface(window_.window())
                                                   : nullptr);
    drawFrame();
    // The pointer is good for this frame only, and renderDesignImage() must draw without it.
    renderer_.setTargetSurface(nullptr);
    SDL_RenderPresent(sdl);
    framesInFlight_.framePresented();
}

SDL_Rect SdlRunLoop::designArea() const
{
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_.sdl(), &w, &h);
    return SdlRenderer::designArea(world_.director().getWinSize(), w, h);
}

bool SdlRunLoop::rendersInSoftware() const
{
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_.sdl(), &info) != 0) return false;
    // With a render target set, drawing does not reach the window's surface, so the answer is no.
    return (info.flags & SDL_RENDERER_SOFTWARE) && SDL_GetRenderTarget(renderer_.sdl()) == nullptr;
}

void SdlRunLoop::run()
{
    Director& director = world_.director();
    const Uint64 ticksPerSecond = SDL_GetPerformanceFrequency();
    Uint64 last = SDL_GetPerformanceCounter();
    while (!quit_ && !director.hasEnded()) {
        if (background_ || director.isAnimationStopped()) {
            // Passing nullptr leaves the event in the queue, where frame(0) picks it up.
            SDL_WaitEventTimeout(nullptr, kBackgroundWaitMs);
            frame(0); // handles the events; draws nothing while stopped
            last = SDL_GetPerformanceCounter();
            continue;
        }
        const Uint64 now = SDL_GetPerformanceCounter();
        float dt = static_cast<float>(static_cast<double>(now - last) /
                                      static_cast<double>(ticksPerSecond));
        last = now;
        // The time spent in the background is no game time.
        if (std::exchange(resumed_, false))
            dt = static_cast<float>(director.getAnimationInterval());
        // A stall of 3 s advances the game by only 0.25 s.
        frame(std::clamp(dt, 0.0f, kMaxFrameTime));

        // Wait out the rest of the frame interval.
        const double interval = director.getAnimationInterval();
        const double spent = static_cast<double>(SDL_GetPerformanceCounter() - last) /
                             static_cast<double>(ticksPerSecond);
        // Cut to whole milliseconds: an interval of 16.67 ms with 4.2 ms spent sleeps 12 ms. The
        // next dt is measured, so the game clock does not drift.
        if (interval > spent) SDL_Delay(static_cast<Uint32>((interval - spent) * 1000.0));
    }
}

void SdlRunLoop::runFixed(unsigned count)
{
    Director& director = world_.director();
    // Counts calls, not pictures: a stopped director uses up its frames without drawing.
    for (unsigned i = 0; i < count && !quit_ && !director.hasEnded(); ++i)
        frame(static_cast<float>(director.getAnimationInterval()));
}

// --- pictures of the frame ---

SurfacePtr SdlRunLoop::renderDesignImage()
{
    Director& director = world_.director();
    const Size design = director.getWinSize();
    const int w = static_cast<int>(design.width), h = static_cast<int>(design.height);
    SDL_Renderer* sdl = renderer_.sdl();
    SurfacePtr image;
    if (SDL_RenderTargetSupported(sdl)) {
        SDL_Texture* target =
            SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
        if (target && SDL_SetRenderTarget(sdl, target) == 0) {
            drawFrame();
            // Has to happen before the target is reset, because it reads the current output.
            image = renderer_.readPixels();
            SDL_SetRenderTarget(sdl, nullptr);
        }
        if (target) SDL_DestroyTexture(target);
        // Any failure above leaves `image` empty and leads on to the window path.
        if (image) return image;
    }
    // No render targets: read the window's frame and scale its design area
    // (the frame without its bars) to the design size.
    drawFrame();
    // Read before any present, after which the back buffer's contents are undefined.
    SurfacePtr frame = renderer_.readPixels();
    if (!frame || (frame->w == w && frame->h == h)) return frame;
    const SDL_Rect area = designArea();
    image.reset(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32));
    if (image && SDL_BlitScaled(frame.get(), &area, image.get(), nullptr) != 0) image.reset();
    return image;
}

bool SdlRunLoop::saveScreenshot(const std::string& file)
{
    SurfacePtr image = renderDesignImage();
    if (!image) {
        ENG_LOGE(kTag, "cannot read the frame for %s: %s", file.c_str(), SDL_GetError());
        return false;
    }
    std::string png;
    // The whole picture is encoded before the file is opened, so a failed encoding leaves an
    // existing file untouched.
    if (!encodePng(image.get(), png)) {
        ENG_LOGE(kTag, "cannot encode %s: %s", file.c_str(), IMG_GetError());
        return false;
    }
    // Cleared so that a stale error is not reported for a short write that set none.
    errno = 0;
    if (!writeWhole(file, png)) {
        ENG_LOGE(kTag, "cannot write %s: %s", file.c_str(),
                 errno ? std::strerror(errno) : "the write was cut short");
        return false;
    }
    return true;
}

} // namespace eng
