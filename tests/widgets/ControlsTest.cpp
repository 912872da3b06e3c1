// Sprites, nine-slice sprites, progress bars and sliders: sizes from the
// real pictures, what is drawn, and sliders driven by touches.
#include "WidgetTest.h"

#include "engine/Actions.h"
#include "engine/ProgressBar.h"
#include "engine/Slider.h"
#include "engine/Sprite.h"

#include <filesystem>

using namespace eng;
using namespace widgets_test;

namespace {

// Adds nothing to WidgetTest; it only gives these tests their own suite name.
class ControlsTest : public WidgetTest {};

} // namespace

TEST_F(ControlsTest, ASpriteTakesThePicturesSizeAndFollowsAChangeOfPicture)
{
    picture("ball1.png", 80, 80);
    picture("ele1.png", 100, 400);
    RefPtr<Sprite> s = Sprite::create("ball1.png");
    EXPECT_EQ(s->getContentSize(), Size(80, 80));
    EXPECT_EQ(s->displayedPicture(), "ball1.png");
    s->setTexture("ele1.png");
    EXPECT_EQ(s->getContentSize(), Size(100, 400));
    EXPECT_EQ(s->getFileName(), "ele1.png");

    // Emptied first so the count below covers only the missing picture.
    clearLog();
    RefPtr<Sprite> missing = Sprite::create("nothing.png");
    // A missing picture still gives a sprite, with no size and nothing to draw, so the lines below
    // can use it.
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->getContentSize(), Size());
    EXPECT_TRUE(drawn(missing.get()).empty());
    EXPECT_EQ(logLines().size(), 1u) << "a missing picture is one log line";
}

TEST_F(ControlsTest, ASpriteDrawsItsWholePictureAndMirrorsInItsBox)
{
    picture("p.png", 40, 20);
    RefPtr<Sprite> s = Sprite::create("p.png");
    s->setColor(Color3B{9, 8, 7});
    s->setFlippedX(true);
    std::vector<DrawCall> calls = drawn(s.get());
    ASSERT_EQ(calls.size(), 1u);
    // Mirroring leaves src and dst as they are; it shows only in the call's world transform,
    // checked below.
    EXPECT_EQ(calls[0].src, Rect(0, 0, 40, 20));
    EXPECT_EQ(calls[0].dst, Rect(0, 0, 40, 20));
    EXPECT_EQ(calls[0].tint, (Color4B{9, 8, 7, 255}));
    // Flipped: the content's left edge lands where its right edge was.
    Affine content = s->nodeToWorldTransform();
    EXPECT_FLOAT_EQ(calls[0].world.apply(Vec2(0, 0)).x, content.apply(Vec2(40, 0)).x);
}

TEST_F(ControlsTest, NineSlicesCoverTheBoxAndKeepTheirCorners)
{
    picture("panel.png", 30, 60);
    RefPtr<NineSliceSprite> panel = NineSliceSprite::create("panel.png");
    EXPECT_EQ(panel->getContentSize(), Size(30, 60));
    struct Case {
        Size box;
        float corner_w, corner_h;
    };
    // Borders default to a third: 10 x 20. A box smaller than two borders shrinks them.
    const Case cases[] = {{Size(770, 125), 10, 20}, {Size(30, 60), 10, 20}, {Size(12, 30), 6, 15}};
    for (const Case& c : cases) {
        panel->setPreferredSize(c.box);
        auto slices = panel->slices();
        // Slices that left a gap or overlapped inside the box would make the summed area differ
        // from the box's own.
        float area = 0;
        for (const auto& s : slices)
            area += s.dst.size.width * s.dst.size.height;
        EXPECT_NEAR(area, c.box.width * c.box.height, 1e-2);
        // The top-left corner: from the picture's top left to the box's top left.
        auto corner = std::find_if(slices.begin(), slices.end(),
                                   [](const auto& s) { return s.src.origin == Vec2(0, 0); });
        // Stops the test here if no slice starts at the picture's origin, since the next lines
        // read through the iterator.
        ASSERT_NE(corner, slices.end());
        // The source corner stays 10 x 20 even where the box is too small, so there the corner is
        // scaled down, not cropped. In the 12 x 30 box it lands in 12 / 2 by 30 / 2, which is 6 x
        // 15.
        EXPECT_EQ(corner->src.size, Size(10, 20));
        // Box y counts upward, so the top corner starts at the height less its own: 125 - 20 = 105
        // in the first case.
        EXPECT_EQ(corner->dst, Rect(0, c.box.height - c.corner_h, c.corner_w, c.corner_h));
    }
    EXPECT_EQ(drawn(panel.get()).size(), panel->slices().size());
}

