// The application object: the engine calls it once at launch and whenever
// the app goes to the background or comes back.
//
// The caller (the desktop program, the simulator, a test) builds the world
// with its data dir and seed and hands the same options here; the app uses
// the data dir as the files folder of the host when no host reports one.
//
// Launch, in order: context attributes; a view "My Game" of 800 x 1280 when
// the platform has none; search paths "gfx", the host's files folder,
// "ads1"; design resolution 800 x 1280, letterboxed at its own aspect ratio
// on a screen of another shape; frame interval 1/60 s;
// the first scene (the cross-ad screen while ads are on, else the splash).
#pragma once

#include "engine/Types.h"
#include "engine/World.h"

#include <string>

// Rendering context attributes asked for at launch.
struct ContextAttributes {
    int red = 8, green = 8, blue = 8, alpha = 8, depth = 24, stencil = 8;
};

// The platform's drawing surface, as the application sees it. The desktop
// backend implements it; headless runs have none.
class AppView {
public:
    virtual ~AppView() = default;
    virtual void setContextAttributes(const ContextAttributes& attributes) = 0;
    virtual bool hasView() const = 0;
    // Creates and installs a window of `frame` pixels titled `title`.
    virtual void createView(const std::string& title, eng::Size frame) = 0;
};

class AppDelegate {
public:
    static constexpr const char* kViewTitle = "My Game";
    static constexpr float kDesignWidth = 800, kDesignHeight = 1280;
    static constexpr double kFrameInterval = 1.0 / 60.0;

    // `options`: what the caller's world was built with. `view` may be null.
    explicit AppDelegate(const eng::WorldOptions& options = {}, AppView* view = nullptr);
    // Lets go of the run's class-wide state while the world is still there.
    ~AppDelegate();
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    // Launch hook: sets up the view, paths and frame rate and runs the first
    // scene. True when the first scene runs.
    bool applicationDidFinishLaunching();
    // Background: the frame loop stops (no drawing, no timers); music goes on.
    void applicationDidEnterBackground();
    // Foreground: the frame loop restarts.
    void applicationWillEnterForeground();

    const eng::WorldOptions& options() const { return options_; }
    // The context attributes launch asks for.
    static ContextAttributes contextAttributes() { return {}; }

private:
    eng::WorldOptions options_;
    AppView* view_;
};

// Puts every class-wide value of the run state (app/RunState.h) back to its
// start. Every world starts clean by itself; this
// is for a fresh run inside one world.
void resetRunState();
