// orblix: the game in a desktop window, on the SDL backend.
//
// The window is the application's drawing view: the launch hook asks for
// it ("My Game", a frame of 800 x 1280, scaled down on a small display)
// and runs the first scene; minimising and restoring go to the
// application's background and foreground hooks.
#include "app/AppDelegate.h"
#include "app/SaveProblemNotice.h"
#include "app/StartScreens.h"
#include "desktop/DesktopHost.h"
#include "desktop/DesktopOptions.h"
#include "desktop/LeakReports.h"
#include "desktop/TraceReplay.h"
#include "desktop/WindowState.h"
#include "engine/Director.h"
#include "engine/KeyValueStore.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/World.h"
#include "engine/sdl/SdlAudio.h"
#include "engine/sdl/SdlRunLoop.h"
#include "engine/sdl/SdlWindow.h"
#include "ui/Orblixlevel.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>

namespace {

// The window as the application's view, opened where the player left it.
class DesktopView : public AppView {
public:
    DesktopView(eng::SdlWindow& window, const std::optional<eng::WindowPlacement>& placement)
        : window_(window), placement_(placement)
    {
    }
    void setContextAttributes(const ContextAttributes& a) override
    {
        window_.setContextAttributes(a.red, a.green, a.blue, a.alpha, a.depth, a.stencil);
    }
    bool hasView() const override { return window_.hasWindow(); }
    void createView(const std::string& title, eng::Size frame) override
    {
        window_.create(title, frame, true, placement_ ? &*placement_ : nullptr);
    }

private:
    eng::SdlWindow& window_;
    std::optional<eng::WindowPlacement> placement_;
};

void printFrameStats(const eng::SdlRunLoop& loop)
{
    const eng::FrameStats s = eng::frameStats(loop.frameTimes());
    std::printf("frame CPU time over %zu frames: median %.3f ms, 99th percentile %.3f ms, "
                "max %.3f ms\n",
                s.frames, s.median, s.p99, s.max);
}

} // namespace

int main(int argc, char** argv)
{
    std::string error;
    const auto options = parseDesktopOptions(argc, argv, error);
    if (!options) {
        std::fprintf(stderr, "orblix: %s\n", error.c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(desktopUsage(), stdout);
        return 0;
    }

    eng::SdlWindow window;
    if (!window.isReady()) {
        std::fprintf(stderr, "orblix: no video system: %s\n", SDL_GetError());
        return 1;
    }
    // A replay is played offline on a store of its own (in memory unless --data-dir names one).
    std::optional<desktop::Trace> trace;
    if (!options->replay.empty()) {
        std::string error;
        trace = desktop::readTrace(options->replay, error);
        if (!trace) {
            std::fprintf(stderr, "orblix: %s\n", error.c_str());
            return 2;
        }
    }
    eng::WorldOptions worldOptions;
    worldOptions.dataDir =
        options->dataDir.empty() && !trace ? eng::defaultDataDir() : options->dataDir;
    worldOptions.seed = options->seed.value_or(0);
    eng::World world(worldOptions);
    // A seed of 0 is a seed too (the world's option reserves 0 for the system source).
    if (options->seed) world.setRandomSource(eng::makeSeededRandom(*options->seed));
    world.setAudioBackend(std::make_unique<eng::SdlAudio>());
    // Before the launch: the launch asks the host for its files folder.
    if (!options->noHost && !trace) desktop::startDesktopHost(worldOptions.dataDir);
    desktop::HostDelivery hostDelivery(world);

    // A screenshot is the same on every machine: it neither uses nor keeps the window's place.
    const std::string windowFile =
        options->screenshot.empty() ? desktop::windowStateFile() : std::string();
    DesktopView view(window, desktop::rememberedWindow(windowFile));
    AppDelegate app(worldOptions, &view);
    if (!app.applicationDidFinishLaunching() || !window.hasWindow()) {
        std::fprintf(stderr, "orblix: the window could not be opened: %s\n", SDL_GetError());
        return 1;
    }
    keepGraphicsLibrariesForLeakReports(); // loaded with the window
    // A store that cannot save (another game owns the folder, a full disk) is
    // told on screen as well as in the log.
    const auto saveNotice = eng::makeRef<SaveProblemNotice>();
    saveNotice->watch();
    if (options->level) Orblixlevel::startLevel(*options->level);
    if (!options->screen.empty()) StartScreens::open(options->screen);
    std::unique_ptr<desktop::TraceReplay> replay;
    if (trace && !(replay = desktop::startReplay(world, *trace))) return 1;

    eng::SdlRunLoop loop(window, world);
    loop.setBackgroundHooks([&app] { app.applicationDidEnterBackground(); },
                            [&app] { app.applicationWillEnterForeground(); });
    int status = 0;
    if (!options->screenshot.empty()) {
        const double interval = world.director().getAnimationInterval();
        const auto frames =
            static_cast<unsigned>(std::max(1.0, std::round(options->after / interval)));
        loop.runFixed(frames);
        if (loop.saveScreenshot(options->screenshot))
            std::printf("saved %s after %.2f s\n", options->screenshot.c_str(), frames * interval);
        else
            status = 1;
    } else {
        loop.run();
        desktop::rememberWindow(windowFile, window.placement());
    }
    if (options->frameStats) printFrameStats(loop);
    return status;
}
