// The headless backend: jumping from event to event gives what stepping
// frame by frame gives; input injection; queries over the tree.
#include "engine/Actions.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "tests/support/WorldTest.h"

#include <gmock/gmock.h>

#include <cmath>
#include <string>
#include <vector>

using namespace eng;
using ::testing::ElementsAre;

namespace {

// Drives the headless runner and checks that the way time is advanced does not change what
// happens. buildScenario sets up one chain of timers, actions and a scene change, which is played
// once by frames and once by jumps, and the two logs are compared. Other tests pin the length of a
// jump: one frame while a node wants updates, the whole limit when nothing is due or the animation
// is stopped. The last ones query the node tree and inject a tap and a drag, with small nodes and
// listeners that show or record known values.
class HeadlessTest : public WorldTest {};

struct Event {
    std::string what;
    double at;
};

// A small game-like chain: one-shot timers that schedule others, actions
// ending in call-backs that schedule timers, a repeating timer that cancels
// itself, an endless pulse and a scene change half-way.
void buildScenario(HeadlessRunner& r, std::vector<Event>& log)
{
    // The callbacks run long after this function returns and capture by copy, so they carry a
    // pointer to the runner. The log is held by reference and must outlive the scene.
    HeadlessRunner* runner = &r;
    auto note = [runner, &log](std::string what) {
        log.push_back({std::move(what), runner->now()});
    };
    auto scene = Scene::create();
    auto ball = Node::create();
    scene->addChild(ball);
    r.director().runWithScene(scene);
    // The pulse never ends and logs nothing. It is there to show that a running action alone does
    // not force single frames, which would break the limit on calls in the test below.
    ball->runAction(RepeatForever::create(
        Sequence::create({ScaleTo::create(0.2f, 0.7f), ScaleTo::create(0.2f, 1.0f)})));

    // A plain pointer, because callbacks stored on the ball that held a counted reference to it
    // would keep it alive in a circle. The scene keeps the ball while they run.
    Node* b = ball.get();
    // The chain in numbers: splash at 0.2 s, the move ends near 0.33 s and logs swap-done, and
    // cascade follows 0.25 s later, near 0.58 s. The first tick at 0.35 s therefore falls between
    // swap-done and cascade.
    scene->scheduleOnce(
        [=](float) {
            note("splash-done");
            b->runAction(
                Sequence::create({MoveBy::create(0.13f, Vec2(100, 0)), CallFunc::create([=] {
                                      note("swap-done");
                                      b->schedule(
                                          [=](float) {
                                              note("cascade");
                                              // Scheduled as repeating, it removes itself by its
                                              // key on the first call, so it appears once in the
                                              // log.
                                              b->unschedule("cascade");
                                          },
                                          "cascade", 0.25f);
                                  }),
                                  MoveBy::create(0.16f, Vec2(-100, 0))}));
        },
        "splash", 0.2f);
    // Copied into the mutable callback below, where the count lives on from tick to tick; this
    // local one stays 0.
    int ticks = 0;
    scene->schedule(
        [=](float) mutable {
            note("tick");
            // The third tick comes near 2.35 s (0.35 + 2 x 1.0). The timer still has repeats left,
            // but they go with the replaced scene, so the log holds three ticks.
            if (++ticks == 3) {
                auto next = Scene::create();
                next->scheduleOnce([=](float) { note("next-scene-timer"); }, "t", 0.3f);
                runner->director().replaceScene(TransitionFadeTR::create(0.5f, next));
            }
        },
        "tick", 1.0f, 5, 0.35f);
}

TEST_F(HeadlessTest, JumpingFromEventToEventMatchesFrameByFrame)
{
    std::vector<Event> frames, jumps;
    buildScenario(runner(), frames);
    while (runner().now() < 4)
        runner().step();

    reopen(defaultOptions());
    buildScenario(runner(), jumps);
    int calls = 0;
    while (runner().now() < 4) {
        // The limit is the time left to 4 s, so the last jump ends where the stepped run ends.
        runner().advanceToNextEvent(4 - static_cast<float>(runner().now()));
        ++calls;
    }

    ASSERT_EQ(jumps.size(), frames.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(frames[i].what);
        EXPECT_EQ(jumps[i].what, frames[i].what);
        // The tolerance is far below one frame (4 s / 240, about 0.0167 s), so an event that lands
        // even one frame off fails.
        EXPECT_NEAR(jumps[i].at, frames[i].at, 1e-4);
    }
    std::vector<std::string> names;
    for (const Event& e : frames)
        names.push_back(e.what);
    EXPECT_THAT(names, ElementsAre("splash-done", "swap-done", "tick", "cascade", "tick", "tick",
                                   "next-scene-timer"));
    EXPECT_LT(calls, 20); // idle frames were skipped (240 frames stepped the other way)
}

TEST_F(HeadlessTest, PerFrameUpdatesForceSingleFrames)
{
    struct Ticker : Node {
        int updates = 0;
        void update(float) override { ++updates; }
    };
    RefPtr<Ticker> t(new Ticker());
    runInScene(t);
    t->scheduleUpdate();
    EXPECT_FLOAT_EQ(runner().advanceToNextEvent(10), HeadlessRunner::kFrame);
    EXPECT_EQ(t->updates, 1);
    t->unscheduleUpdate();
    EXPECT_GT(runner().advanceToNextEvent(10), 9.9f);
}

TEST_F(HeadlessTest, IdleOrStoppedWorldsJumpToTheLimit)
{
    runScene(Scene::create());
    const double start = runner().now();
    const float jumped = runner().advanceToNextEvent(2.5f);
    EXPECT_NEAR(jumped, 2.5f, 1e-4);
    EXPECT_NEAR(runner().now() - start, 2.5, 1e-4);

    director().stopAnimation();
    // A stopped world reports the full limit although its clock stands still. A loop that adds up
    // the returned times ends, while one that waits for now() to move would not.
    EXPECT_FLOAT_EQ(runner().advanceToNextEvent(3), 3);
    EXPECT_NEAR(runner().now() - start, 2.5, 1e-4); // nothing moved
    // advanceUntil gives up at the limit instead of spinning.
    EXPECT_FALSE(runner().advanceUntil([] { return false; }, 5));
}

TEST_F(HeadlessTest, AdvanceUntilStopsAtTheEventThatSatisfiesIt)
{
    auto scene = Scene::create();
    runScene(scene);
    bool done = false;
    scene->scheduleOnce([&](float) { done = true; }, "done", 7.5f);
    const double start = runner().now();
    EXPECT_TRUE(runner().advanceUntil([&] { return done; }, 60));
    // The timer is noticed on a frame, so it may come up to one frame after 7.5 s, but far from
    // the limit of 60.
    EXPECT_NEAR(runner().now() - start, 7.5, HeadlessRunner::kFrame + 1e-4);
}

// A node that shows a text and a picture, for the tree queries.
struct Shown : Node {
    std::string text, picture;
    std::string displayedText() const override { return text; }
    std::string displayedPicture() const override { return picture; }
    const char* typeName() const override { return "Shown"; }
};

RefPtr<Shown> shown(const std::string& text, const std::string& picture)
{
    RefPtr<Shown> n(new Shown());
    n->text = text, n->picture = picture;
    return n;
}

TEST_F(HeadlessTest, TreeQueriesSeeWhatThePlayerSees)
{
    auto scene = Scene::create();
    auto panel = Node::create();
    panel->setName("panel");
    panel->setPosition(100, 200);
    scene->addChild(panel, 1);
    auto score = shown("Score: 10", "board.png");
    score->setTag(7);
    score->setContentSize(Size(40, 20));
    score->setPosition(10, 10);
    panel->addChild(score);
    auto hidden = shown("hidden", "hidden.png");
    hidden->setVisible(false);
    panel->addChild(hidden);
    auto faded = shown("faded", "");
    panel->setOpacity(255);
    faded->setOpacity(0);
    panel->addChild(faded);
    scene->addChild(shown("behind", "bg.png"), -1);
    runScene(scene);

    EXPECT_EQ(runner().findByName("panel"), panel.get());
    EXPECT_EQ(runner().findByTag(7), score.get());
    // All four are counted: type queries go by typeName and include the hidden and the fully
    // transparent node, which the visible queries below leave out.
    EXPECT_EQ(runner().findAllByType("Shown").size(), 4u);
    // The order is that of drawing: "behind" was added last, but its z of -1 puts it before the
    // panel's score.
    EXPECT_THAT(runner().visibleTexts(), ElementsAre("behind", "Score: 10"));
    EXPECT_THAT(runner().visiblePictures(), ElementsAre("bg.png", "board.png"));
    EXPECT_TRUE(runner().isTextVisible("Score: 10"));
    EXPECT_FALSE(runner().isTextVisible("hidden"));
    EXPECT_FALSE(runner().isPictureVisible("hidden.png"));
    // The panel's (100, 200) plus the score's (10, 10) plus half its size (20, 10) gives (130,
    // 220).
    EXPECT_EQ(HeadlessRunner::worldCenter(score.get()), Vec2(130, 220));
}

TEST_F(HeadlessTest, TapAndDragGoThroughTheTouchPath)
{
    auto layer = Layer::create();
    std::vector<std::string> log;
    auto l = TouchListener::create();
    l->onTouchBegan = [&](Touch* t) {
        log.push_back("began " + std::to_string(int(t->getLocation().x)));
        // Accepting the touch is what makes its later moves and its end come to this listener.
        return true;
    };
    l->onTouchMoved = [&](Touch* t) {
        log.push_back("moved " + std::to_string(int(t->getLocation().x)));
    };
    l->onTouchEnded = [&](Touch* t) {
        log.push_back("ended " + std::to_string(int(t->getLocation().x)));
    };
    layer->addTouchListener(l);
    runInScene(layer);
    runner().tap(Vec2(10, 10));
    // Two steps over 100 units give moves at 150 and 200; the end repeats the last place. The tap
    // before it has no move at all.
    runner().drag(Vec2(100, 0), Vec2(200, 0), 2);
    EXPECT_THAT(log, ElementsAre("began 10", "ended 10", "began 100", "moved 150", "moved 200",
                                 "ended 200"));
}

} // namespace
