// Timers: intervals, delays, repeat counts, the catch-up rule for long
// frames, and changes made from inside call-backs.
#include "engine/Node.h"
#include "engine/Scheduler.h"
#include "tests/support/WorldTest.h"

#include <gmock/gmock.h>

#include <cmath>
#include <string>
#include <vector>

using namespace eng;

namespace {

// A Ref to schedule on, outside any tree.
struct Target : Ref {};

class SchedulerTest : public WorldTest {
protected:
    Scheduler s;
    RefPtr<Target> target = makeRef<Target>();

    // Steps `seconds` in frames of `frame`.
    static void run(Scheduler& sch, float seconds, float frame)
    {
        const int n = static_cast<int>(std::lround(seconds / frame));
        for (int i = 0; i < n; ++i)
            sch.update(frame);
    }
};

struct CatchUpCase {
    float interval;
    unsigned repeat;
    float delay;
    float frame;
    float seconds;
    int expected;
};

class SchedulerCatchUp : public SchedulerTest, public ::testing::WithParamInterface<CatchUpCase> {};

TEST_P(SchedulerCatchUp, FiresOncePerWholeIntervalWhateverTheFrameLength)
{
    const CatchUpCase c = GetParam();
    int fired = 0;
    std::vector<float> dts;
    s.schedule(
        target.get(), "t", [&](float dt) { ++fired, dts.push_back(dt); }, c.interval, c.repeat,
        c.delay);
    run(s, c.seconds, c.frame);
    EXPECT_EQ(fired, c.expected);
    // Each firing is passed its own share of time, not the frame's.
    for (size_t i = 0; i < dts.size(); ++i)
        EXPECT_FLOAT_EQ(dts[i], (i == 0 && c.delay > 0) ? c.delay : c.interval);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, SchedulerCatchUp,
    ::testing::Values(
        // 0.25 s is exactly 15 frames of 1/60: rounding of the sum must not lose it.
        CatchUpCase{0.25f, Scheduler::kRepeatForever, 0, 1 / 60.0f, 0.25f, 1},
        CatchUpCase{0.25f, Scheduler::kRepeatForever, 0, 1 / 60.0f, 1.0f, 4},
        CatchUpCase{0.25f, Scheduler::kRepeatForever, 0, 1 / 30.0f, 1.0f, 4},
        CatchUpCase{0.25f, Scheduler::kRepeatForever, 0, 1 / 1000.0f, 1.0f, 4},
        // One frame longer than several intervals catches up in that frame.
        CatchUpCase{0.1f, Scheduler::kRepeatForever, 0, 0.35f, 0.35f, 3},
        CatchUpCase{0.25f, Scheduler::kRepeatForever, 0, 1.0f, 1.0f, 4},
        // Repeat counts extra firings and caps the catch-up.
        CatchUpCase{0.1f, 2, 0, 1.0f, 1.0f, 3}, CatchUpCase{0.1f, 2, 0, 1 / 60.0f, 1.0f, 3},
        // Delay before the first firing, then every interval.
        CatchUpCase{1.0f, Scheduler::kRepeatForever, 0.5f, 1 / 60.0f, 2.5f, 3},
        CatchUpCase{1.0f, Scheduler::kRepeatForever, 0.5f, 2.5f, 2.5f, 3}));

TEST_F(SchedulerTest, LeftoverOfALongFrameCarriesOver)
{
    int fired = 0;
    s.schedule(
        target.get(), "t", [&](float) { ++fired; }, 0.1f);
    s.update(0.35f);
    EXPECT_EQ(fired, 3);
    s.update(0.04f); // 0.39 s in all
    EXPECT_EQ(fired, 3);
    s.update(0.01f); // 0.40 s
    EXPECT_EQ(fired, 4);
    EXPECT_NEAR(s.timeToNextEvent(), 0.1f, 1e-5);
}

TEST_F(SchedulerTest, OnceFiresOnceAfterItsDelayAndIsGone)
{
    std::vector<float> dts;
    s.scheduleOnce(
        target.get(), "once", [&](float dt) { dts.push_back(dt); }, 0.2f);
    EXPECT_NEAR(s.timeToNextEvent(), 0.2f, 1e-6);
    run(s, 0.18f, 0.02f);
    EXPECT_TRUE(dts.empty());
    s.update(0.02f);
    ASSERT_EQ(dts.size(), 1u);
    EXPECT_FLOAT_EQ(dts[0], 0.2f);
    s.update(5);
    EXPECT_EQ(dts.size(), 1u);
    EXPECT_FALSE(s.isScheduled(target.get(), "once"));
    EXPECT_EQ(s.timeToNextEvent(), std::numeric_limits<float>::infinity());
}

TEST_F(SchedulerTest, IntervalZeroFiresEveryFrameWithTheFrameTime)
{
    std::vector<float> dts;
    s.schedule(
        target.get(), "frame", [&](float dt) { dts.push_back(dt); }, 0);
    s.update(0.5f);
    s.update(0.01f);
    EXPECT_THAT(dts, ::testing::ElementsAre(0.5f, 0.01f));
    EXPECT_TRUE(s.hasPerFrameUpdates());
}

TEST_F(SchedulerTest, SchedulingAgainUpdatesTheIntervalOnly)
{
    int first = 0, second = 0;
    s.schedule(
        target.get(), "t", [&](float) { ++first; }, 1.0f);
    s.schedule(
        target.get(), "t", [&](float) { ++second; }, 0.5f);
    EXPECT_EQ(s.timerCount(), 1u);
    run(s, 1.0f, 0.05f);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(second, 0);
}

TEST_F(SchedulerTest, CallbackThatCancelsItselfFiresOnceEvenInALongFrame)
{
    int fired = 0;
    s.schedule(
        target.get(), "self",
        [&](float) {
            ++fired;
            s.unschedule(target.get(), "self");
        },
        0.1f);
    s.update(1.0f); // would catch up ten times
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(s.isScheduled(target.get(), "self"));
    EXPECT_EQ(s.timerCount(), 0u);
}

TEST_F(SchedulerTest, CallbackMayCancelOthersAndScheduleNewOnes)
{
    std::vector<std::string> log;
    s.schedule(
        target.get(), "a",
        [&](float) {
            log.push_back("a");
            s.unschedule(target.get(), "b");
            s.scheduleOnce(
                target.get(), "c", [&](float) { log.push_back("c"); }, 0.1f);
        },
        0.5f, 0);
    s.schedule(
        target.get(), "b", [&](float) { log.push_back("b"); }, 0.5f);
    s.update(0.5f);
    EXPECT_THAT(log, ::testing::ElementsAre("a"));
    // The new timer starts counting from the next update, not this one.
    s.update(0.05f);
    EXPECT_THAT(log, ::testing::ElementsAre("a"));
    s.update(0.05f);
    EXPECT_THAT(log, ::testing::ElementsAre("a", "c"));
}

TEST_F(SchedulerTest, LastFiringMayScheduleItsOwnKeyAfresh)
{
    int fired = 0;
    std::function<void(float)> again = [&](float) {
        if (++fired < 3) s.scheduleOnce(target.get(), "again", again, 0.25f);
    };
    s.scheduleOnce(target.get(), "again", again, 0.25f);
    run(s, 2, 1 / 60.0f);
    EXPECT_EQ(fired, 3);
}

TEST_F(SchedulerTest, PausedTargetsStandStillAndResumeWhereTheyWere)
{
    int fired = 0;
    s.schedule(
        target.get(), "t", [&](float) { ++fired; }, 1.0f);
    s.update(0.6f);
    s.pauseTarget(target.get());
    EXPECT_TRUE(s.isTargetPaused(target.get()));
    s.update(10);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(s.timeToNextEvent(), std::numeric_limits<float>::infinity());
    // Timers scheduled on a paused target start paused.
    s.schedule(
        target.get(), "u", [&](float) { fired += 100; }, 0.1f);
    s.update(1);
    EXPECT_EQ(fired, 0);
    s.resumeTarget(target.get());
    s.update(0.4f); // "t" reaches its 1.0 s; "u" fires 4 times
    EXPECT_EQ(fired, 401);
}

// The bookkeeping that spares targets without timers a search: a target
// whose timers all went, paused, keeps the pause for timers made later;
// a pause in one scheduler is not one in another.
TEST_F(SchedulerTest, PauseOutlivesATargetsTimersAndBelongsToOneScheduler)
{
    int fired = 0;
    s.schedule(
        target.get(), "t", [&](float) { ++fired; }, 0.1f);
    s.unscheduleAll(target.get());
    EXPECT_EQ(s.timerCount(), 0u);
    s.pauseTarget(target.get());
    s.scheduleUpdate(target.get(), [&](float) { fired += 10; });
    s.schedule(
        target.get(), "u", [&](float) { fired += 100; }, 0.1f);
    s.update(1);
    EXPECT_EQ(fired, 0);

    Scheduler other;
    EXPECT_FALSE(other.isTargetPaused(target.get()));
    other.pauseTarget(target.get());
    s.resumeTarget(target.get());
    EXPECT_TRUE(other.isTargetPaused(target.get()));
    EXPECT_FALSE(s.isTargetPaused(target.get()));
    s.update(0.1f);
    EXPECT_EQ(fired, 110);
    s.unscheduleUpdate(target.get());
    s.unscheduleAll(target.get());
    s.update(1);
    EXPECT_EQ(fired, 110);
    other.unscheduleAll(target.get());
    EXPECT_FALSE(other.isTargetPaused(target.get()));
}

TEST_F(SchedulerTest, PerFrameUpdatesRunBeforeTimersInOrderOfRegistration)
{
    std::vector<std::string> log;
    auto other = makeRef<Target>();
    s.schedule(
        target.get(), "timer", [&](float) { log.push_back("timer"); }, 0.01f, 0);
    s.scheduleUpdate(other.get(), [&](float) { log.push_back("update2"); });
    s.scheduleUpdate(target.get(), [&](float) { log.push_back("update1"); });
    s.update(0.01f);
    EXPECT_THAT(log, ::testing::ElementsAre("update2", "update1", "timer"));
    s.unscheduleUpdate(other.get());
    log.clear();
    s.update(0.01f);
    EXPECT_THAT(log, ::testing::ElementsAre("update1"));
}

TEST_F(SchedulerTest, TargetDestroyedWithoutUnschedulingIsNeverCalled)
{
    int fired = 0;
    {
        auto doomed = makeRef<Target>();
        s.schedule(
            doomed.get(), "t", [&](float) { ++fired; }, 0.1f);
    }
    s.update(1);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(s.timerCount(), 0u);
}

TEST_F(SchedulerTest, TimeToNextEventIsTheEarliestUnpausedTimer)
{
    s.schedule(
        target.get(), "slow", [](float) {}, 2.0f);
    s.schedule(
        target.get(), "fast", [](float) {}, 0.3f, 0, 0.7f);
    EXPECT_NEAR(s.timeToNextEvent(), 0.7f, 1e-6);
    s.update(0.7f);
    EXPECT_NEAR(s.timeToNextEvent(), 1.3f, 1e-5); // "fast" is done; "slow" at 2.0
    EXPECT_FALSE(s.hasPerFrameUpdates());
}

// Node timers ride on the world's scheduler and wait until the node runs.
TEST_F(SchedulerTest, NodeTimersWaitForTheNodeToEnterAndStopWithCleanup)
{
    auto node = Node::create();
    int fired = 0;
    node->schedule([&](float) { ++fired; }, "tick", 0.1f);
    runner().advance(1);
    EXPECT_EQ(fired, 0); // not in a running scene yet
    runInScene(node);
    runner().advance(0.5f);
    EXPECT_EQ(fired, 5);
    node->removeFromParentAndCleanup(true);
    EXPECT_FALSE(node->isScheduled("tick"));
    runner().advance(1);
    EXPECT_EQ(fired, 5);
}

} // namespace
