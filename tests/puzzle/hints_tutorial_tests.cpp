// The first level's tutorial: the scripted colours of the first new balls,
// and the hand that shows each step's swap, hides while a clearing runs and
// leaves at step 7.
#include "tests/puzzle/PuzzleFixture.h"

namespace {
constexpr float kH = 1280;

class TutorialTest : public PuzzleTest {
protected:
    eng::Vec2 hand() const { return scene->handSprite->getPosition(); }
    // Frames until the hand's next stop (each stop flips its phase); the time taken.
    float untilNextStop()
    {
        const int phase = scene->handPhase;
        float t = 0;
        while (scene->handSprite && scene->handPhase == phase && t < 3) {
            runner.step();
            t += eng::HeadlessRunner::kFrame;
        }
        return t;
    }
};

TEST_F(TutorialTest, HandWalksThePointsOfEachStep)
{
    startBuilt(0);
    ASSERT_NE(scene->handSprite, nullptr);
    EXPECT_TRUE(runner.isPictureVisible("handland.png"));
    EXPECT_NEAR(untilNextStop(), 0.5f, 0.02f);
    EXPECT_EQ(hand(), eng::Vec2(560, kH - 430)); // its first stop

    struct Leg {
        int step;
        eng::Vec2 phase1, other;
        float seconds1, secondsOther;
    };
    const Leg legs[] = {
        {1, {470, kH - 470}, {570, kH - 470}, 0.5f, 0.5f},
        {2, {470, kH - 470}, {470, kH - 570}, 0.5f, 0.5f},
        {3, {370, kH - 870}, {470, kH - 870}, 0.5f, 0.5f},
        {4, {170, kH - 770}, {270, kH - 770}, 0.5f, 0.5f},
        {5, {570, kH - 870}, {570, kH - 970}, 0.5f, 0.5f},
        {6, {400, kH - 170}, {400, kH - 470}, 0.0f, 1.5f},
    };
    for (const Leg& leg : legs) {
        SCOPED_TRACE("step " + std::to_string(leg.step));
        // Start the step's walk from phase 1, as the hand does at a new step.
        scene->handSprite->stopAllActions();
        scene->tutorialStep = leg.step;
        scene->handPhase = 1;
        scene->swapdone5(scene->handSprite.get());
        EXPECT_EQ(scene->handPhase, 2);
        EXPECT_NEAR(untilNextStop(), leg.seconds1, 0.02f);
        EXPECT_EQ(hand(), leg.phase1);
        EXPECT_NEAR(untilNextStop(), leg.secondsOther, 0.02f);
        EXPECT_EQ(hand(), leg.other);
        untilNextStop();
        EXPECT_EQ(hand(), leg.phase1) << "and back again";
    }
}

TEST_F(TutorialTest, HandHidesWhileAClearingRunsAndLeavesAtStepSeven)
{
    startBuilt(0);
    ASSERT_TRUE(settle());
    advance(0.3f); // the level start's cascade check has counted its step
    const int step = scene->tutorialStep;
    ASSERT_EQ(step, 2);

    // A move of the tutorial board: the 1 at (6, 1) up beside the 1s of column 1.
    drag(6, 1, 5, 1);
    advance(0.2f);
    ASSERT_FALSE(scene->emptiedCells.empty()) << "the swap made a line";
    EXPECT_FALSE(scene->handSprite->isVisible());
    ASSERT_TRUE(settle());
    EXPECT_EQ(scene->tutorialStep, step + 1);
    EXPECT_FALSE(scene->handSprite->isVisible());
    advance(0.85f);
    EXPECT_FALSE(scene->handSprite->isVisible());
    advance(0.1f);
    EXPECT_TRUE(scene->handSprite->isVisible()) << "0.9 s after the turn";

    // At step 7 the hand goes at its next stop.
    scene->tutorialStep = 7;
    advance(2);
    EXPECT_EQ(scene->handSprite, nullptr);
    EXPECT_FALSE(runner.isPictureVisible("handland.png"));
}

TEST_F(TutorialTest, TheFirstSixNewBallsTakeTheScriptedColours)
{
    startBuilt(0);
    ASSERT_TRUE(settle());
    EXPECT_EQ(scene->setballremainingball(), 2);
    EXPECT_EQ(scene->scriptedRefills, 1);

    // Through the board: the scripted colours go to the new balls in the
    // order the refill makes them, the rest are drawn.
    restart();
    startBuilt(0);
    ASSERT_TRUE(settle());
    drag(6, 1, 5, 1); // clears column 1, rows 3 to 5: three new balls
    ASSERT_TRUE(runner.advanceUntil([&] { return scene->pendingFalls > 0; }, 2));
    EXPECT_EQ(scene->scriptedRefills, 3);
    const BoardLayout b = layout();
    // Column 1 fills from its lowest empty row upwards: rows 2, 1, 0.
    EXPECT_EQ(b.colour[2][1], 2);
    EXPECT_EQ(b.colour[1][1], 3);
    EXPECT_EQ(b.colour[0][1], 2);
}

TEST_F(TutorialTest, AfterTheScriptASeventhScriptedColourIsZero)
{
    startBuilt(0);
    const int expected[] = {2, 3, 2, 1, 2, 4, 0, 0};
    for (int v : expected)
        EXPECT_EQ(scene->setballremainingball(), v);
}
} // namespace
