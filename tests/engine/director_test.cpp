// The director: scene changes at one point of the frame, replace (plain and
// with the tiled fade), push, pop, end, stopping the frame loop, and the
// design resolution letterboxed in frames of other shapes.
#include "engine/ActionManager.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "tests/support/WorldTest.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

using namespace eng;
using ::testing::ElementsAre;

namespace {

// A scene that logs its hooks as "<name>.<hook>".
struct LogScene : Scene {
    // Must be set before the scene is entered, because every hook writes through it.
    // DirectorTest::make does this.
    std::vector<std::string>* log = nullptr;
    void note(const char* hook) { log->push_back(getName() + "." + hook); }
    // The base hook runs first, so a note means that the engine's own part of that step has
    // finished.
    void onEnter() override { Scene::onEnter(), note("enter"); }
    void onEnterTransitionDidFinish() override
    {
        Scene::onEnterTransitionDidFinish(), note("finish");
    }
    void onExitTransitionDidStart() override
    {
        Scene::onExitTransitionDidStart(), note("exitStart");
    }
    void onExit() override { Scene::onExit(), note("exit"); }
};

class DirectorTest : public WorldTest {
protected:
    RefPtr<LogScene> make(const char* name)
    {
        auto s = createNode<LogScene>();
        s->setName(name);
        s->log = &log;
        return s;
    }
    std::vector<std::string> log;
};

TEST_F(DirectorTest, SceneChangeAskedInsideACallbackWaitsForTheNextFrame)
{
    auto first = make("first"), second = make("second");
    runScene(first);
    // Drops the hooks logged while first was entered, so that only the change itself is checked.
    log.clear();
    std::vector<std::string> seenInCallbacks;
    first->scheduleOnce(
        [&](float) {
            director().replaceScene(second);
            seenInCallbacks.push_back(director().getRunningScene()->getName());
        },
        "change", 0.1f);
    // A timer due in the same frame still runs on the old scene.
    first->scheduleOnce(
        [&](float) { seenInCallbacks.push_back(director().getRunningScene()->getName()); },
        "same-frame", 0.1f);
    // Both timers come due within this advance. The director has only queued the change, so the
    // second callback must still see first as the running scene.
    runner().advance(0.1f);
    EXPECT_THAT(seenInCallbacks, ElementsAre("first", "first"));
    EXPECT_TRUE(director().hasPendingSceneChange());
    EXPECT_TRUE(log.empty());

    runner().step(); // the change takes effect at the start of this frame
    EXPECT_EQ(director().getRunningScene(), second.get());
    EXPECT_THAT(log, ElementsAre("first.exitStart", "first.exit", "second.enter", "second.finish"));
}

TEST_F(DirectorTest, ReplacedSceneIsCleanedUpAndReleased)
{
    WeakPtr<Scene> weak;
    int fired = 0;
    {
        auto old = make("old");
        // A weak pointer does not keep the scene alive. Once the block ends and old is gone, only
        // the engine can still hold a reference.
        weak = WeakPtr<Scene>(old.get());
        runScene(old);
        old->schedule([&](float) { ++fired; }, "tick", 0.1f);
        // This action never finishes by itself, so a count of 0 at the end shows that removing the
        // scene stopped it.
        old->runAction(RepeatForever::create(MoveBy::create(1, Vec2(1, 0))));
    }
    runScene(make("new"));
    EXPECT_TRUE(weak.expired());
    runner().advance(1);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(world().actions().totalRunningActions(), 0u);
}

TEST_F(DirectorTest, TiledFadeRunsBothScenesForHalfASecondThenSwapsIn)
{
    // These handles keep both scenes alive after the swap, so splash can still be queried once it
    // has left.
    auto splash = make("splash"), menu = make("menu");
    runScene(splash);
    int splashTicks = 0, menuTicks = 0;
    splash->schedule([&](float) { ++splashTicks; }, "tick", 0.1f);
    menu->schedule([&](float) { ++menuTicks; }, "tick", 0.1f);
    log.clear();

    director().replaceScene(TransitionFadeTR::create(0.5f, menu));
    runner().step();
    // While the fade runs, the running scene is the transition itself, which holds the outgoing
    // and the incoming scene.
    auto* t = dynamic_cast<TransitionFadeTR*>(director().getRunningScene());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getOutScene(), splash.get());
    EXPECT_EQ(runner().root(), menu.get()); // queries look at the incoming scene
    // Only half of the hooks run at the start. The exit of splash and the finish of menu wait
    // until the fade is over.
    EXPECT_THAT(log, ElementsAre("splash.exitStart", "menu.enter"));

