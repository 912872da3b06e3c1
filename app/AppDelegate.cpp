#include "app/AppDelegate.h"

#include "app/SplashScene.h"
#include "app/gameData.h"
#include "app/gameSound.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "host/javaInvoke.h"
#include "online/LeaderboardScene.h"
#include "promo/CrossAds.h"
#include "ui/OrblixMenu.h"
#include "ui/Orblixlevel.h"

#include <cinttypes>

namespace {
constexpr const char* kTag = "App";
} // namespace

AppDelegate::AppDelegate(const eng::WorldOptions& options, AppView* view)
    : options_(options), view_(view)
{
}

AppDelegate::~AppDelegate()
{
    // The run's statics hold nodes: let them go while their world exists.
    if (eng::World::current()) resetRunState();
}

bool AppDelegate::applicationDidFinishLaunching()
{
    auto* director = eng::Director::getInstance();
    const eng::Size frame(kDesignWidth, kDesignHeight);
    if (view_) {
        view_->setContextAttributes(contextAttributes());
        if (!view_->hasView()) view_->createView(kViewTitle, frame);
    }

    // Pictures downloaded by the host live in its files folder; without a
    // host the game's own data folder plays that part.
    std::string hostFiles = javaInvoke::getFileDir();
    if (hostFiles.empty()) hostFiles = eng::FileUtils::getInstance()->getWritablePath();
    std::vector<std::string> paths{"gfx"};
    if (!hostFiles.empty()) paths.push_back(hostFiles);
    paths.push_back("ads1");
    eng::FileUtils::getInstance()->setSearchPaths(paths);

    director->setDesignResolutionSize(kDesignWidth, kDesignHeight);
    director->setAnimationInterval(kFrameInterval);
    ENG_LOGI(kTag, "launch: data dir '%s', seed %" PRIu64, options_.dataDir.c_str(), options_.seed);

    // While ads are on the run opens on the cross-ad screen, which hands
    // over to the splash.
    director->runWithScene(gameData::bAdSupported ? CrossAds::scene() : SplashScene::scene());
    return true;
}

void AppDelegate::applicationDidEnterBackground()
{
    eng::Director::getInstance()->stopAnimation();
}

void AppDelegate::applicationWillEnterForeground()
{
    eng::Director::getInstance()->startAnimation();
}
