// orblix.wasm: the game in a web page, on the browser backend (engine/web).
//
// The page (web/index.html) has the canvas and the packed assets ready,
// and has read the saved game from the browser's storage, before this
// runs. The canvas is the application's drawing view, as a phone's host
// provides one: launch finds it there. The program then returns and the
// page's animation frames drive the game for as long as the page is open.
#include "app/AppDelegate.h"
#include "app/SaveProblemNotice.h"
#include "app/StartScreens.h"
#include "engine/Director.h"
#include "engine/KeyValueStore.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/World.h"
#include "engine/web/WebAudio.h"
#include "engine/web/WebRunLoop.h"
#include "ui/Orblixlevel.h"
#include "web/PageOptions.h"
#include "web/WebHost.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

namespace {

constexpr const char* kCanvas = "#canvas";

// Tells the page that the game cannot run here, in words for the player.
// clang-format off
EM_JS(void, orblix_page_failed, (const char* reason), {
    if (Module.orblixFailed) Module.orblixFailed(UTF8ToString(reason));
});
// clang-format on

// clang-format off
EM_JS(void, orblix_page_started, (), {
    if (Module.orblixStarted) Module.orblixStarted();
});
// clang-format on

// The page's canvas as the application's view: always there.
class PageView : public AppView {
public:
    void setContextAttributes(const ContextAttributes&) override {}
    bool hasView() const override { return true; }
    void createView(const std::string&, eng::Size) override {}
};

// Makes the canvas's WebGL context current; false when the browser has none.
bool openContext(const ContextAttributes& wanted)
{
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.alpha = EM_FALSE; // the page behind never shows through
    attributes.depth = wanted.depth > 0;
    attributes.stencil = wanted.stencil > 0;
    attributes.antialias = EM_FALSE; // edges as the desktop draws them
    attributes.premultipliedAlpha = EM_FALSE;
    attributes.majorVersion = 1;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context =
        emscripten_webgl_create_context(kCanvas, &attributes);
    return context > 0 &&
           emscripten_webgl_make_context_current(context) == EMSCRIPTEN_RESULT_SUCCESS;
}

// Everything the page keeps alive after main returns.
struct Game {
    eng::World world;
    PageView view;
    AppDelegate app;
    eng::RefPtr<SaveProblemNotice> saveNotice;
    eng::WebRunLoop loop;
    explicit Game(const eng::WorldOptions& options)
        : world(options), app(options, &view), loop(world)
    {
    }
};

eng::WorldOptions pageWorld(const web::PageOptions& page)
{
    eng::WorldOptions options;
    options.seed = page.seed.value_or(0);
    options.dataDir = eng::defaultDataDir(); // the store is the page's; this folder holds downloads
    options.assetRoot = "/assets";
    return options;
}

} // namespace

int main()
{
    if (!openContext(AppDelegate::contextAttributes())) {
        orblix_page_failed("This browser cannot draw the game: WebGL is missing or turned off.");
        return 1;
    }
    const web::PageOptions page = web::parsePageOptions(web::pageQuery());
    auto* game = new Game(pageWorld(page)); // lives as long as the page
    // A seed of 0 is a seed too (the world's option reserves 0 for the system source).
    if (page.seed) game->world.setRandomSource(eng::makeSeededRandom(*page.seed));
    if (!game->loop.isReady()) {
        orblix_page_failed("This browser's WebGL cannot run the game's shaders.");
        return 1;
    }
    game->world.setAudioBackend(std::make_unique<eng::WebAudio>());
    web::installWebHost(game->world);
    if (!game->app.applicationDidFinishLaunching()) {
        orblix_page_failed("The game could not start.");
        return 1;
    }
    // A store that cannot save (another tab has the saved game, the
    // browser's storage refused) is told on screen as well as in the log.
    game->saveNotice = eng::makeRef<SaveProblemNotice>();
    game->saveNotice->watch();
    if (page.level) Orblixlevel::startLevel(*page.level);
    if (!page.screen.empty()) StartScreens::open(page.screen);
    game->loop.setBackgroundHooks([game] { game->app.applicationDidEnterBackground(); },
                                  [game] { game->app.applicationWillEnterForeground(); });
    game->loop.start();
    orblix_page_started();
    return 0;
}
