/*
 * Builds a promotional screen from one of two layouts, slides four tiles into place and then sets
 * one of them pulsing. items_ ties the steps together: slot 0 is the large picture and slots 1 to
 * 4 are the tiles, so a tile's slot equals its tag and the number handed to the host. Tile presses
 * go through showad to the host and leave the screen standing. The large picture, the close button
 * and the back key all meet in gotoGameScreen, where leaving_ lets only the first press through.
 */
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


namespace {

// The order matters: entry i becomes the tile with tag i + 1.
constexpr const char* kTiles[] = {"crossad1.png", "crossad2.png", "crossad3.png", "crossad4.png"};

struct Place {
    float x, y;
};

// Where each item goes, in top-left coordinates, and how the tiles slide in
// (engine units, y up).
struct Layout {
    Place close; // x from the right edge when closeFromRight
    bool closeFromRight;
    Place bar, title;
    float titleSize, titleTurn;
    Place tiles[4];
    float tileTurn;
    Place slides[4];
};

// Both layouts are built once, on the first call, and take their title size from GraphicsBase::U
// at that moment; a later change of U would not reach them. The choice between them is made anew
// on each call.
const Layout& layout()
{
    static const Layout portrait{
        .close = {70, -8},
        .closeFromRight = true,
        .bar = {0, 640},
        .title = {400, 660},
        .titleSize = std::floor(GraphicsBase::U * 0.55f),
        .titleTurn = 0,
        .tiles = {{50, 630}, {450, 630}, {50, 930}, {450, 930}},
        .tileTurn = 90,
        .slides = {{-400, 0}, {400, 0}, {-400, -300}, {400, -300}},
    };
    static const Layout landscape{
        .close = {-5, -5},
        .closeFromRight = false,
        .bar = {640, 0},
        .title = {660, 400},
        .titleSize = std::floor(GraphicsBase::U * 0.4f),
        .titleTurn = -90,
        .tiles = {{680, 0}, {680, 400}, {980, 0}, {980, 400}},
        .tileTurn = 0,
        .slides = {{0, 400}, {0, -400}, {200, 400}, {200, -400}},
    };
    return CrossAds::orientation == 0 ? portrait : landscape;
}

} // namespace

eng::RefPtr<CrossAds> CrossAds::create()
{
    return eng::createNode<CrossAds>();
}

// If the layer cannot be created, the result is an empty scene, not null.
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
    // The two lowest bits give 0 to 3 with equal chance; adding 1 gives 1 to 4, the slots of the
    // tiles in items_.
    const int k = static_cast<int>(eng::randomU32() & 3u) + 1;

    const Layout& l = layout();
    auto leave = [this](eng::Ref* s) { gotoGameScreen(s); };
    // Must be pushed before the tiles, because the slot numbers used below count on the picture
    // being in slot 0.
    items_.push_back(
        addButton(0, 0, "crossadmain1.png", "crossadmain1.png", "crossadmain1.png", leave));
    // In portrait the x value is a distance from the right: with a width of 800, 800 - 70 = 730.
    const float closeX = l.closeFromRight ? width - l.close.x : l.close.x;
    addButton(closeX, l.close.y, "adclose1.png", "adclose1.png", "adclose1.png", leave)
        ->setScale(0.6f);
    addGraphics(l.bar.x, l.bar.y, "adbar1.png");
    if (eng::Label* title = addLabel(l.title.x, l.title.y, "More Games", "Arial Bold", l.titleSize))
        title->setRotation(l.titleTurn);
    for (int i = 0; i < 4; ++i) {
        eng::ImageButton* tile = addButton(l.tiles[i].x, l.tiles[i].y, kTiles[i], kTiles[i],
                                           kTiles[i], [this](eng::Ref* s) { showad(s); });
        tile->setTag(i + 1);
        tile->setRotation(l.tileTurn);
        items_.push_back(tile);
    }
    pulsingTile = items_[static_cast<size_t>(k)];
    // Runs after every tile stands at its final place, which showStartAction takes as the target.
    // In portrait the first tile starts 400 units to the left of it.
    for (int i = 0; i < 4; ++i)
        showStartAction(items_[static_cast<size_t>(i) + 1], l.slides[i].x, l.slides[i].y);
    // The delay of 1.2 s outlasts the slide of 1 s, so the pulse starts on a tile at rest. The key
    // lets gotoGameScreen cancel the call.
    scheduleOnce([this](float dt) { showBackImage(dt); }, kPulseKey, kPulseDelay);
    return true;
}

void CrossAds::showStartAction(eng::Node* item, float dx, float dy)
{
    if (!item) return;
    // Read before the shift, since this is where the slide has to end.
    const eng::Vec2 p = item->getPosition();
    item->setPosition(p + eng::Vec2(dx, dy));
    item->runAction(eng::MoveTo::create(kSlideSeconds, p));
}

void CrossAds::showBackImage(float dt)
{
    (void)dt;
    if (!pulsingTile) return;
    auto grow = eng::ScaleBy::create(kPulseSeconds, kPulseScale);
    // Growing by 1.08 and then by its inverse brings the tile back to its starting scale, so
    // endless repeats do not make it drift. One round takes 2 s.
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
    // The signature "(II)V" stands for two ints and no result; it must agree with the arguments
    // passed on the next line.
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
    // Leaving within the first 1.2 s would otherwise let the pulse start on a screen that is about
    // to be replaced.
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
        // A picture counts as usable when its path resolves and its size can be read; the size
        // itself is not used.
        if (path.empty() || !eng::readImageSize(path, w, h)) return false;
    }
    return true;
}
