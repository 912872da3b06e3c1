// What the puzzle screen shows around the board: the score board, the
// target bar, the boosters with their add buttons, the progress bar with its
// star marks and the goal notice.
#include "tests/puzzle/DisplayFixture.h"

#include "engine/ProgressBar.h"
#include "puzzle/LevelTarget.h"

namespace {
// Builds levels of different kinds and compares the nodes around the board with exact texts,
// pictures and screen points. Each test walks a table of cases or marks. Where the cases need
// different levels, every pass builds its level through the fixture, reads the scene's labels,
// icons and targets, and calls restart() before the next pass. Expected limits come from the live
// level data, so they follow the level records, while positions are fixed numbers. Heights are
// written as 1280 minus a distance from the top, because the engine counts y upwards from the
// bottom of the screen.
constexpr int kPlainLevel = 10;   // moves
constexpr int kTimedLevel = 7;    // seconds
constexpr int kCollectLevel = 3;  // moves, three colours to collect
constexpr int kPearlLevel = 17;   // moves, pearls
constexpr int kTimedCollect = 30; // seconds, colours

class HudTest : public DisplayTest {};

using eng::HeadlessRunner;

TEST_F(HudTest, TheScoreBoardShowsTargetLimitAndScore)
{
    struct Case {
        int level;
        const char* caption;
    };
    for (const Case& c : {Case{kPlainLevel, "Moves"}, Case{kTimedLevel, "Time"}}) {
        SCOPED_TRACE(c.level);
        startBuilt(c.level);
        // The caption's first letter picks the counter: "Moves" compares the label with movesLeft,
        // "Time" with timeLeft. A new case needs a caption that keeps this split.
        const std::string limit =
            std::to_string(c.caption[0] == 'M' ? data().movesLeft : data().timeLeft);
        EXPECT_EQ(scene->targetLabel->getString(), std::to_string(scene->targetScore));
        EXPECT_EQ(scene->limitCaption->getString(), c.caption);
        EXPECT_EQ(scene->limitLabel->getString(), limit);
        EXPECT_EQ(scene->scoreLabel->getString(), "0");
        for (const char* text : {"Target", "Score"})
            EXPECT_TRUE(runner.isTextVisible(text)) << text;
        // Bitmap labels: centred on their point, 5 lower.
        EXPECT_EQ(HeadlessRunner::worldCenter(scene->targetLabel.get()),
                  eng::Vec2(170, 1280 - 110 - 5));
        EXPECT_EQ(HeadlessRunner::worldCenter(scene->limitLabel.get()),
                  eng::Vec2(450, 1280 - 110 - 5));
        EXPECT_EQ(HeadlessRunner::worldCenter(scene->scoreLabel.get()),
                  eng::Vec2(680, 1280 - 110 - 5));
        EXPECT_FLOAT_EQ(scene->scoreLabel->getScale(), 0.65f);
        const std::vector<std::string> pictures = runner.visiblePictures();
        // Stops the test before the two lookups below could read past the end of a shorter list.
        ASSERT_GE(pictures.size(), 2u);
        EXPECT_EQ(pictures[0], "backlevels.png");
        EXPECT_EQ(pictures[1], "scoreboard2.png");
        restart();
    }
}

TEST_F(HudTest, TheTargetBarShowsCollectGoalsOnly)
{
    struct Case {
        int level;
        bool shown;
        std::vector<std::string> icons;
        std::vector<float> iconX; // icon centres
    };
    // Three icons stand 200 apart, at 125, 325 and 525, and a single one sits at 400 - 100 + 50 =
    // 350. The last case lists no icons, so it checks only that the bar is shown and its counts
    // can be read.
    const Case cases[] = {
        {kPlainLevel, false, {}, {}},
        {kCollectLevel, true, {"ball3.png", "ball4.png", "ball5.png"}, {125, 325, 525}},
        {kPearlLevel, true, {"pearl1.png"}, {400 - 100 + 50}},
        {kTimedCollect, true, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        startBuilt(c.level);
        EXPECT_EQ(scene->targetBar->isVisible(), c.shown);
        // The bar sits at (0, 80) on the screen.
        EXPECT_EQ(scene->targetBar->getPosition(), eng::Vec2(0, 80));
        // Walks the expected icons, not the scene's targets, so scene->targets must hold its
        // entries in the same order as the table. A case without icons never indexes targets.
        for (size_t i = 0; i < c.icons.size(); ++i) {
            const BallTarget& t = *scene->targets[i];
            EXPECT_EQ(t.icon->displayedPicture(), c.icons[i]);
            EXPECT_FLOAT_EQ(HeadlessRunner::worldCenter(t.icon.get()).x, c.iconX[i]);
            EXPECT_FLOAT_EQ(t.icon->getScale(), 0.7f);
            EXPECT_EQ(t.label->getString(), "0/" + std::to_string(t.needed));
        }
        if (c.shown) {
            EXPECT_TRUE(runner.isPictureVisible("bit1.png"));
            // Covers each target the level has, including those of the timed level, whose icons
            // the table leaves out.
            for (const auto& t : scene->targets)
                EXPECT_TRUE(runner.isTextVisible(t->label->getString()));
        }
        restart();
    }
}

TEST_F(HudTest, BoostersStandByTheIceAndTheirAddButtonsWaitHidden)
{
    struct Case {
        const char* what;
        std::string board;
        eng::Vec2 dropCentre, dropLabel;
        bool shovel;
    };
    // Ice brings in the shovel, and the drop booster makes room for it by standing 120 further
    // left: its icon goes from 380 to 260 and its label from 455 to 335.
    const Case cases[] = {
        {"no ice", fillerBoard(), {380, 1280 - 220}, {455, 1280 - 205}, false},
        {"ice",
         withCells(fillerBoard(), {{0, 0, "3*"}}),
         {260, 1280 - 220},
         {335, 1280 - 205},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start(kPlainLevel, c.board);
        ASSERT_NE(scene->dropIcon, nullptr);
        EXPECT_EQ(scene->dropIcon->displayedPicture(), "ball6.png");
        EXPECT_EQ(HeadlessRunner::worldCenter(scene->dropIcon.get()), c.dropCentre);
        EXPECT_FLOAT_EQ(scene->dropIcon->getScale(), 1.8f);
        EXPECT_EQ(scene->dropLabel->getString(), "X 2");
        EXPECT_EQ(HeadlessRunner::worldCenter(scene->dropLabel.get()), c.dropLabel);

        // The add button's top-left corner is on the icon's centre; hidden.
        ASSERT_NE(scene->dropAddButton, nullptr);
        EXPECT_FALSE(scene->dropAddButton->isVisible());
        EXPECT_EQ(scene->dropAddButton->displayedPicture(), "add.png");
        // The offset is half the button's size, right and down from the icon's centre. Without ice
        // the icon is at (380, 1060), so the button's centre is at (410, 1030).
        EXPECT_EQ(HeadlessRunner::worldCenter(scene->dropAddButton.get()),
                  c.dropCentre + eng::Vec2(30, -30));

        // A board without ice has no shovel nodes, not hidden ones. Both pointers are null then,
        // which is why the checks below run only when a shovel is expected.
        EXPECT_EQ(scene->shovelIcon != nullptr, c.shovel);
        EXPECT_EQ(scene->shovelAddButton != nullptr, c.shovel);
        if (c.shovel) {
            EXPECT_EQ(scene->shovelIcon->displayedPicture(), "shawel.png");
            EXPECT_EQ(HeadlessRunner::worldCenter(scene->shovelIcon.get()),
                      eng::Vec2(450, 1280 - 210));
            EXPECT_EQ(scene->shovelLabel->getString(), "X 2");
            EXPECT_FALSE(scene->shovelAddButton->isVisible());
            EXPECT_EQ(HeadlessRunner::worldCenter(scene->shovelAddButton.get()),
                      eng::Vec2(480, 1280 - 240));
        }
        EXPECT_FALSE(runner.isPictureVisible("add.png"));
        restart();
    }
}

TEST_F(HudTest, TheProgressBarStartsEmptyWithItsStarMarksAtOneToTwoAndAHalfTargets)
{
    startBuilt(kPlainLevel);
    // Distance of the tube's top from the top of the screen: 640 - 250 = 390. With a height of 584
    // its middle lies 682 down, which is the bar's y of 1280 - 682 = 598 below.
    const float tubeTop = 1280 / 2 - 250;
    ASSERT_EQ(sprites("bg2.png").size(), 1u);
    EXPECT_EQ(topLeft(sprites("bg2.png")[0]), eng::Vec2(700, tubeTop));
    EXPECT_EQ(scene->progressBar->getPosition(), eng::Vec2(725, 598));
    struct Mark {
        const char* picture;
        float fraction; // of the tube, from its bottom
    };
    // A full tube stands for two and a half targets, so one target is 1 / 2.5 = 0.4 of it and 0.7
    // is 1.75 targets.
    for (const Mark& m :
         {Mark{"st_red1.png", 0.4f}, Mark{"st_yellow1.png", 0.7f}, Mark{"st_green1.png", 1.0f}}) {
        SCOPED_TRACE(m.picture);
        ASSERT_EQ(sprites(m.picture).size(), 1u);
        // The mark's centre is on the tube's axis, at its height of the tube.
        const eng::Vec2 at = eng::HeadlessRunner::worldCenter(sprites(m.picture)[0]);
        EXPECT_FLOAT_EQ(at.x, 725);
        // Turns the upward y into a distance from the top, to match tubeTop. The red mark at 0.4
        // is expected at 390 + 584 * 0.6 = 740.4, the green one at the tube's top, 390. The
        // tolerance absorbs float rounding.
        EXPECT_NEAR(1280 - at.y, tubeTop + 584 * (1 - m.fraction), 0.01);
    }
    // Gives the bar a second to move before reading it, so a fill that starts late would be
    // noticed too.
    advance(1.0f);
    EXPECT_FLOAT_EQ(scene->progressBar->getPercentage(), 0);
}

TEST_F(HudTest, TheGoalNoticeSaysWhatToReachInWhatLimit)
{
    struct Case {
        int level;
        const char* suffix;
        bool seconds;
    };
    // The suffixes are compared letter for letter: the moves level says "bubbles" and the timed
    // one "Bubbles". Each begins with the space that parts it from the number, as in "in 30 Secs &
    // collect Bubbles" for a limit of 30.
    const Case cases[] = {
        {kPlainLevel, " Moves", false},
        {kTimedLevel, " Secs", true},
        {kCollectLevel, " Moves & collect bubbles", false},
        {kTimedCollect, " Secs & collect Bubbles", true},
        {kPearlLevel, " Moves & collect pearls", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        startBuilt(c.level);
        const int limit = c.seconds ? data().timeLeft : data().movesLeft;
        EXPECT_EQ(scene->messageLine1->getString(),
                  "Obtain Score " + std::to_string(scene->targetScore) + " Points");
        EXPECT_EQ(scene->messageLine2->getString(), "in " + std::to_string(limit) + c.suffix);
        EXPECT_EQ(scene->messageBar->getTag(), 0);
        EXPECT_TRUE(runner.isTextVisible(scene->messageLine1->getString()));
        restart();
    }
}

} // namespace
