/*
 * Shows the loading picture while it prepares sound and online data, then makes one timed move to
 * the main menu. The order inside init() counts: the game record is loaded before its volumes and
 * keys are read, and UIType is set before the leaderboard layer is created. That layer is held in
 * a static and so outlives this scene.
 */
#include "app/SplashScene.h"

#include "app/gameData.h"
#include "app/gameSound.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "online/LeaderboardScene.h"
#include "ui/OrblixMenu.h"

namespace {
constexpr float kLoadingFrameSeconds = 0.125f; // eight frames: 1 s in all
constexpr float kLoadingTop = 850;
constexpr int kLoadingHalfWidth = 140;
} // namespace

eng::RefPtr<SplashScene> SplashScene::create()
{
    return eng::createNode<SplashScene>();
}

eng::RefPtr<eng::Scene> SplashScene::scene()
{
    auto scene = eng::Scene::create();
    if (auto layer = create()) scene->addChild(layer);
    return scene;
}

bool SplashScene::init()
{
    if (!initBase()) return false;
    addGraphics(0, 0, "loadingbg.png");

    eng::Animation loading;
    for (int round = 0; round < 2; ++round)
        for (const char* frame : {"loading1.png", "loading2.png", "loading3.png", "loading4.png"})
            loading.frames.push_back(frame);
    // At 0.125 s a frame, the move to the menu, due after 0.2 s, falls within the second frame.
    loading.delayPerUnit = kLoadingFrameSeconds;
    loading.restoreOriginalFrame = true;
    // Places the left edge 140 left of the middle: a screenWidth of 800 gives x = 260.
    eng::Sprite* spinner = addGraphics(static_cast<float>(screenWidth / 2 - kLoadingHalfWidth),
                                       kLoadingTop, "loading1.png");
    spinner->runAction(eng::Animate::create(loading));

    gameData* data = gameData::getData();
    // loadSound() resets both volumes, so the player's own are set after it, never before.
    gameSound::loadSound();
    gameSound::effectVolume(data->effectVol);
    gameSound::musicVolume(data->musicVol);
    gameSound::playMusic(1); // plays only while music and sound are on

    // An empty key means none is stored yet. The request only starts here;
    // gameData::appSettingsParse() takes in the reply later.
    if (data->referralKey.empty()) data->getReferralKey("orblix");

    // The one class serves several screens and UIType selects the use, so it is set before
    // create().
    LeaderboardScene::UIType = 3;
    leaderboard = LeaderboardScene::create();
    if (leaderboard && data->devid.empty()) leaderboard->getUniqueKey();

    scheduleOnce([this](float dt) { changeMainScene(dt); }, kMenuKey, kMenuDelay);
    return true;
}

void SplashScene::changeMainScene(float dt)
{
    (void)dt;
    auto scene = eng::Scene::create();
    if (auto menu = OrblixMenu::create()) scene->addChild(menu);
    eng::Director::getInstance()->replaceScene(eng::TransitionFadeTR::create(kFadeDuration, scene));
}
