// The screen layer base: placement in top-left coordinates with real
// picture sizes, the adding rule, dialogs, floating messages and the purge
// of unused pictures.
#include "tests/app/SpineFixture.h"
#include "tests/ui/TestPictures.h"

#include "engine/Director.h"
#include "engine/Texture.h"
#include "ui/GraphicsBase.h"

namespace {

// The smallest concrete screen: initBase without a size makes the layer cover the whole design
// area.
class FullScreen : public GraphicsBase {
public:
    bool init() override { return initBase(); }
};

// Stands in for a dialog of a given size. The using line keeps the inherited init visible, since
// declaring the overload with two floats would otherwise hide it.
class Box : public GraphicsBase {
public:
    using GraphicsBase::init;
    bool init(float w, float h) { return initBase(w, h); }
};

// Gives each test a running scene with an empty full-screen layer in it. Layout calls take y
// downwards from the top, while the engine's positions run upwards from the bottom, so expected
// values below are mostly 1280 minus the y passed in.
class GraphicsBaseTest : public SpineTest {
protected:
    void SetUp() override
    {
        SpineTest::SetUp();
        // Shipped pictures come from gfx and generated ones from the temporary folder. The paths
        // are set before the layer exists, so anything it loads can already be found.
        runner().world().files().setSearchPaths({"gfx", pictures.dir().string()});
        screen = eng::createNode<FullScreen>();
        ASSERT_TRUE(screen);
        auto scene = eng::Scene::create();
        scene->addChild(screen);
        runner().director().runWithScene(scene);
        runner().step();
    }

    // In the engine's upward y the top edge is maxY. A picture of 100 by 50 centred on (60, 1235)
    // gives (10, 1260), which is the layout point (10, 20).
    static eng::Vec2 topLeft(const eng::Node* n)
    {
        const eng::Rect box = n->getBoundingBox();
        return eng::Vec2(box.minX(), box.maxY());
    }

    // Declared before screen and so destroyed after it: the folder object outlives this reference
    // to the layer that uses its pictures.
    TestPictures pictures;
    eng::RefPtr<FullScreen> screen;
};

TEST_F(GraphicsBaseTest, AFullScreenLayerSeesTheWholeDesignArea)
{
    EXPECT_EQ(screen->screenWidth, 800);
    EXPECT_EQ(screen->screenHeight, 1280);
    EXPECT_FLOAT_EQ(screen->width, 800);
    EXPECT_FLOAT_EQ(screen->height, 1280);
    EXPECT_FLOAT_EQ(screen->scaleX, 1);
    EXPECT_FLOAT_EQ(screen->scaleY, 1);
    EXPECT_EQ(screen->visibleOrigin, eng::Vec2(0, 0));
    EXPECT_TRUE(screen->isKeyboardEnabled()) << "the back key reaches every screen";
    EXPECT_FALSE(screen->dialogShown);
    EXPECT_EQ(screen->parentLayer, nullptr);
    EXPECT_FLOAT_EQ(GraphicsBase::U, 40);
}

// The position stored is the centre, worked out from the picture's size. For heart.png, 60 by 54
// at (68, 22), x is 68 + 30 = 98 and y is 1280 - 22 - 27 = 1231.
TEST_F(GraphicsBaseTest, PicturesArePlacedByTheirTopLeftCornerWithTheirRealSizes)
{
    pictures.write("hundred-by-fifty.png", 100, 50);
    struct Case {
        const char* file;
        float x, y;
        eng::Size size;
        eng::Vec2 centre;
    };
    const Case cases[] = {
        {"hundred-by-fifty.png", 10, 20, {100, 50}, {60, 1235}},
        {"dialogback.png", 0, 0, {770, 930}, {385, 815}},
        {"backlevels.png", 0, 0, {800, 1280}, {400, 640}},
        {"heart.png", 68, 22, {60, 54}, {98, 1231}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        eng::Sprite* s = screen->addGraphics(c.x, c.y, c.file);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->getContentSize(), c.size);
        EXPECT_EQ(s->getPosition(), c.centre);
        EXPECT_EQ(topLeft(s), eng::Vec2(c.x, 1280 - c.y));
        EXPECT_EQ(s->getParent(), screen.get());
    }
}

// With a size of zero the centre falls on the requested corner, (30, 1280 - 40). The missing
// picture still uses up a drawing order, so the items after it keep theirs.
TEST_F(GraphicsBaseTest, AMissingPictureIsAnEmptyPictureAndLayoutGoesOn)
{
    eng::Sprite* s = screen->addGraphics(30, 40, "no-such-picture.png");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getContentSize(), eng::Size(0, 0));
    EXPECT_EQ(s->getPosition(), eng::Vec2(30, 1240));
    EXPECT_EQ(screen->zCounter, 1);
}