TEST_F(ControlsTest, AProgressBarShowsThePartItsSettingsSay)
{
    picture("red.png", 40, 584);
    RefPtr<ProgressBar> bar = ProgressBar::create("red.png");
    struct Case {
        Vec2 mid, rate;
        bool reverse;
        float percent;
        Rect shown;
    };
    // The percentage scales only the axis whose rate is 1; the other stays full. The midpoint
    // shares out what is left over: half of 40 is 20 wide, starting at 0.5 * (40 - 20) = 10.
    const Case cases[] = {
        {Vec2(0, 0), Vec2(0, 1), false, 40, Rect(0, 0, 40, 233.6f)},     // upward from the bottom
        {Vec2(0, 1), Vec2(0, 1), false, 50, Rect(0, 292, 40, 292)},      // downward from the top
        {Vec2(0, 0), Vec2(1, 0), false, 25, Rect(0, 0, 10, 584)},        // left to right
        {Vec2(0.5f, 0), Vec2(1, 0), false, 50, Rect(10, 0, 20, 584)},    // from the middle out
        {Vec2(0, 0), Vec2(0, 1), true, 40, Rect(0, 350.4f, 40, 233.6f)}, // reversed: from the top
        {Vec2(0, 0), Vec2(0, 1), false, 150, Rect(0, 0, 40, 584)},       // clamped to full
        {Vec2(0, 0), Vec2(0, 1), false, -5, Rect(0, 0, 40, 0)},          // clamped to empty
    };
    // One bar serves all the cases, so each sets all four settings and nothing carries over from
    // the one before.
    for (const Case& c : cases) {
        bar->setMidpoint(c.mid);
        bar->setBarChangeRate(c.rate);
        bar->setReverseDirection(c.reverse);
        bar->setPercentage(c.percent);
        Rect r = bar->filledRect();
        EXPECT_NEAR(r.origin.x, c.shown.origin.x, 1e-3);
        EXPECT_NEAR(r.origin.y, c.shown.origin.y, 1e-3);
        EXPECT_NEAR(r.size.width, c.shown.size.width, 1e-3);
        EXPECT_NEAR(r.size.height, c.shown.size.height, 1e-3);
    }
    // Drawn from the matching part of the picture (its pixels count from the top).
    bar->setMidpoint(Vec2(0, 0));
    // Set again so that the drawing checks don't depend on which case comes last in the table.
    bar->setBarChangeRate(Vec2(0, 1));
    bar->setReverseDirection(false);
    // A quarter of 584 is 146. The bar's bottom is the picture's last rows, so the source starts
    // at 584 - 146 = 438.
    bar->setPercentage(25);
    std::vector<DrawCall> calls = drawn(bar.get());
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].dst, Rect(0, 0, 40, 146));
    EXPECT_EQ(calls[0].src, Rect(0, 438, 40, 146));
    // An empty bar makes no draw call at all, not one with an empty rectangle.
    bar->setPercentage(0);
    EXPECT_TRUE(drawn(bar.get()).empty());
}

TEST_F(ControlsTest, AProgressActionMovesTheBar)
{
    picture("red.png", 40, 584);
    RefPtr<ProgressBar> bar = ProgressBar::create("red.png");
    scene()->addChild(bar);
    bar->setPercentage(80);
    // Runs from the bar's current 80 down to 0 in one second, so half a second leaves 40.
    bar->runAction(ProgressTo::create(1, 0));
    runner().advance(0.5f);
    EXPECT_NEAR(bar->getPercentage(), 40, 1);
    // Goes on to 1.5 seconds in all, past the action's end: the bar must rest at 0.
    runner().advance(1);
    EXPECT_FLOAT_EQ(bar->getPercentage(), 0);
}

TEST_F(ControlsTest, ASliderFollowsTheFingerAndReportsEveryChange)
{
    // The picture names include a folder, which has to exist before the pictures are made.
    std::filesystem::create_directories(dir_ + "/gui");
    picture("gui/track.png", 400, 20);
    picture("gui/progress.png", 400, 20);
    picture("gui/thumb.png", 40, 40);
    RefPtr<Slider> slider = Slider::create("gui/track.png", "gui/progress.png", "gui/thumb.png");
    slider->setMinimumValue(0);
    slider->setMaximumValue(1);
    // Set after the range, because a value is held within the range.
    slider->setValue(0.5f);
    std::vector<float> values;
    // Attached after the starting value is set, so the list holds only later changes.
    slider->setValueChangedCallback([&](Slider*, float v) { values.push_back(v); });
    slider->setPosition(Vec2(400, 600)); // spans x 200..600
    scene()->addChild(slider);
    // The track is 20 tall and the thumb 40; the content takes the larger height.
    EXPECT_EQ(slider->getContentSize(), Size(400, 40));
    // The thumb's position is in the slider's own space: 0.5 * 400 = 200.
    EXPECT_FLOAT_EQ(slider->getThumb()->getPositionX(), 200);

    // The touch down already sets a value, before any move: (300 - 200) / 400 = 0.25. The end
    // gives (500 - 200) / 400 = 0.75.
    runner().drag(Vec2(300, 600), Vec2(500, 600));
    ASSERT_FALSE(values.empty());
    EXPECT_FLOAT_EQ(values.front(), 0.25f);
    EXPECT_FLOAT_EQ(slider->getValue(), 0.75f);
    EXPECT_FLOAT_EQ(values.back(), 0.75f);
    EXPECT_FLOAT_EQ(slider->getProgress()->getPercentage(), 75);
    EXPECT_FLOAT_EQ(slider->getThumb()->getPositionX(), 300);

    // Past the ends the value stays in its range.
    runner().drag(Vec2(500, 600), Vec2(900, 600));
    // The finger's end at 900 would work out as 1.75.
    EXPECT_FLOAT_EQ(slider->getValue(), 1);
    values.clear();
    // 7 is held to 1, which the slider already has.
    slider->setValue(7);
    EXPECT_TRUE(values.empty()) << "no change, no call";
    // A disabled slider ignores touches; touches beside it are not its own.
    slider->setEnabled(false);
    // If taken, this touch would set (250 - 200) / 400 = 0.125.
    runner().tap(Vec2(250, 600));
    runner().tap(Vec2(400, 700));
    EXPECT_FLOAT_EQ(slider->getValue(), 1);
}
