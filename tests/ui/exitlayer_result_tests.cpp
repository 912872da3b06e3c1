// The level-result dialog: stars and the kept best ratio of a completed
// level; what a failed level missed, the offer to buy moves or seconds and
// the video coins.
#include "tests/ui/DialogFixture.h"

#include "app/gameData.h"
#include "engine/KeyValueStore.h"

namespace {

// Opens the result dialog through getPopupScreenLayer and reads back what it shows, says, stores
// and posts. The helpers fix the first argument, 1 for a completed level and 2 for a failed one,
// so a test chooses only scores, counts and the kind of limit. The dialog takes its level from
// gameData, so currentLevel has to be set before either helper runs.
class ResultDialogTest : public DialogTest {
protected:
    // The score goes in twice, as a float and, cut to a whole number, as the first of the five
    // values. The other four stay zero, and the limit kind is fixed at 1.
    ExitLayer* completed(float score, float target)
    {
        const int values[5] = {static_cast<int>(score), 0, 0, 0, 0};
        // Not stepped: the stars are read before their first frame.
        return show([&](ExitLayer& d) { d.getPopupScreenLayer(1, score, target, values, 1); },
                    false);
    }
    // values[0] is the score reached, values[1] to values[3] are the counts for the level's
    // targets in their order, and values[4] is the ice still left, not the ice cleared. limitKind
    // 1 leads to the offer of moves, 2 to the offer of ticks.
    ExitLayer* failed(const int values[5], float target, int limitKind)
    {
        return show([&](ExitLayer& d) {
            d.getPopupScreenLayer(2, static_cast<float>(values[0]), target, values, limitKind);
        });
    }
    // The key uses the zero-based level index, so the level shown as 13 is kept under "level12". A
    // level with nothing stored reads as 0.
    float storedRatio(int level)
    {
        return store().getFloatForKey("level" + std::to_string(level), 0);
    }
};

TEST_F(ResultDialogTest, StarsFollowTheRatioAndShrinkIntoPlace)
{
    struct Case {
        float score;
        std::vector<std::string> places; // pictures of the three places, left to right
        float firstX;                    // left edge of the first place
    };
    const float w = ExitLayer::kWidth;
    // 250 and 249 lie on either side of the three-star limit, which shows that 2.5 itself still
    // earns the third star. The single-star row also starts 50 further left than the other two.
    const Case cases[] = {
        {250, {"st_green.png", "st_green.png", "st_green.png"}, w / 2 - 112},
        {249, {"st_yellow.png", "st_yellow.png", "st_blk.png"}, w / 2 - 112},
        {100, {"st_red.png", "st_blk.png", "st_blk.png"}, w / 2 - 162},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        gameData::getData()->currentLevel = 6;
        ExitLayer* dialog = completed(c.score, 100);
        EXPECT_EQ(dialog->dialogType, 1);
        std::vector<eng::Node*> stars;
        // The sprites are expected in the order left to right, because the index i below picks
        // both the star and its place. rfind with position 0 can match only at the start, so it
        // works as a prefix test and skips the dialog's other pictures.
        for (eng::Node* n : runner().findAllByType("Sprite")) {
            const std::string p = n->displayedPicture();
            if (p.rfind("st_", 0) == 0) stars.push_back(n);
        }
        ASSERT_EQ(stars.size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(stars[i]->displayedPicture(), c.places[i]) << "place " << i;
            const eng::Vec2 at = boxPoint(dialog, stars[i]);
            // Places are 95 apart, and the added 30 leads from a place's left edge to the point
            // measured. The third star is therefore expected at firstX + 190 + 30.
            EXPECT_FLOAT_EQ(at.x, c.firstX + 95 * static_cast<float>(i) + 30);
            EXPECT_FLOAT_EQ(at.y, 565 + 30);
            EXPECT_FLOAT_EQ(stars[i]->getScale(), 3.5f);
        }
        // One second is enough for the shrinking to end, from 3.5 down to the resting scale of
        // 1.25.
        runner().advance(1.0f);
        EXPECT_FLOAT_EQ(stars[0]->getScale(), 1.25f);
        EXPECT_TRUE(runner().isTextVisible("Game Over"));
        EXPECT_TRUE(runner().isTextVisible("Level: 7"));
        EXPECT_TRUE(runner().isTextVisible("Level completed"));
        EXPECT_TRUE(runner().isTextVisible("successfully!"));
        EXPECT_NE(button("ok.png"), nullptr);
        EXPECT_EQ(spoken().back(), "Level: 7 Completed successfully");
        // The next case counts stars over the whole scene, so this dialog must go first or six
        // would be found instead of three.
        dialog->removeFromParent();
    }
}

// 260 of 100 stores 2.6; the weaker game after it, 180 of 100, has a ratio of 1.8 and must leave
// the stored value alone.
TEST_F(ResultDialogTest, TheBestRatioIsKeptAndNeverLowered)
{
    gameData::getData()->currentLevel = 12;
    completed(260, 100);
    EXPECT_FLOAT_EQ(storedRatio(12), 2.6f);
    completed(180, 100);
    EXPECT_FLOAT_EQ(storedRatio(12), 2.6f);
    // The stars show the score of this game, not the best one.
    EXPECT_EQ(pictures("st_yellow.png").size(), 2u);
}

TEST_F(ResultDialogTest, OkLeavesForLevelSelectAndTheParentStopsObserving)
{
    int heard = 0;
    // The observer is registered in the name of the layer under the dialog. If OK failed to remove
    // that layer's observers, the post after the tap would raise heard to 1.
    notifications().addObserver(
        under, [&heard](const eng::NotificationCenter::Object&) { ++heard; }, "updateinventory");
    gameData::getData()->currentLevel = 0;
    completed(150, 100);
    // completed() does not step, so the dialog needs its first frame before it is tapped.
    runner().step();
    // Sounds played while the dialog opened are dropped here, so the single effect counted below
    // is the click.
    eng::Audio::getInstance()->clearEvents();
    tap(button("ok.png"));
    EXPECT_FALSE(under->dialogShown);
    notifications().postNotification("updateinventory");
    EXPECT_EQ(heard, 0);
    ASSERT_EQ(audio("playEffect").size(), 1u);
    EXPECT_EQ(audio("playEffect")[0].file, "sfx/clickpositive.mp3");
    runner().step();
    ASSERT_NE(director().getRunningScene(), nullptr);
    EXPECT_STREQ(director().getRunningScene()->getChildren().front()->typeName(), "Orblixlevel");
}

// Each further kind of goal adds a row 100 below the last, and the score line starts at a height
// that depends on which rows follow. With targets and ice it is h / 2 - 80, the first target is at
// h / 2 + 20 and the ice at h / 2 + 120.
TEST_F(ResultDialogTest, TheFailedScreenPlacesItsLinesByWhatTheLevelAsksFor)
{
    struct Case {
        const char* what;
        bool targets, ice;
        float scoreLineY;
    };
    const float h = ExitLayer::kHeight;
    const Case cases[] = {
        {"neither", false, false, h / 2 - 50},
        {"targets only", true, false, h / 2 - 40},
        {"ice only", false, true, h / 2 - 40},
        {"targets and ice", true, true, h / 2 - 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The level is searched for by its goals instead of being named by number, so the test
        // does not depend on the order of the levels. The result -1 means that no level fits the
        // case.
        const int level = findLevel([&](const LevelTarget& g) {
            return (collects(g) && !g.targets.empty()) == c.targets && (g.iceCount > 0) == c.ice;
        });
        ASSERT_NE(level, -1);
        gameData::getData()->currentLevel = level;
        const eng::RefPtr<LevelTarget> goal = Orblixgamescene::getLevelTarget(level);
        const int values[5] = {40, 1, 2, 3, c.ice ? 2 : 0};
        ExitLayer* dialog = failed(values, static_cast<float>(goal->targetScore), 1);

        const std::string line = "Target:  40/ " + std::to_string(goal->targetScore);
        eng::Label* score = label(line);
        ASSERT_NE(score, nullptr);
        EXPECT_FLOAT_EQ(boxPoint(dialog, score).y, c.scoreLineY + 5);
        // The score was missed: a cross beside it.
        std::vector<eng::Node*> crosses = pictures("cross.png");
        ASSERT_FALSE(crosses.empty());
        EXPECT_FLOAT_EQ(boxPoint(dialog, crosses[0]).y, c.scoreLineY - 30 + 30);

        // next moves down only past rows that are present: without targets, the ice takes the
        // first row under the score.
        float next = c.scoreLineY + 100;
        if (c.targets) {
            const BallTarget& first = *goal->targets[0];
            eng::Label* count = label(" 1/" + std::to_string(first.needed));
            ASSERT_NE(count, nullptr);
            EXPECT_FLOAT_EQ(boxPoint(dialog, count).y, next + 5);
            next += 100;
        }
        if (c.ice) {
            // The dialog shows ice cleared, while values[4] holds ice left. With 2 left of, say,
            // 9, the label reads " 7/9".
            const std::string ice =
                " " + std::to_string(goal->iceCount - 2) + "/" + std::to_string(goal->iceCount);
            eng::Label* left = label(ice);
            ASSERT_NE(left, nullptr);
            EXPECT_FLOAT_EQ(boxPoint(dialog, left).y, next + 5);
            EXPECT_EQ(pictures("backimage1.png").size(), 1u);
        }
        EXPECT_TRUE(runner().isTextVisible("Level: " + std::to_string(level + 1) + "    Failed"));
        EXPECT_EQ(spoken().back(), "Level: " + std::to_string(level + 1) + "    Failed");
        dialog->removeFromParent();
    }
}

TEST_F(ResultDialogTest, ReachedGoalsAreTickedAndMissedOnesCrossed)
{
    // Three targets and no ice give exactly four goals with the score, which the two ticks and two
    // crosses below have to add up to.
    const int level = findLevel([](const LevelTarget& g) {
        return collects(g) && g.targets.size() == 3 && g.iceCount == 0;
    });
    ASSERT_NE(level, -1);
    gameData::getData()->currentLevel = level;
    const eng::RefPtr<LevelTarget> goal = Orblixgamescene::getLevelTarget(level);
    // The score and the first target reached; the other two missed by one.
    const int values[5] = {goal->targetScore, goal->targets[0]->needed,
                           goal->targets[1]->needed - 1, goal->targets[2]->needed - 1, 0};
    failed(values, static_cast<float>(goal->targetScore), 1);
    EXPECT_EQ(pictures("check.png").size(), 2u);
    EXPECT_EQ(pictures("cross.png").size(), 2u);
    for (const auto& t : goal->targets)
        EXPECT_EQ(pictures(Orblixgamescene::Balltype[static_cast<size_t>(t->type)]).size(), 1u);
}

// The price is tried at its edge, with exactly 5 coins and with 4, for both kinds of limit.
TEST_F(ResultDialogTest, BuyingToContinueCostsFiveCoinsAndIsRefusedWithFour)
{
    struct Case {
        const char* what;
        int limitKind;
        int coins;
        const char* offer;
        bool bought;
        int coinsAfter, movesAfter, secondsAfter;
    };
    const Case cases[] = {
        {"moves with 5 coins", 1, 5, "Buy 5 Moves for 5 Coins to", true, 0, 5, 0},
        {"ticks with 5 coins", 2, 5, "Buy 10 ticks for 5 Coins to", true, 0, 0, 10},
        {"ticks with 4 coins", 2, 4, "Buy 10 ticks for 5 Coins to", false, 4, 0, 0},
        {"moves with 4 coins", 1, 4, "Buy 5 Moves for 5 Coins to", false, 4, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gameData* d = gameData::getData();
        d->currentLevel = 0;
        d->coins = c.coins;
        // Both limits start at zero, so a purchase that raised the wrong one would be seen.
        d->movesLeft = d->timeLeft = 0;
        PostRecorder posts(notifications(), "updateinventory");
        const int values[5] = {10, 0, 0, 0, 0};
        ExitLayer* dialog = failed(values, 300, c.limitKind);
        EXPECT_TRUE(runner().isTextVisible(c.offer));
        EXPECT_TRUE(runner().isTextVisible("complete level"));
        // Opening the result does not touch the limit that is left.
        EXPECT_EQ(d->movesLeft, 0);
        EXPECT_EQ(d->timeLeft, 0);
        const size_t spokenBefore = spoken().size();

        tap(button("buy.png"));
        EXPECT_EQ(d->coins, c.coinsAfter);
        EXPECT_EQ(d->movesLeft, c.movesAfter);
        EXPECT_EQ(d->timeLeft, c.secondsAfter);
        // The default -1 tells "never written" from a stored 0: a purchase saves the 0 coins left,
        // a refusal must not write the key.
        EXPECT_EQ(store().getIntegerForKey("coins", -1), c.bought ? c.coinsAfter : -1);
        EXPECT_EQ(posts.posts.size(), c.bought ? 1u : 0u);
        EXPECT_EQ(dialogOpen(), !c.bought);
        EXPECT_EQ(under->dialogShown, !c.bought);
        EXPECT_EQ(runner().isTextVisible("Coins are not sufficient!"), !c.bought);
        // A refused purchase leaves the dialog open, so the test removes it and resets the
        // parent's flag itself before the next case.
        if (!c.bought) {
            ASSERT_EQ(spoken().size(), spokenBefore + 1);
            EXPECT_EQ(spoken().back(), "Coins are not sufficient!, buy coins before you proceed!");
            dialog->removeFromParent();
            under->dialogShown = false;
        }
        runner().advance(1.5f); // the message is gone
        EXPECT_FALSE(runner().isTextVisible("Coins are not sufficient!"));
        // The successful cases store 0. Left in place, it would be read by the refused cases,
        // which expect -1.
        store().deleteKey("coins");
    }
}

TEST_F(ResultDialogTest, AWatchedVideoCreditsTheCoinsTheHostReports)
{
    // The host's answer has to be there before the dialog opens, because that decides whether a
    // video button is made at all.
    hostAnswers["isVideoAd"] = "1";
    gameData* d = gameData::getData();
    d->currentLevel = 0;
    d->coins = 3;
    const int values[5] = {10, 0, 0, 0, 0};
    ExitLayer* dialog = failed(values, 300, 1);
    ASSERT_NE(dialog->videoButton, nullptr);
    EXPECT_EQ(dialog->videoButton->displayedPicture(), "coin2.png");

    tap(dialog->videoButton);
    EXPECT_TRUE(runner().isTextVisible("+10 Coins watch the video"));
    // The message comes first; the host is asked for the video only after a delay that has passed
    // two seconds later.
    EXPECT_TRUE(callsTo("showVideoAd").empty());
    runner().advance(2.0f);
    ASSERT_EQ(callsTo("showVideoAd").size(), 1u);
    EXPECT_EQ(callsTo("showVideoAd")[0].args, std::vector<std::string>{"10"});
    EXPECT_FALSE(dialog->videoButton->isVisible());

    notifications().postNotification("assigninappads", std::string("25"));
    // The amount credited here is the reported 25, not the 10 named in the offer: 3 + 25 = 28.
    EXPECT_EQ(d->coins, 28);
    EXPECT_TRUE(runner().isTextVisible(" 25  Bonus coins credited!"));
    EXPECT_EQ(spoken().back(), "Bonus Coins credited");
    // A text that is not a count of coins credits nothing.
    notifications().postNotification("assigninappads", std::string("-7"));
    EXPECT_EQ(d->coins, 28);
}

TEST_F(ResultDialogTest, WithoutAVideoThereIsNoVideoButton)
{
    gameData::getData()->currentLevel = 0;
    const int values[5] = {10, 0, 0, 0, 0};
    ExitLayer* dialog = failed(values, 300, 1);
    EXPECT_EQ(dialog->videoButton, nullptr);
    EXPECT_EQ(button("coin2.png"), nullptr);
}

} // namespace