// zCounter holds the order that the next item will get, so after three items numbered 0 to 2 it
// stands at 3.
TEST_F(GraphicsBaseTest, ItemsWithoutATargetGetDrawingOrdersZeroOneTwo)
{
    eng::Sprite* a = screen->addGraphics(0, 0, "coin.png");
    eng::Label* b = screen->addBMLabel(100, 100, "7", GraphicsBase::U);
    eng::ImageButton* c = screen->addButton(0, 300, "add.png", [](eng::Ref*) {});
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->getLocalZOrder(), 0);
    EXPECT_EQ(b->getLocalZOrder(), 1);
    EXPECT_EQ(c->getParent()->getLocalZOrder(), 2) << "the button's group carries the order";
    EXPECT_EQ(screen->zCounter, 3);
}

// The order given is one more than the number of children the target already has. Two plain nodes
// lead to 3, and each item added then counts as a child for the next, giving 4 and 5.
TEST_F(GraphicsBaseTest, ItemsForATargetLayerGoOnTopOfItsChildren)
{
    auto target = eng::createNode<Box>(400.0f, 300.0f);
    ASSERT_TRUE(target);
    screen->addChild(target);
    target->addChild(eng::Node::create());
    target->addChild(eng::Node::create());
    eng::Sprite* s = screen->addGraphics(10, 20, "coin.png", target.get());
    EXPECT_EQ(s->getParent(), target.get());
    EXPECT_EQ(s->getLocalZOrder(), 3);
    eng::Label* l = screen->addBMLabel(10, 20, "x", GraphicsBase::U, target.get());
    EXPECT_EQ(l->getLocalZOrder(), 4);
    auto node = eng::Node::create();
    screen->addItem(node, target.get());
    EXPECT_EQ(node->getLocalZOrder(), 5);
    EXPECT_EQ(screen->zCounter, 0) << "this layer's own counter is untouched";
}

// Both labels are asked for at y 300, which is 980 from the bottom; the bitmap one ends at 975.
// Size is applied differently too: 40 * 0.7 sets a font size of 28 on the text label, while the
// bitmap label keeps its font and is scaled by 28 / 40 = 0.7.
TEST_F(GraphicsBaseTest, TextLabelsAreCentredOnTheirPointAndBitmapLabelsSitFiveLower)
{
    eng::Label* text = screen->addLabel(200, 300, "Level 3", "Arial", GraphicsBase::U * 0.7f);
    eng::Label* bm = screen->addBMLabel(200, 300, "Level 3", GraphicsBase::U * 0.7f);
    ASSERT_TRUE(text && bm);
    EXPECT_EQ(text->getPosition(), eng::Vec2(200, 980));
    EXPECT_EQ(text->getAnchorPoint(), eng::Vec2(0.5f, 0.5f));
    EXPECT_EQ(text->style().font, GraphicsBase::fontName) << "the font argument is not used";
    EXPECT_FLOAT_EQ(text->style().size, 28);
    EXPECT_EQ(bm->getPosition(), eng::Vec2(200, 975));
    EXPECT_TRUE(bm->isBitmapFont());
    EXPECT_FLOAT_EQ(bm->getScale(), 0.7f);
    EXPECT_FLOAT_EQ(text->getScale(), 1.0f);
    EXPECT_EQ(runner().visibleTexts(), (std::vector<std::string>{"Level 3", "Level 3"}));
}

