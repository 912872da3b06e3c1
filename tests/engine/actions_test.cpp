// Actions: exact end times and end states whatever the frame length, each
// call-back once, compositions handing over unused time, reverses, and
// what clean-up and removal do to running actions.
#include "engine/ActionManager.h"
#include "engine/Actions.h"
#include "engine/ProgressBar.h"
#include "engine/Sprite.h"
#include "tests/support/WorldTest.h"

#include <gmock/gmock.h>

#include <cmath>
#include <limits>

using namespace eng;

namespace {

// Runs actions on nodes of a live scene in frames of chosen lengths and checks where the nodes end
// up and in which frame the call-backs fire. The fixture holds one `node` in the running scene.
// The tests in `ActionsByFrame` are repeated for five frame lengths, since results must not depend
// on them. A few tests call `step` on an action directly to see the time it hands back. Infinity
// is the answer expected from `timeToNextEvent` when nothing more is to come.
constexpr float kInf = std::numeric_limits<float>::infinity();

class ActionsTest : public WorldTest {
protected:
    // `node` is declared further down, but its initialiser runs before this body, so it already
    // exists here.
    ActionsTest() { runInScene(node); }

    // Steps frames of `frame` until `seconds` have passed (the last frame
    // may end past it).
    void runFor(float seconds, float frame)
    {
        // The epsilon in the loop stops a clock that lands a hair short of the end through
        // rounding from adding a whole extra frame.
        const double end = runner().now() + seconds;
        while (runner().now() + kTimeEpsilon < end)
            runner().step(frame);
    }

    // The end of the first frame of length `frame` that reaches `t`.
    static double frameEndReaching(double t, float frame)
    {
        // For t = 0.13 and frames of 0.07, 0.13 / 0.07 is about 1.86, rounded up to 2 frames, so
        // 0.14. Taking off the epsilon keeps a moment that falls on a frame's end from being
        // pushed into the next frame by rounding.
        return std::ceil((t - kTimeEpsilon) / frame) * frame;
    }

