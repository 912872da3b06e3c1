#include "promo/CrossAds.h"

#include "app/SplashScene.h"
#include "app/gameData.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Random.h"
#include "engine/Texture.h"
#include "host/javaInvoke.h"

#include <cmath>

int CrossAds::orientation = 0;

namespace {

constexpr const char* kTiles[] = {"crossad1.png", "crossad2.png", "crossad3.png", "crossad4.png"};

// Where each item goes, in top-left coordinates, and how the tiles slide in
// (engine units, y up).
struct Layout {
    float closeX, closeY; // closeX from the right edge when fromRight
    bool closeFromRight;
    float barX, barY;
    float titleX, titleY, titleSize, titleTurn;
    float tileX[4], tileY[4], tileTurn;
    float slideX[4], slideY[4];
};

const Layout& layout()
{
    static const Layout portrait{70,
                                 -8,
                                 true,
                                 0,
                                 640,
                                 400,
                                 660,
                                 std::floor(GraphicsBase::U * 0.55f),
                                 0,
                                 {50, 450, 50, 450},
                                 {630, 630, 930, 930},
                                 90,
                                 {-400, 400, -400, 400},
                                 {0, 0, -300, -300}};
    static const Layout landscape{-5,
                                  -5,
                                  false,
                                  640,
                                  0,
                                  660,
                                  400,
                                  std::floor(GraphicsBase::U * 0.4f),
                                  -90,
                                  {680, 680, 980, 980},
                                  {0, 400, 0, 400},
                                  0,
                                  {0, 0, 200, 200},
                                  {400, -400, 400, -400}};
    return CrossAds::orientation == 0 ? portrait : landscape;
}

} // namespace

eng::RefPtr<CrossAds> CrossAds::create()
{
    return eng::createNode<CrossAds>();
}

eng::RefPtr<eng::Scene> CrossAds::scene()
{
    auto scene = eng::Scene::create();
    if (auto layer = create()) scene->addChild(layer);
    return scene;
}

bool CrossAds::init()
{
    if (!initBase()) return false;
    javaInvoke::showAds(0); // no banner over this screen
    const int k = static_cast<int>(eng::randomU32() & 3u) + 1;

    const Layout& l = layout();
    auto leave = [this](eng::Ref* s) { gotoGameScreen(s); };
    items_.push_back(
        addButton(0, 0, "crossadmain1.png", "crossadmain1.png", "crossadmain1.png", leave));
    const float closeX = l.closeFromRight ? width - l.closeX : l.closeX;
    addButton(closeX, l.closeY, "adclose1.png", "adclose1.png", "adclose1.png", leave)
        ->setScale(0.6f);
    addGraphics(l.barX, l.barY, "adbar1.png");
    if (eng::Label* title = addLabel(l.titleX, l.titleY, "More Games", "Arial Bold", l.titleSize))
        title->setRotation(l.titleTurn);
    for (int i = 0; i < 4; ++i) {
        eng::ImageButton* tile = addButton(l.tileX[i], l.tileY[i], kTiles[i], kTiles[i], kTiles[i],
                                           [this](eng::Ref* s) { showad(s); });
        tile->setTag(i + 1);
        tile->setRotation(l.tileTurn);
        items_.push_back(tile);
    }
    pulsingTile = items_[static_cast<size_t>(k)];
    for (int i = 0; i < 4; ++i)
        showStartAction(items_[static_cast<size_t>(i) + 1], l.slideX[i], l.slideY[i]);
    scheduleOnce([this](float dt) { showBackImage(dt); }, kPulseKey, kPulseDelay);
    return true;
}

void CrossAds::showStartAction(eng::Node* item, float dx, float dy)
{
    if (!item) return;
    const eng::Vec2 p = item->getPosition();
    item->setPosition(p + eng::Vec2(dx, dy));
    item->runAction(eng::MoveTo::create(kSlideSeconds, p));
}

void CrossAds::showBackImage(float dt)
{
    (void)dt;
    if (!pulsingTile) return;
    auto grow = eng::ScaleBy::create(kPulseSeconds, kPulseScale);
    auto pulse = eng::Sequence::create({grow, grow->reverse()});
    pulsingTile->runAction(eng::RepeatForever::create(pulse));
}

void CrossAds::showad(eng::Ref* sender)
{
    auto* tile = dynamic_cast<eng::Node*>(sender);
    if (tile) showCrossAd(tile->getTag(), gameData::DownloadMarket);
}

void CrossAds::showCrossAd(int index, int market)
{
    JniMethodInfo info;
    if (javaInvoke::getStaticMethodInfo(info, "showCrossAd", "(II)V"))
        javaInvoke::callStaticVoidMethod(info, index, market);
}

void CrossAds::gotoGameScreen(eng::Ref* sender)
{
    (void)sender;
    // The scene change takes effect at the next frame: a second press before
    // it would build a second splash (and a second menu after it).
    if (leaving_) return;
    leaving_ = true;
    unschedule(kPulseKey);
    eng::Director::getInstance()->replaceScene(SplashScene::scene());
}

void CrossAds::onKeyReleased(eng::KeyCode key)
{
    if (key == eng::KeyCode::Back || key == eng::KeyCode::Escape) gotoGameScreen(this);
}

bool CrossAds::isAdready()
{
    eng::FileUtils* files = eng::FileUtils::getInstance();
    if (!files) return false;
    for (const char* tile : kTiles) {
        const std::string path = files->fullPathForFilename(tile);
        int w = 0, h = 0;
        if (path.empty() || !eng::readImageSize(path, w, h)) return false;
    }
    return true;
}