// This overload follows the text label's rule, without the drop of five: 1280 - 60 = 1220.
TEST_F(GraphicsBaseTest, AnExistingLabelIsPlacedByTheLabelRule)
{
    auto label = eng::Label::createWithTTF("Hi", "Arial", 30);
    screen->addLabel(50, 60, label);
    EXPECT_EQ(label->getPosition(), eng::Vec2(50, 1220));
    EXPECT_EQ(label->getParent(), screen.get());
}

TEST_F(GraphicsBaseTest, AButtonIsPlacedLikeAPictureAloneInAGroupAndTakesRealTouches)
{
    std::vector<eng::Ref*> senders;
    eng::ImageButton* play =
        screen->addButton(128, 755, "play.png", [&](eng::Ref* s) { senders.push_back(s); });
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->getContentSize(), eng::Size(544, 140));
    // Half of 544 by 140 is added to the corner, which puts the centre at (400, 455), the very
    // point tapped below.
    EXPECT_EQ(play->getPosition(), eng::Vec2(128 + 272, 1280 - 755 - 70));
    auto* group = play->getParent();
    ASSERT_NE(group, nullptr);
    EXPECT_STREQ(group->typeName(), "ButtonGroup");
    EXPECT_EQ(group->getChildrenCount(), 1u);
    // The group has to stay at the origin for the button's own position to hold in the layer's
    // coordinates as well.
    EXPECT_EQ(group->getPosition(), eng::Vec2(0, 0));

    runner().tap(eng::Vec2(400, 455));
    ASSERT_EQ(senders.size(), 1u);
    EXPECT_EQ(senders[0], play);
    // The button's left edge is at x 128, so a touch at 100 misses it by 28 and no further sender
    // is recorded.
    runner().tap(eng::Vec2(100, 455)); // left of the button
    EXPECT_EQ(senders.size(), 1u);
}

// The whole-number fields and width and height drop the fraction, 770.6 becoming 770, while the
// content size keeps the exact values. Layout inside a dialog therefore counts from whole units.
TEST_F(GraphicsBaseTest, ADialogBoxIsAnchoredAtItsBottomLeftCorner)
{
    auto dialog = eng::createNode<Box>(770.6f, 930.4f);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->screenWidth, 770);
    EXPECT_EQ(dialog->screenHeight, 930);
    EXPECT_FLOAT_EQ(dialog->width, 770);
    EXPECT_FLOAT_EQ(dialog->height, 930);
    EXPECT_FLOAT_EQ(dialog->scaleX, 1);
    EXPECT_FLOAT_EQ(dialog->scaleY, 1);
    EXPECT_EQ(dialog->getContentSize(), eng::Size(770.6f, 930.4f));
    EXPECT_EQ(dialog->getAnchorPoint(), eng::Vec2(0, 0));
}

// The margins are half of what the dialog leaves free: (800 - 770) / 2 = 15 and (1280 - 930) / 2 =
// 175. The two pictures already on the screen give the dialog order 3, above both.
TEST_F(GraphicsBaseTest, ADialogShownAtTheCentreSitsAt15And175AndCoversItsParent)
{
    screen->addGraphics(0, 0, "backlevels.png");
    screen->addGraphics(0, 0, "coin.png");
    auto dialog = eng::createNode<Box>(770.0f, 930.0f);
    eng::Sprite* back = dialog->addGraphics(0, 0, "dialogback.png");
    screen->showDialogAtCenter(dialog);

    EXPECT_EQ(dialog->getPosition(), eng::Vec2(15, 175));
    EXPECT_EQ(dialog->convertToWorldSpace(eng::Vec2(0, 0)), eng::Vec2(15, 175));
    EXPECT_EQ(dialog->getLocalZOrder(), 3);
    EXPECT_TRUE(screen->dialogShown);
    EXPECT_EQ(dialog->parentLayer, screen.get());
    EXPECT_EQ(dialog->getParent(), screen.get());
    // The dialog's background fills the dialog's box on screen.
    const eng::Vec2 centre = eng::HeadlessRunner::worldCenter(back);
    // Half of 770 by 930 added to the dialog's position gives (400, 640), the middle of the design
    // area.
    EXPECT_EQ(centre, eng::Vec2(15 + 385, 175 + 465));
}