    RefPtr<Node> node = Node::create();
};

// The parameter is the frame length in seconds, taken from the list further down.
class ActionsByFrame : public ActionsTest, public ::testing::WithParamInterface<float> {};

TEST_P(ActionsByFrame, SequenceEndsOnTargetsAndFiresEachCallbackOnceInTheRightFrame)
{
    const float frame = GetParam();
    const double start = runner().now();
    struct Fired {
        int count = 0;
        double at = -1;
        Vec2 pos;
    } a, b, c;
    // Each call-back notes the time since the start and where the node stood at that moment, so a
    // part that had not quite finished, or the next one starting early, would show.
    auto record = [&](Fired& f) {
        return CallFunc::create([&f, start, this] {
            ++f.count;
            f.at = runner().now() - start;
            f.pos = node->getPosition();
        });
    };
    node->setPosition(10, 10);
    // The parts end at 0.13, 0.33 and 0.43 s. With frames of 0.07 the call-backs are due at 0.14,
    // 0.35 and 0.49; with one frame of 1.5 all three fire in it, still in order and each with its
    // own position.
    node->runAction(Sequence::create({MoveTo::create(0.13f, Vec2(100, 0)), record(a),
                                      MoveBy::create(0.2f, Vec2(0, 50)), record(b),
                                      DelayTime::create(0.1f), record(c)}));
    // Two frames more than the action needs, so that a call-back firing twice would be counted.
    runFor(0.43f + 2 * frame, frame);

    for (const Fired* f : {&a, &b, &c})
        EXPECT_EQ(f->count, 1);
    // Call-backs see the part before them finished exactly.
    EXPECT_EQ(a.pos, Vec2(100, 0));
    EXPECT_EQ(b.pos, Vec2(100, 50));
    EXPECT_EQ(node->getPosition(), Vec2(100, 50));
    // ...in the first frame that reaches their moment, whatever the frame length.
    EXPECT_NEAR(a.at, frameEndReaching(0.13, frame), 1e-4);
    EXPECT_NEAR(b.at, frameEndReaching(0.33, frame), 1e-4);
    EXPECT_NEAR(c.at, frameEndReaching(0.43, frame), 1e-4);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_P(ActionsByFrame, RepeatsFireOncePerCycleEvenWhenOneFrameCoversMany)
{
    const float frame = GetParam();
    int finite = 0, forever = 0;
    node->runAction(Repeat::create(
        Sequence::create({DelayTime::create(0.1f), CallFunc::create([&] { ++finite; })}), 5));
    node->runAction(RepeatForever::create(
        Sequence::create({DelayTime::create(0.25f), CallFunc::create([&] { ++forever; })})));
    runFor(1.0f, frame);
    EXPECT_EQ(finite, 5);
    // Takes the clock as the time since the action began, so it must still read zero when the test
    // starts. Frames of 0.07 stop at 1.05 s, which gives 4 rounds; the single frame of 1.5 s gives
    // 6.
    EXPECT_EQ(forever, static_cast<int>(std::floor((runner().now() + kTimeEpsilon) / 0.25)));
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u); // the endless one
}

TEST_P(ActionsByFrame, SpawnEndsWithItsLongestPartAndHandsOnTheRest)
{
    const float frame = GetParam();
    const double start = runner().now();
    double doneAt = -1;
    int inner = 0;
    // The parts last 0.3, 0.1 and 0.05 s, so the spawn lasts 0.3 s. The call-back behind it must
    // fire in the frame that reaches 0.3 s, which is at 0.35 s for frames of 0.07.
    node->runAction(Sequence::create(
        {Spawn::create(
             {MoveBy::create(0.3f, Vec2(30, 0)), ScaleTo::create(0.1f, 2.0f),
              Sequence::create({DelayTime::create(0.05f), CallFunc::create([&] { ++inner; })})}),
         CallFunc::create([&] { doneAt = runner().now() - start; })}));
    runFor(0.3f + 2 * frame, frame);
    EXPECT_EQ(inner, 1);
    EXPECT_EQ(node->getPosition(), Vec2(30, 0));
    EXPECT_EQ(node->getScale(), 2.0f);
    EXPECT_NEAR(doneAt, frameEndReaching(0.3, frame), 1e-4);
}

// 1/30, 1/60 and 1/1000 s frames, a frame that does not divide the parts,
// and one frame longer than the whole action.
INSTANTIATE_TEST_SUITE_P(Frames, ActionsByFrame,
                         ::testing::Values(1 / 30.0f, 1 / 60.0f, 1 / 1000.0f, 0.07f, 1.5f));

TEST_F(ActionsTest, StepReturnsTheTimeItDidNotUse)
{
    auto move = MoveBy::create(0.5f, Vec2(10, 0));
    move->startWithTarget(node.get());
    EXPECT_FLOAT_EQ(move->step(0.3f), 0);
    EXPECT_FALSE(move->isDone());
    EXPECT_NEAR(move->timeToNextEvent(), 0.2f, 1e-6);
    // 0.2 s of the move was left, so a step of 0.45 s gives 0.25 s back. A sequence needs that
    // remainder to start its next part in the same frame.
    EXPECT_NEAR(move->step(0.45f), 0.25f, 1e-6);
    EXPECT_TRUE(move->isDone());
    EXPECT_EQ(move->timeToNextEvent(), kInf);

    auto call = CallFunc::create([] {});
    call->startWithTarget(node.get());
    EXPECT_FLOAT_EQ(call->step(0.02f), 0.02f); // an instant uses no time
}

TEST_F(ActionsTest, TimeToNextEventSeesInstantPartsInsideEndlessActions)
{
    auto seq = Sequence::create(
        {MoveBy::create(0.13f, Vec2(1, 0)), CallFunc::create([] {}), DelayTime::create(1)});
    seq->startWithTarget(node.get());
    // The call-back after the move is the event here, 0.13 s away; the sequence itself ends only
    // at 1.13 s.
    EXPECT_NEAR(seq->timeToNextEvent(), 0.13f, 1e-6);

    auto pulse = RepeatForever::create(
        Sequence::create({ScaleTo::create(0.2f, 0.7f), ScaleTo::create(0.2f, 1.0f)}));
    pulse->startWithTarget(node.get());
    EXPECT_EQ(pulse->timeToNextEvent(), kInf); // nothing observable ever happens at a moment

    auto ticking =
        RepeatForever::create(Sequence::create({DelayTime::create(0.4f), CallFunc::create([] {})}));
    ticking->startWithTarget(node.get());
    ticking->step(0.5f);
    // One round takes 0.4 s. After 0.5 s the second round is 0.1 s old, so its call-back is 0.3 s
    // away.
    EXPECT_NEAR(ticking->timeToNextEvent(), 0.3f, 1e-5);
}

TEST_F(ActionsTest, EndlessInstantRunsOncePerFrame)
{
    int calls = 0;
    // An instant uses up no time, so repeating it until the frame's time is spent would never end.
    // One round per frame is the rule instead.
    node->runAction(RepeatForever::create(CallFunc::create([&] { ++calls; })));
    runner().step(0.5f);
    runner().step(0.5f);
    EXPECT_EQ(calls, 2);
}

TEST_F(ActionsTest, EveryActionEndsExactlyOnItsTarget)
{
    node->setPosition(0.1f, 0.7f);
    node->setRotation(350);
    node->setOpacity(200);
    auto bar = ProgressBar::create("missing-bar.png");
    node->addChild(bar);
    node->runAction(MoveTo::create(0.37f, Vec2(123.456f, -7.89f)));
    node->runAction(RotateTo::create(0.37f, 10)); // the short way, through 360
    node->runAction(FadeTo::create(0.37f, 17));
    node->runAction(ScaleTo::create(0.37f, 0.3f, 1.7f));
    bar->runAction(ProgressTo::create(0.37f, 60));
    runner().step(0.185f);
    // From 350 to 10 the short way is 20 degrees forward, so half of the 0.37 s brings it to 360.
    // At the end the node must read 10, not 370.
    EXPECT_NEAR(node->getRotation(), 360, 0.01);
    EXPECT_NEAR(bar->getPercentage(), 30, 0.01);
    // From 0.185 s these frames pass 0.37 without landing on it, so the last step overshoots. The
    // checks below compare exactly, since the end values must be the targets themselves and not a
    // sum of steps.
    runFor(0.3f, 0.07f);
    EXPECT_EQ(node->getPosition(), Vec2(123.456f, -7.89f));
    EXPECT_EQ(node->getRotation(), 10);
    EXPECT_EQ(node->getOpacity(), 17);
    EXPECT_EQ(node->getScaleX(), 0.3f);
    EXPECT_EQ(node->getScaleY(), 1.7f);
    EXPECT_EQ(bar->getPercentage(), 60);
}

TEST_F(ActionsTest, ReversesUndoTheirByActions)
{
    node->setPosition(5, 5);
    // Played forward, this leaves the node at (45, -15), scaled by 2, turned by 90 degrees,
    // transparent and hidden. Every one of these has to be undone, in another 0.5 s.
    auto there = Sequence::create({MoveBy::create(0.1f, Vec2(40, -20)), ScaleBy::create(0.1f, 2),
                                   RotateBy::create(0.1f, 90), FadeOut::create(0.1f),
                                   DelayTime::create(0.1f), Hide::create()});
    auto back = there->reverse();
    ASSERT_TRUE(back);
    node->runAction(Sequence::create({there, dynamicRefCast<FiniteTimeAction>(back)}));
    runFor(1.5f, 1 / 60.0f);
    EXPECT_EQ(node->getPosition(), Vec2(5, 5));
    EXPECT_FLOAT_EQ(node->getScale(), 1);
    EXPECT_FLOAT_EQ(node->getRotation(), 0);
    EXPECT_EQ(node->getOpacity(), 255);
    EXPECT_TRUE(node->isVisible()); // Hide reversed is Show

    // "To" actions have no reverse, nor do compositions holding one.
    EXPECT_FALSE(MoveTo::create(1, Vec2())->reverse());
    EXPECT_FALSE(
        Sequence::create({MoveBy::create(1, Vec2(1, 1)), ScaleTo::create(1, 2)})->reverse());
    // A scale by 0 cannot be undone, as no factor brings the size back.
    EXPECT_FALSE(ScaleBy::create(1, 0)->reverse());
    EXPECT_TRUE(Repeat::create(MoveBy::create(1, Vec2(1, 0)), 3)->reverse());
}

TEST_F(ActionsTest, CleanupStopsActionsAndRemovalWithoutCleanupKeepsThem)
{
    auto parent = node;
    auto kept = Node::create(), cleaned = Node::create();
    parent->addChild(kept);
    parent->addChild(cleaned);
    int keptCalls = 0, cleanedCalls = 0;
    // The counter is captured by reference, so it must outlive the action.
    auto later = [](int& n) {
        return Sequence::create({DelayTime::create(0.5f), CallFunc::create([&n] { ++n; })});
    };
    kept->runAction(later(keptCalls));
    cleaned->runAction(later(cleanedCalls));
    runner().advance(0.2f);

    // The test's own handle keeps the node alive after its removal, so its actions can still be
    // counted.
    cleaned->removeFromParentAndCleanup(true);
    EXPECT_EQ(cleaned->getNumberOfRunningActions(), 0u);
    kept->removeFromParentAndCleanup(false);
    EXPECT_EQ(kept->getNumberOfRunningActions(), 1u);
    runner().advance(1);
    EXPECT_EQ(keptCalls, 0); // paused while out of the tree
    parent->addChild(kept);  // picks up where it was
    // 0.2 s had passed before the removal, so 0.3 s more just reaches the call-back at 0.5 s. An
    // action that started over would still be waiting, and `keptCalls` would stay 0.
    runner().advance(0.3f);
    EXPECT_EQ(keptCalls, 1);
    EXPECT_EQ(cleanedCalls, 0);
}

TEST_F(ActionsTest, RemoveSelfRemovesTheNodeAndStopsTheRestOfItsAction)
{
    int after = 0;
    // The weak handle sees whether the child is gone. The block below drops the test's strong one,
    // so a child still alive at the end would be held by the engine.
    WeakPtr<Node> weak;
    {
        auto child = Node::create();
        weak = WeakPtr<Node>(child);
        node->addChild(child);
        child->runAction(Sequence::create(
            {DelayTime::create(0.1f), RemoveSelf::create(), CallFunc::create([&] { ++after; })}));
    }
    runner().advance(0.5f);
    EXPECT_EQ(node->getChildrenCount(), 0u);
    EXPECT_EQ(after, 0);
    EXPECT_TRUE(weak.expired()); // nothing kept it alive afterwards
    EXPECT_EQ(world().actions().totalRunningActions(), 0u);
}

TEST_F(ActionsTest, CallbackMayStopItsOwnActionAndStartAnother)
{
    int first = 0, second = 0;
    // The call-back stops the very action it is called from, in the middle of its step. What it
    // starts afterwards has to survive, and the old loop must not go round again: `first` stays 1
    // although 1 s would cover many rounds.
    node->runAction(RepeatForever::create(
        Sequence::create({DelayTime::create(0.1f), CallFunc::create([&] {
                              ++first;
                              node->stopAllActions();
                              node->runAction(MoveBy::create(0.2f, Vec2(10, 0)));
                              node->runAction(CallFunc::create([&] { ++second; }));
                          })})));
    runner().advance(1);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(node->getPosition(), Vec2(10, 0));
}

TEST_F(ActionsTest, ActionStartedDuringAFrameTakesItsFirstStepInTheNext)
{
    // Started by a timer in the frame that covers 0..0.5 s: had it been
    // stepped in that frame, the long frame would have finished it at once.
    node->scheduleOnce([&](float) { node->runAction(MoveBy::create(0.2f, Vec2(100, 0))); }, "start",
                       0.01f);
    runner().step(0.5f);
    EXPECT_EQ(node->getPosition(), Vec2(0, 0));
    // The move's first step: 0.1 s of its 0.2 s, so half of the 100.
    runner().step(0.1f);
    EXPECT_NEAR(node->getPositionX(), 50, 1e-3);
}

TEST_F(ActionsTest, OneActionRunOnTwoNodesRunsACopyOnTheSecond)
{
    auto other = Node::create();
    node->addChild(other);
    auto move = MoveBy::create(0.2f, Vec2(0, 10));
    node->runAction(move);
    // The move is already running on `node`, and an action keeps the state of a single target.
    // Sharing it would mix up the two nodes, so the second run has to work on a copy.
    other->runAction(move);
    runner().advance(0.3f);
    EXPECT_EQ(node->getPosition(), Vec2(0, 10));
    EXPECT_EQ(other->getPosition(), Vec2(0, 10));
}

TEST_F(ActionsTest, TaggedActionsCanBeFoundAndStopped)
{
    auto move = MoveBy::create(1, Vec2(10, 0));
    move->setTag(7);
    node->runAction(move);
    // The same object comes back, so a first run uses the action itself and not a copy.
    EXPECT_EQ(node->getActionByTag(7), move.get());
    node->stopActionByTag(7);
    EXPECT_EQ(node->getActionByTag(7), nullptr);
    runner().advance(1);
    // No frame ran before the stop, so the move never changed the position.
    EXPECT_EQ(node->getPosition(), Vec2(0, 0));
}

TEST_F(ActionsTest, AnimateShowsEachFrameAndRestoresTheOriginalWhenAsked)
{
    auto sprite = Sprite::create("loading1.png");
    node->addChild(sprite);
    Animation anim;
    anim.frames = {"f1.png", "f2.png", "f3.png", "f4.png"};
    anim.delayPerUnit = 0.125f;
    anim.restoreOriginalFrame = true;
    auto animate = Animate::create(anim);
    EXPECT_FLOAT_EQ(animate->getDuration(), 0.5f);
    sprite->runAction(animate);

    std::vector<std::string> seen;
    for (int i = 0; i < 40; ++i) {
        runner().step();
        // Only changes are noted, so each picture appears once however many frames it stays. The
        // sprite's own picture is missing from the front because the first step already shows
        // f1.png; its place at the end is the restoring.
        if (seen.empty() || seen.back() != sprite->getFileName())
            seen.push_back(sprite->getFileName());
    }
    EXPECT_THAT(seen,
                ::testing::ElementsAre("f1.png", "f2.png", "f3.png", "f4.png", "loading1.png"));

    // Without restoring, the sprite keeps the last picture of the animation.
    anim.restoreOriginalFrame = false;
    sprite->runAction(Animate::create(anim));
    runner().advance(1);
    EXPECT_EQ(sprite->getFileName(), "f4.png");
}

} // namespace

