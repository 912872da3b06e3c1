// The start-up cross-ad screen through real touches, the back key and the
// clock: its items and slide-in, the pulsing tile drawn from the random
// source and pulsing from 1.2 s, a tile asking the host for its ad, the
// ways on to the splash (once, however often they are pressed), and ad
// pictures from the host's folder read as untrusted files.
#include "tests/promo/PromoFixture.h"

#include "app/SplashScene.h"
#include "app/gameData.h"
#include "engine/EventDispatcher.h"
#include "engine/FileUtils.h"
#include "engine/Random.h"
#include "promo/CrossAds.h"

#include <algorithm>
#include <deque>
#include <map>

namespace {

// Hands out the given values, then zeros.
class ScriptedRandom : public eng::RandomSource {
public:
    // Each value is handed out once, in order, so a test can fix exactly which tile is picked
    // before it creates the screen.
    explicit ScriptedRandom(std::deque<uint32_t> values) : values_(std::move(values)) {}
    uint32_t next() override
    {
        // A screen that draws more often than the test has scripted still gets a defined value; a
        // draw of zero picks tile 1.
        if (values_.empty()) return 0;
        const uint32_t v = values_.front();
        values_.pop_front();
        return v;
    }

private:
    std::deque<uint32_t> values_;
};

// open() must come first in a test, because the tile helpers index the items of `ads`. That
// pointer owns nothing, so a test that reads the layer after leaving the screen has to hold its
// own reference.
class CrossAdTest : public PromoTest {
protected:
    CrossAds* open()
    {
        runScene(CrossAds::scene());
        ads = screenLayer<CrossAds>();
        EXPECT_NE(ads, nullptr);
        return ads;
    }
    // Item 0 is the large picture, so n is the tile's own number from 1 to 4, the same number the
    // host is sent when the tile is tapped.
    eng::Node* tile(int n) const { return ads->items()[static_cast<size_t>(n)]; }
    eng::Node* largePicture() const { return ads->items()[0]; }
    eng::Node* closeButton() const
    {
        // The button is recognised by its picture's file name, so the search does not depend on
        // where it sits in the scene. The cast lets this const helper call runner().
        for (eng::Node* n : const_cast<CrossAdTest*>(this)->runner().findAllByType("ImageButton"))
            if (static_cast<eng::ImageButton*>(n)->getNormalImage()->getFileName() ==
                "adclose1.png")
                return n;
        return nullptr;
    }