TEST_F(GraphicsBaseTest, MessageBubblesRiseThenDisappear)
{
    struct Case {
        const char* kind;
        float seconds, rise;
    };
    // Text bubbles rise by 150 and bitmap ones by 100; the long variant covers the same distance
    // in 5 seconds instead of 1.4.
    for (const Case c :
         {Case{"text", 3.0f, 150}, Case{"bitmap", 1.4f, 100}, Case{"bitmap long", 5.0f, 100}}) {
        SCOPED_TRACE(c.kind);
        eng::Label* bubble = nullptr;
        const std::string kind = c.kind;
        if (kind == "text")
            bubble = screen->showMessageBubble(400, 640, "Great!", 48, 100);
        else if (kind == "bitmap")
            bubble = screen->showMessageBubbleBM(400, 640, "Great!", 32, 100);
        else
            bubble = screen->showMessageBubbleBMLong(400, 640, "Great!", 32, 100);
        ASSERT_NE(bubble, nullptr);
        const eng::RefPtr<eng::Label> hold(bubble); // to read it after it has gone
        const float startY = bubble->getPositionY();
        // Layout y 640 is also 640 from the bottom, and the bitmap kinds start five lower, as
        // bitmap labels do.
        EXPECT_FLOAT_EQ(startY, kind == "text" ? 640 : 635);
        const double shown = runner().now();

        // Stopping a tenth of a second early catches the bubble still on its way, above its start
        // but short of its target.
        runner().advance(c.seconds - 0.1f);
        ASSERT_NE(bubble->getParent(), nullptr);
        EXPECT_GT(bubble->getPositionY(), startY);
        EXPECT_LT(bubble->getPositionY(), startY + c.rise);
        EXPECT_TRUE(runner().isTextVisible("Great!"));

        // The move ends exactly on its target, and the bubble goes at once.
        while (bubble->getParent() && runner().now() - shown < c.seconds + 1)
            runner().step();
        // The loop above goes frame by frame and gives up one second late, so a bubble that never
        // leaves fails here instead of hanging the test.
        EXPECT_EQ(bubble->getParent(), nullptr);
        // Time moves in whole frames, so the end may be noticed up to one frame off; the extra
        // hundredth allows for rounding.
        EXPECT_NEAR(runner().now() - shown, c.seconds, 1.01 * eng::HeadlessRunner::kFrame);
        EXPECT_FLOAT_EQ(bubble->getPositionY(), startY + c.rise);
        EXPECT_FALSE(runner().isTextVisible("Great!"));
    }
}

TEST_F(GraphicsBaseTest, AScreenThatGoesPurgesThePicturesNothingUsesAnyMore)
{
    pictures.write("only-on-this-screen.png", 30, 30);
    eng::TextureCache& cache = runner().world().textures();
    auto shared = eng::Sprite::create("coin.png"); // still used after the screen goes
    {
        // The inner block ends this screen's life, and the purge comes with it. One of its
        // pictures is used nowhere else; the other is still held by shared.
        auto other = eng::createNode<FullScreen>();
        other->addGraphics(0, 0, "only-on-this-screen.png");
        other->addGraphics(0, 0, "coin.png");
    }
    const size_t after = cache.size();
    // Loading the picture again serves as the probe: had it stayed in the cache, the size would
    // not have grown.
    auto probe = eng::Sprite::create("only-on-this-screen.png");
    EXPECT_EQ(cache.size(), after + 1) << "its picture had left the cache";
    probe.reset();
    EXPECT_NE(shared->getTexture(), nullptr);
    EXPECT_FALSE(shared->getTexture()->isEmpty());
}

} // namespace