// Each node's actions are found through the node: stopping, pausing and
// counting one node's actions leave the others' alone, in any order.
TEST_F(ActionsTest, OneNodesActionsAreStoppedPausedAndCountedApartFromTheOthers)
{
    std::vector<RefPtr<Node>> nodes;
    for (int i = 0; i < 4; ++i) {
        nodes.push_back(Node::create());
        node->addChild(nodes.back());
        nodes.back()->runAction(MoveBy::create(1, Vec2(1, 0)));
        nodes.back()->runAction(RotateBy::create(1, 90));
        nodes.back()->runAction(FadeTo::create(1, 0));
    }
    nodes[1]->stopAllActions();
    nodes[2]->pause();
    // `runAction` hands back the running action, which serves here to stop just that one. Node 3
    // keeps its other three.
    nodes[3]->stopAction(nodes[3]->runAction(MoveBy::create(1, Vec2(100, 0))));
    EXPECT_EQ(nodes[0]->getNumberOfRunningActions(), 3u);
    EXPECT_EQ(nodes[1]->getNumberOfRunningActions(), 0u);
    // Nodes 0, 2 and 3 have three each. The paused node's actions still count as running, though
    // they do not advance.
    EXPECT_EQ(world().actions().totalRunningActions(), 9u);
    runner().advance(0.5f);
    EXPECT_EQ(nodes[2]->getPosition(), Vec2(0, 0)) << "paused";
    nodes[2]->resume();
    // Node 2 lost the first 0.5 s to its pause and needs this whole second to finish. The others
    // reach their ends halfway through it.
    runner().advance(1);
    for (int i : {0, 2, 3}) {
        EXPECT_EQ(nodes[i]->getPosition(), Vec2(1, 0)) << i;
        EXPECT_EQ(nodes[i]->getRotation(), 90) << i;
        EXPECT_EQ(nodes[i]->getOpacity(), 0) << i;
    }
    EXPECT_EQ(nodes[1]->getPosition(), Vec2(0, 0));
    EXPECT_EQ(nodes[1]->getOpacity(), 255);
    EXPECT_EQ(world().actions().totalRunningActions(), 0u);
}

// A node kept beyond its world (a static, a test's handle) no longer
// points at that world's actions, and letting it go under the next world
// touches nothing of the new one.
TEST_F(ActionsTest, NodeOutlivingItsWorldLetsGoCleanlyUnderTheNext)
{
    RefPtr<Node> kept = Node::create();
    // Both actions are still unfinished when the world is replaced below, so the node really has
    // something to let go of.
    kept->runAction(MoveBy::create(5, Vec2(1, 0)));
    kept->runAction(RepeatForever::create(RotateBy::create(1, 90)));
    node->addChild(kept);
    reopen(defaultOptions());
    auto fresh = Node::create();
    runInScene(fresh);
    fresh->runAction(MoveBy::create(1, Vec2(0, 1)));
    // Neither action ever ended by itself, so a count of 0 means the old world's actions went with
    // it.
    EXPECT_EQ(kept->getNumberOfRunningActions(), 0u);
    // Letting go of the old node while `fresh` is moving must leave that move alone, so it still
    // ends at (0, 1).
    kept.reset();
    runner().advance(1);
    EXPECT_EQ(fresh->getPosition(), Vec2(0, 1));
}