    runner().advance(0.45f);
    EXPECT_NE(dynamic_cast<TransitionScene*>(director().getRunningScene()), nullptr);
    EXPECT_TRUE(splash->isRunning());
    // The step that installed the transition already used one frame of the fade. One frame, 0.45
    // and this remainder add up to exactly 0.5 seconds.
    runner().advance(0.5f - 0.45f - HeadlessRunner::kFrame);
    EXPECT_EQ(director().getRunningScene(), menu.get());
    EXPECT_THAT(log, ElementsAre("splash.exitStart", "menu.enter", "splash.exit", "menu.finish"));
    EXPECT_FALSE(splash->isRunning());
    // Both scenes' timers ran during the fade; the old one's stopped after it.
    EXPECT_EQ(menuTicks, 5);
    EXPECT_EQ(splashTicks, 5);
    runner().advance(1);
    EXPECT_EQ(splashTicks, 5);
}

TEST_F(DirectorTest, PushedOverSceneFreezesAndResumesWhereItWas)
{
    auto menu = make("menu"), board = make("board");
    runScene(menu);
    int ticks = 0;
    menu->schedule([&](float) { ++ticks; }, "tick", 1.0f);
    // Leaves the one-second timer at 0.6, so 0.4 seconds must remain when the scene comes back.
    runner().advance(0.6f);
    log.clear();

    director().pushScene(board);
    runner().step();
    // The stack count includes the running scene: menu below and board on top.
    EXPECT_EQ(director().sceneStackSize(), 2u);
    EXPECT_THAT(log, ElementsAre("menu.exitStart", "menu.exit", "board.enter", "board.finish"));
    runner().advance(5);
    EXPECT_EQ(ticks, 0);

    log.clear();
    director().popScene();
    runner().step();
    EXPECT_EQ(director().getRunningScene(), menu.get());
    EXPECT_THAT(log, ElementsAre("board.exitStart", "board.exit", "menu.enter", "menu.finish"));
    // The step that popped board already gave menu one frame. With it, 0.6 + 0.4 reaches 1.0 and
    // the timer fires once; had the 5 seconds under board counted, it would have fired earlier.
    runner().advance(0.4f - HeadlessRunner::kFrame);
    EXPECT_EQ(ticks, 1);
}

TEST_F(DirectorTest, PoppingTheLastSceneOrEndingStopsEverything)
{
    runScene(make("only"));
    log.clear();
    director().popScene();
    // A pop waits for the next frame like any other scene change, so the director ends only in
    // this step.
    runner().step();
    EXPECT_TRUE(director().hasEnded());
    EXPECT_EQ(director().getRunningScene(), nullptr);
    EXPECT_THAT(log, ElementsAre("only.exitStart", "only.exit"));
    const double t = runner().now();
    runner().advance(1);
    // Once the director has ended, advancing the runner no longer moves the clock.
    EXPECT_EQ(runner().now(), t);
}

TEST_F(DirectorTest, ChangesQueuedTogetherApplyInOrder)
{
    runScene(make("a"));
    director().pushScene(make("b"));
    director().pushScene(make("c"));
    director().popScene();
    runner().step();
    // The queue gives a, then a b, then a b c, and the pop leaves a b. Applying only the last
    // request, or applying them out of order, would give another stack.
    EXPECT_EQ(director().sceneStackSize(), 2u);
    EXPECT_EQ(director().getRunningScene()->getName(), "b");
}

TEST_F(DirectorTest, StoppedFrameLoopFreezesTimersActionsAndTime)
{
    auto scene = make("s");
    runScene(scene);
    auto n = Node::create();
    scene->addChild(n);
    int ticks = 0;
    scene->schedule([&](float) { ++ticks; }, "tick", 0.5f);
    n->runAction(MoveBy::create(1, Vec2(100, 0)));
    // Half of the timer's 0.5 seconds and a quarter of the move, so the node stands at 25.
    runner().advance(0.25f);
    director().stopAnimation(); // the app goes to the background
    const double t = runner().now();
    runner().advance(10);
    EXPECT_EQ(runner().now(), t);
    EXPECT_EQ(ticks, 0);
    EXPECT_NEAR(n->getPositionX(), 25, 0.01);
    director().startAnimation();
    // The 10 seconds spent stopped are not made up. The timer reaches 0.25 + 0.25 and fires once,
    // and the node moves on from 25 to 50.
    runner().advance(0.25f);
    EXPECT_EQ(ticks, 1);
    EXPECT_NEAR(n->getPositionX(), 50, 0.01);
}