    CrossAds* ads = nullptr;
};

// Where each tile ends, in engine coordinates: its 300 x 400 picture's
// top-left corner at the layout's place, turned about its centre.
const eng::Vec2 kTileEnd[5] = {{}, {200, 450}, {600, 450}, {200, 150}, {600, 150}};
// Offset from each tile's end to its starting place; entry 0 is a filler so that n is the tile
// number. Tile 1 starts at (200 - 400, 450) = (-200, 450), tile 3 at (-200, -150).
const eng::Vec2 kSlide[5] = {{}, {-400, 0}, {400, 0}, {-400, -300}, {400, -300}};

TEST_F(CrossAdTest, TheScreenHidesTheBannerAndSlidesItsTilesInOverASecond)
{
    open();
    // The whole list of calls is compared, so a second call would fail the test as well as a wrong
    // argument.
    EXPECT_EQ(argsOf("showAds"), (std::vector<std::vector<std::string>>{{"0"}}));
    for (const char* picture : {"crossadmain1.png", "adclose1.png", "adbar1.png", "crossad1.png",
                                "crossad2.png", "crossad3.png", "crossad4.png"})
        EXPECT_TRUE(runner().isPictureVisible(picture)) << picture;
    EXPECT_TRUE(runner().isTextVisible("More Games"));
    EXPECT_EQ(eng::HeadlessRunner::worldCenter(closeButton()),
              eng::Vec2(800 - 70 + 40, 1280 + 8 - 40));
    EXPECT_FLOAT_EQ(closeButton()->getScale(), 0.6f);
    EXPECT_EQ(largePicture()->getPosition(), eng::Vec2(400, 1280 - 320));

    // One frame in, each tile has just left its starting place, a slide offset away.
    for (int n = 1; n <= 4; ++n) {
        // The quarter turn is there from the first frame; it is the position that slides.
        EXPECT_FLOAT_EQ(tile(n)->getRotation(), 90) << n;
        const eng::Vec2 start = kTileEnd[n] + kSlide[n];
        // The longest slide is 500 (400 across and 300 up, tiles 3 and 4). Spread over one second
        // it gives 500 / 60, about 8.3 per frame, and the extra 1 percent absorbs rounding.
        EXPECT_LT((tile(n)->getPosition() - start).length(), 500.0f / 60 * 1.01f) << n;
    }
    // open() has already used one frame of the slide, so it is taken off here to land on 0.5 s,
    // where an even slide is halfway.
    runner().advance(0.5f - eng::HeadlessRunner::kFrame);
    for (int n = 1; n <= 4; ++n) {
        const eng::Vec2 halfway = kTileEnd[n] + kSlide[n] * 0.5f;
        EXPECT_LT((tile(n)->getPosition() - halfway).length(), 0.5f) << n;
    }
    runner().advance(0.5f);
    // The comparison is exact here: the slide has to finish on its target, not merely near it.
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(tile(n)->getPosition(), kTileEnd[n]) << n;
}

TEST_F(CrossAdTest, TheLandscapeLayoutPlacesTheTilesUnturnedBesideTheBar)
{
    // Set before open(), so that the screen is built with this layout.
    CrossAds::orientation = 1;
    open();
    runner().advance(1);
    // Top-left corners (680, 0), (680, 400), (980, 0), (980, 400) of 300 x 400 tiles.
    const eng::Vec2 ends[5] = {{}, {830, 1080}, {830, 680}, {1130, 1080}, {1130, 680}};
    // Tile 1's corner (680, 0), measured from the top, gives the centre (680 + 150, 1280 - 0 -
    // 200) = (830, 1080); tile 4's (980, 400) gives (1130, 680).
    for (int n = 1; n <= 4; ++n) {
        EXPECT_EQ(tile(n)->getPosition(), ends[n]) << n;
        EXPECT_FLOAT_EQ(tile(n)->getRotation(), 0) << n;
    }
    EXPECT_EQ(eng::HeadlessRunner::worldCenter(closeButton()), eng::Vec2(-5 + 40, 1280 + 5 - 40));
    int titles = 0;
    for (eng::Node* n : runner().findAllByType("Label")) {
        if (n->displayedText() != "More Games") continue;
        EXPECT_FLOAT_EQ(n->getRotation(), -90);
        ++titles;
    }
    // Without the count the loop would pass even if no label carried the title.
    EXPECT_EQ(titles, 1);
}

TEST_F(CrossAdTest, ThePulsingTileIsDrawnAnewAtEveryStartUniformly)
{
    // The tile is the draw's two low bits plus one.
    struct Case {
        uint32_t draw;
        int tile;
    };
    // The last two draws show that higher bits are ignored: 6 is binary 110, whose low bits 10
    // make 2 and so tile 3, while 0xfffffffd ends in 01 and gives tile 2.
    for (const Case c :
         {Case{0, 1}, Case{1, 2}, Case{2, 3}, Case{3, 4}, Case{6, 3}, Case{0xfffffffdu, 2}}) {
        // The source must be in place before create(), since the tile is already chosen when
        // create() returns.
        eng::setRandomSource(std::make_unique<ScriptedRandom>(std::deque<uint32_t>{c.draw}));
        auto layer = CrossAds::create();
        ASSERT_TRUE(layer);
        EXPECT_EQ(layer->pulsingTile, layer->items()[static_cast<size_t>(c.tile)]) << c.draw;
    }
    // A fixed seed makes the counts below the same on each run.
    eng::setRandomSource(eng::makeSeededRandom(5));
    std::map<int, int> chosen;
    for (int i = 0; i < 800; ++i) {
        auto layer = CrossAds::create();
        const auto& items = layer->items();
        // Counted by place among the items; the large picture would show up as key 0, which the
        // check n >= 1 rejects.
        chosen[static_cast<int>(std::find(items.begin(), items.end(), layer->pulsingTile) -
                                items.begin())]++;
    }
    ASSERT_EQ(chosen.size(), 4u);
    for (const auto& [n, count] : chosen) {
        EXPECT_GE(n, 1);
        // 800 draws over four tiles average 200 each with a standard deviation of about 12, so 50
        // is a margin of four deviations.
        EXPECT_NEAR(count, 200, 50) << "tile " << n;
    }
}

TEST_F(CrossAdTest, TheChosenTilePulsesFromOnePointTwoSecondsForEver)
{
    eng::setRandomSource(std::make_unique<ScriptedRandom>(std::deque<uint32_t>{1})); // tile 2
    open();
    ASSERT_EQ(ads->pulsingTile, tile(2));
    // open() has run one frame already, so the screen's time zero lies one frame before now.
    const double start = runner().now() - eng::HeadlessRunner::kFrame;
    // The pulse's first step comes in the frame after the one-shot fires.
    auto at = [&](double t) { runner().advance(static_cast<float>(start + t - runner().now())); };
    // The scale moves 0.08 in a second, from 1 at 1.2 s to 1.08 at 2.2 s and back by 3.2 s. One
    // frame is therefore worth about 0.08 / 60, and half a frame more is allowed on top.
    constexpr double kWithinAFrame = 0.08 / 60 * 1.5;
    // at() takes a time since the start and advances by the difference, so these calls must stay
    // in rising order.
    at(1.18);
    EXPECT_FLOAT_EQ(tile(2)->getScale(), 1);
    at(1.3);
    EXPECT_GT(tile(2)->getScale(), 1);
    at(2.2);
    EXPECT_NEAR(tile(2)->getScale(), 1.08, kWithinAFrame);
    at(3.2);
    EXPECT_NEAR(tile(2)->getScale(), 1, kWithinAFrame);
    at(4.2);
    EXPECT_NEAR(tile(2)->getScale(), 1.08, kWithinAFrame) << "and again";
    for (int n : {1, 3, 4})
        EXPECT_FLOAT_EQ(tile(n)->getScale(), 1) << n;
}

TEST_F(CrossAdTest, TappingATileAsksTheHostForItsAdAndTheScreenStays)
{
    open();
    // Waits out the one-second slide, so that the tiles are tapped at rest.
    runner().advance(1);
    tapNode(tile(3));
    // The second tap on the same tile shows that a request is not used up by the first.
    tapNode(tile(3));
    tapNode(tile(1));
    using Args = std::vector<std::string>;
    EXPECT_EQ(argsOf("showCrossAd"), (std::vector<Args>{{"3", "1"}, {"3", "1"}, {"1", "1"}}));
    // In JNI terms the host method takes two ints and returns nothing, though the recorded
    // arguments are text.
    EXPECT_EQ(callsTo("showCrossAd")[0].signature, "(II)V");
    EXPECT_EQ(screen(), "CrossAds");
}

TEST_F(CrossAdTest, ThePictureTheCloseButtonAndTheBackKeyLeadToTheSplashWithoutTransition)
{
    enum Way { Picture, Close, BackKey };
    for (Way way : {Picture, Close, BackKey}) {
        SCOPED_TRACE(testing::Message() << "way " << way);
        open();
        // At 0.3 s the tiles are still sliding, so this also shows that the ways on do not wait
        // for the slide to end.
        runner().advance(0.3f);
        if (way == Picture) tapNode(largePicture());
        if (way == Close) tapNode(closeButton());
        if (way == BackKey) runner().backKey();
        EXPECT_EQ(screen(), "SplashScene");
        // One scene on the stack means the splash replaced this screen and was not pushed over it.
        EXPECT_EQ(director().sceneStackSize(), 1u);
        EXPECT_TRUE(callsTo("showCrossAd").empty());
    }
}

TEST_F(CrossAdTest, LeavingBeforeThePulseCancelsIt)
{
    open();
    // Both objects are read after the screen has gone, so the test keeps them alive itself.
    eng::RefPtr<CrossAds> keep(ads);
    eng::RefPtr<eng::Node> pulsing(ads->pulsingTile);
    runner().advance(0.5f);
    // The pulse is due at 1.2 s and must still be pending here; otherwise the later check that it
    // is cancelled would prove nothing.
    ASSERT_TRUE(ads->isScheduled(CrossAds::kPulseKey));
    world().events().keyPressed(eng::KeyCode::Back);
    world().events().keyReleased(eng::KeyCode::Back);
    // No frame is stepped between the key and this check, so the timer has to be gone as soon as
    // the key is handled.
    EXPECT_FALSE(keep->isScheduled(CrossAds::kPulseKey)) << "cancelled as the screen goes";
    // This reaches 2.5 s, well past the 1.2 s at which the tile would have started to grow.
    runner().advance(2);
    EXPECT_FLOAT_EQ(pulsing->getScale(), 1);
    EXPECT_EQ(screen(), "OrblixMenu");
}

TEST_F(CrossAdTest, SeveralWaysOnInOneFrameBuildOneSplashAndOneMenu)
{
    // A first run: the splash asks for the referral key and the device key.
    open();
    // Both points are read up front, because the first press may already take the buttons away.
    const eng::Vec2 close = eng::HeadlessRunner::worldCenter(closeButton());
    const eng::Vec2 picture = eng::HeadlessRunner::worldCenter(largePicture());
    runner().touchBegan(close);
    runner().touchEnded(close);
    world().events().keyReleased(eng::KeyCode::Back);
    runner().touchBegan(picture, 1);
    runner().touchEnded(picture, 1);
    // The first step after all three presses, so they fall within one frame.
    runner().step();
    EXPECT_EQ(screen(), "SplashScene");
    const std::vector<std::string> sent = requests();
    // An empty list would pass the duplicate check below without showing anything.
    ASSERT_FALSE(sent.empty());
    std::vector<std::string> once = sent;
    // unique() compares neighbours only, so equal requests have to be brought together by sorting
    // first.
    std::sort(once.begin(), once.end());
    EXPECT_EQ(std::unique(once.begin(), once.end()), once.end()) << "no request twice";
    int menus = 0;
    std::string last;
    for (int frame = 0; frame < 120; ++frame) {
        runner().step();
        // Counts arrivals at the menu and not frames spent on it: the screens splash, menu, menu
        // add one.
        if (screen() == "OrblixMenu" && last != "OrblixMenu") ++menus;
        last = screen();
    }
    EXPECT_EQ(menus, 1);
    EXPECT_EQ(screen(), "OrblixMenu");
    // Nor once the menu is up (it asks for the player's rank).
    once = requests();
    std::sort(once.begin(), once.end());
    EXPECT_EQ(std::unique(once.begin(), once.end()), once.end())
        << testing::PrintToString(requests());
}

TEST_F(CrossAdTest, AdPicturesFromTheHostAreReadAsUntrustedFiles)
{
    // Taken before the bad files exist, so that the false further down can be put down to them.
    EXPECT_TRUE(CrossAds::isAdready());
    // The host's folder comes before the game's own ad pictures.
    const std::string host = tempDir();
    world().files().setSearchPaths({"gfx", host, "ads1"});
    writeBytes(host + "/crossad2.png", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0});
    // The claimed size comes to about 64 million million pixels, a product that no 32-bit count
    // can hold.
    writeClaimingPng(host + "/crossad3.png", 2147483647u, 30000u);
    EXPECT_FALSE(CrossAds::isAdready());
    // The isAdready() check may have logged these files already; the counts below are to cover the
    // opening of the screen alone.
    clearLog();
    open();
    for (int n = 1; n <= 4; ++n) {
        const eng::Size s = tile(n)->getContentSize();
        const bool bad = n == 2 || n == 3;
        // A refused picture leaves its tile among the items with an empty size, so the other tiles
        // keep their numbers. Comparing with `bad` also demands that tiles 1 and 4 did load.
        EXPECT_EQ(s.width == 0 && s.height == 0, bad) << "tile " << n;
    }
    EXPECT_EQ(logCount("crossad2.png"), 1u);
    EXPECT_EQ(logCount("crossad3.png"), 1u);
    // The rest of the screen works as ever.
    runner().advance(1);
    tapNode(tile(4));
    EXPECT_EQ(argsOf("showCrossAd"), (std::vector<std::vector<std::string>>{{"4", "1"}}));
    runner().backKey();
    EXPECT_EQ(screen(), "SplashScene");
}

} // namespace