TEST_F(DirectorTest, TheDesignAreaShowsWholeAtItsOwnShapeWithBars)
{
    director().setDesignResolutionSize(800, 1280);
    struct Case {
        Size frame;
        Vec2 framePoint;  // a frame pixel (origin top left)
        Vec2 designPoint; // where it lands in design space
    };
    // The scale is the smaller of the two frame-to-design ratios, and the rest is split into two
    // equal bars. For 1600 by 1280 it is min(2, 1) = 1, which leaves (1600 - 800) / 2 = 400 at
    // each side. Frame y runs down and design y runs up: in a 400 by 640 frame the scale is 0.5,
    // so pixel row 160 is 320 design units below the top, at 960.
    const Case cases[] = {
        {Size(400, 640), Vec2(0, 0), Vec2(0, 1280)},         // same shape: covers the frame
        {Size(400, 640), Vec2(100, 160), Vec2(200, 960)},    //
        {Size(1600, 1280), Vec2(400, 0), Vec2(0, 1280)},     // wide: bars of 400 at the sides
        {Size(1600, 1280), Vec2(1200, 1280), Vec2(800, 0)},  //
        {Size(1600, 1280), Vec2(200, 640), Vec2(-200, 640)}, // in the left bar: outside
        {Size(800, 1680), Vec2(0, 200), Vec2(0, 1280)},      // tall: bars of 200 above and below
        {Size(800, 1680), Vec2(400, 1480), Vec2(400, 0)},    //
        {Size(400, 800), Vec2(200, 400), Vec2(400, 640)},    // the centre stays the centre
    };
    for (const Case& c : cases) {
        director().setFrameSize(c.frame);
        const Vec2 d = director().frameToDesign(c.framePoint);
        EXPECT_NEAR(d.x, c.designPoint.x, 1e-3) << c.frame.width << "x" << c.frame.height;
        EXPECT_NEAR(d.y, c.designPoint.y, 1e-3) << c.frame.width << "x" << c.frame.height;
        // The way back must hold for points in the bars too, so neither conversion may clamp to
        // the design area.
        const Vec2 back = director().designToFrame(c.designPoint);
        EXPECT_NEAR(back.x, c.framePoint.x, 1e-3);
        EXPECT_NEAR(back.y, c.framePoint.y, 1e-3);
    }
    // Whatever the frame, a layer sees the whole design area.
    EXPECT_EQ(director().getVisibleSize(), Size(800, 1280));
    EXPECT_EQ(director().getVisibleOrigin(), Vec2(0, 0));
    EXPECT_DOUBLE_EQ(director().getAnimationInterval(), 1.0 / 60.0);
}

TEST_F(DirectorTest, TiledFadeSweepsFromBottomLeftToTopRight)
{
    constexpr int W = TransitionFadeTR::kGridW, H = TransitionFadeTR::kGridH;
    for (int x = 0; x < W; ++x) {
        for (int y = 0; y < H; ++y) {
            EXPECT_EQ(TransitionFadeTR::tileReveal(x, y, W, H, 0), 0);
            EXPECT_EQ(TransitionFadeTR::tileReveal(x, y, W, H, 1), 1);
            // Carries the previous reveal along, so each tile must open steadily and never close
            // again. The exact ends, 0 and 1, are checked above because adding 0.05f repeatedly
            // may not land on 1.
            float last = 0;
            for (float t = 0; t <= 1; t += 0.05f) {
                float r = TransitionFadeTR::tileReveal(x, y, W, H, t);
                EXPECT_GE(r, last);
                last = r;
            }
        }
    }
    for (float t : {0.1f, 0.3f, 0.5f, 0.7f, 0.9f}) {
        // The corner tiles must differ strictly at every sampled time, while neighbours may be
        // equal, since both can be fully covered or fully open.
        EXPECT_GT(TransitionFadeTR::tileReveal(0, 0, W, H, t),
                  TransitionFadeTR::tileReveal(W - 1, H - 1, W, H, t));
        EXPECT_GE(TransitionFadeTR::tileReveal(3, 4, W, H, t),
                  TransitionFadeTR::tileReveal(4, 4, W, H, t));
    }
}

TEST_F(DirectorTest, TransitionDrawsTheIncomingSceneAndTheTilesStillCovering)
{
    // Counts draws of each scene's marker node.
    struct Marker : Node {
        int* draws = nullptr;
        void draw(Renderer&, const Affine&, uint8_t) override { ++*draws; }
    };
    int oldDraws = 0, newDraws = 0;
    auto withMarker = [](int* counter) {
        auto s = Scene::create();
        RefPtr<Marker> m(new Marker());
        m->draws = counter;
        s->addChild(m);
        return s;
    };
    runScene(withMarker(&oldDraws));
    director().replaceScene(TransitionFadeTR::create(0.5f, withMarker(&newDraws)));
    // Half of the 0.5 second fade, a point where some tiles are open and others still cover the
    // new scene.
    runner().step(0.25f);
    // Cleared so that only the explicit drawScene below is counted.
    oldDraws = newDraws = 0;
    NullRenderer r;
    director().drawScene(r);
    EXPECT_EQ(newDraws, 1);
    EXPECT_GT(oldDraws, 0); // once per covered run or shrinking tile
}

} // namespace
