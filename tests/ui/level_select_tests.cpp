// Level select's header and its ways to lives and coins, through real
// taps: no lives left, the life and coin dialogs, the host's product
// details, the video offer, and what the inventory notifications reopen.
#include "tests/ui/ScreenFixture.h"

#include "app/gameData.h"
#include "ui/ExitLayer.h"
#include "ui/Orblixlevel.h"

namespace {

// The helpers search the live scene again on each call, so a test looks a button up afresh after a
// dialog opens or closes instead of keeping an old pointer.
class LevelSelectHeaderTest : public ScreenTest {
protected:
    // The level button of index n that a tap reaches first.
    eng::Node* levelButton(int n)
    {
        // Matches by tag, whatever picture the button shows. Later matches overwrite earlier ones,
        // and no match leaves nullptr, which tap() reports as a failure. Indexes count from 0, so
        // index 2 is the level titled "Level 3".
        eng::Node* found = nullptr;
        for (eng::Node* b : runner().findAllByType("ImageButton"))
            if (b->getTag() == n && b->isVisibleInTree()) found = b; // the last drawn is on top
        return found;
    }
    // Looks for the dialog by node name because dialogOpen() is true for the life and coin dialogs
    // as well.
    bool startDialogOpen() { return runner().findByName("levelStartDialog") != nullptr; }
};

TEST_F(LevelSelectHeaderTest, WithNoLivesALevelOpensTheLifeDialogAndTheBoughtLifeOpensTheLevel)
{
    gameData* d = gameData::getData();
    d->level = 3;
    d->lives = 0;
    // Exactly the price of one life: the purchase below takes coins from 5 to 0 and lives from 0
    // to 1.
    d->coins = 5;
    Orblixlevel* levels = show<Orblixlevel>();
    tap(levelButton(2));
    EXPECT_EQ(levels->selectedLevel, 2);
    EXPECT_TRUE(runner().isTextVisible("Buy Life"));
    EXPECT_FALSE(startDialogOpen());

    tap(button("yes.png"));
    runner().step();
    EXPECT_EQ(d->lives, 1);
    EXPECT_EQ(d->coins, 0);
    EXPECT_FALSE(runner().isTextVisible("Buy Life"));
    EXPECT_TRUE(startDialogOpen()) << "the chosen level's start dialog follows the purchase";
    EXPECT_TRUE(runner().isTextVisible("Level 3"));
    EXPECT_TRUE(runner().isTextVisible("1")) << "the header shows the new life";
    // The flag is still set although the life dialog has gone, because the start dialog now covers
    // the screen.
    EXPECT_TRUE(levels->dialogShown);
}

// "No" on the life dialog a level opened drops that choice: a life got
// later through the header's add button, or by any other way, opens nothing.
TEST_F(LevelSelectHeaderTest, ALifeDialogAnsweredNoForgetsTheLevelThatOpenedIt)
{
    gameData* d = gameData::getData();
    d->level = 3;
    d->lives = 0;
    // More than a life costs, so the second purchase goes through and a missing start dialog can't
    // be blamed on a refused one.
    d->coins = 20;
    Orblixlevel* levels = show<Orblixlevel>();
    tap(levelButton(2));
    ASSERT_TRUE(runner().isTextVisible("Buy Life"));
    tap(button("no.png"));
    runner().step();
    ASSERT_FALSE(dialogOpen());

    tap(button("add.png")); // the header's life button
    ASSERT_TRUE(runner().isTextVisible("Buy Life"));
    tap(button("yes.png"));
    runner().step();
    EXPECT_EQ(d->lives, 1);
    EXPECT_FALSE(startDialogOpen()) << "no start dialog unasked";
    EXPECT_FALSE(levels->dialogShown);

    // The level tapped again asks as before.
    tap(levelButton(2));
    // The life just bought is still there, so this tap leads straight to the start dialog without
    // passing through the life dialog.
    EXPECT_TRUE(startDialogOpen());
}

TEST_F(LevelSelectHeaderTest, TooFewCoinsForALifeKeepTheDialogAndTheScreenCovered)
{
    gameData* d = gameData::getData();
    d->lives = 0;
    // One coin short of the price of 5, the nearest amount that must be refused.
    d->coins = 4;
    Orblixlevel* levels = show<Orblixlevel>();
    tap(levelButton(0));
    tap(button("yes.png"));
    EXPECT_TRUE(runner().isTextVisible("Coins are not sufficient!"));
    EXPECT_EQ(d->lives, 0);
    EXPECT_EQ(d->coins, 4);
    EXPECT_TRUE(levels->dialogShown) << "the life dialog is still open";
    // With no lives, a tap that got through to the list would open a second life dialog, so the
    // count of one ExitLayer proves that the open dialog stopped it.
    tap(levelButton(0));
    EXPECT_EQ(runner().findAllByType("ExitLayer").size(), 1u) << "the list under it takes no taps";

    tap(button("no.png"));
    runner().step();
    EXPECT_FALSE(levels->dialogShown);
    EXPECT_FALSE(dialogOpen());
}

TEST_F(LevelSelectHeaderTest, InventoryNewsOpensNoStartDialogUnasked)
{
    gameData* d = gameData::getData();
    d->level = 2;
    // Lives are left, so the level tap opens the start dialog directly.
    d->lives = 3;
    Orblixlevel* levels = show<Orblixlevel>();
    tap(levelButton(1));
    ASSERT_TRUE(startDialogOpen());
    tap(button("closebutton.png"));
    runner().step();
    ASSERT_FALSE(dialogOpen());
    EXPECT_EQ(levels->selectedLevel, 1) << "the choice stays";

    // Level 1 is still selected here, which is what gives the check its force: a remembered choice
    // plus inventory news must not be enough to reopen the start dialog.
    notifications().postNotification("updateinventory");
    notifications().postNotification("inapprecieved", std::string("100"));
    runner().step();
    EXPECT_FALSE(dialogOpen());

    // A coin purchase reported under the coin dialog leaves it alone.
    tap(button("add.png", 1));
    ASSERT_TRUE(runner().isTextVisible("Buy Coins"));
    notifications().postNotification("assigninapp", std::string("100"));
    runner().step();
    EXPECT_FALSE(startDialogOpen());
    EXPECT_EQ(runner().findAllByType("ExitLayer").size(), 1u);
    EXPECT_TRUE(runner().isTextVisible("100 Coins successfully purchased"));
    // Compares the header with the current balance, so it checks that the label was refreshed, not
    // how many coins were added.
    EXPECT_TRUE(runner().isTextVisible(std::to_string(d->coins))) << "the header follows";
}

TEST_F(LevelSelectHeaderTest, TheAddButtonsOpenTheirDialogsAndADetailsFirstStoreAsksTheHost)
{
    show<Orblixlevel>();
    tap(button("add.png", 0));
    EXPECT_TRUE(runner().isTextVisible("Buy Life"));
    tap(button("no.png"));
    runner().step();
    tap(button("add.png", 1));
    EXPECT_TRUE(runner().isTextVisible("Buy Coins"));
    EXPECT_TRUE(runner().isTextVisible("USD $0.99 Do you want to"));
    tap(button("yes.png"));
    // "Yes" merely passes the request to the host. The coins come later through a notification, so
    // the dialog has no result to close on yet.
    ASSERT_EQ(callsTo("showInAppPurchase").size(), 1u);
    EXPECT_EQ(callsTo("showInAppPurchase")[0].args, (std::vector<std::string>{"1", "100"}));
    EXPECT_TRUE(runner().isTextVisible("Buy Coins")) << "the coin dialog stays open";
    tap(button("no.png"));
    runner().step();

    // With this market value the add button asks the host first, and the coin dialog waits for
    // "showbuyscreen". The default market used above opens it at once.
    gameData::inAppMarket = 7;
    hostAnswers["getPrice"] = "EUR 1,09";
    tap(button("add.png", 1));
    EXPECT_FALSE(dialogOpen()) << "the host answers with the product's details first";
    EXPECT_EQ(callsTo("GetProductDetails").size(), 1u);
    notifications().postNotification("showbuyscreen", std::string("{\"price\":\"EUR 1,09\"}"));
    runner().step();
    EXPECT_TRUE(runner().isTextVisible("EUR 1,09 Do you want to"));
    // The payload is not even JSON; while a coin dialog is open, another "showbuyscreen" must add
    // nothing.
    notifications().postNotification("showbuyscreen", std::string("again"));
    EXPECT_EQ(runner().findAllByType("ExitLayer").size(), 1u) << "no second dialog over the first";
}

TEST_F(LevelSelectHeaderTest, TheVideoOfferAsksOnceAndCreditsTenCoinsForARealReward)
{
    // Set before show(), because the screen gets its video button while it is being built; without
    // this answer videoButton stays null, as the next test checks.
    hostAnswers["isVideoAd"] = "1";
    gameData* d = gameData::getData();
    d->coins = 20;
    Orblixlevel* levels = show<Orblixlevel>();
    eng::Node* video = button("coin2.png");
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video, levels->videoButton);
    tap(video);
    tap(video); // pressed again while the first video is on its way
    EXPECT_TRUE(saidLast("Watch the video to get reward!"));
    EXPECT_EQ(spoken().size(), 2u) << "the second press is ignored";
    EXPECT_TRUE(runner().isTextVisible("+10 Coins watch the video"));
    // The host call is looked for after two seconds of game time, which leaves room for the delay
    // between the press and the video.
    runner().advance(2.0f);
    ASSERT_EQ(callsTo("showVideoAd").size(), 1u);
    EXPECT_EQ(callsTo("showVideoAd")[0].args, (std::vector<std::string>{"10"}));
    EXPECT_FALSE(levels->videoButton->isVisible());

    struct Case {
        const char* reported;
        int coins;
    };
    // The coins column is a running total, so the order of the cases matters. From 20, "25" gives
    // 30: a valid reward adds a flat 10, whatever amount is reported. Zero, negative and
    // non-numeric texts, including digits followed by letters, leave 30. " 7 " gives 40, so spaces
    // around a number are accepted.
    for (const Case c : {Case{"25", 30}, Case{"0", 30}, Case{"-5", 30}, Case{"ten", 30},
                         Case{"12abc", 30}, Case{" 7 ", 40}}) {
        SCOPED_TRACE(c.reported);
        notifications().postNotification("assigninappads", std::string(c.reported));
        EXPECT_EQ(d->coins, c.coins);
        // The balance must already be in the store when postNotification() returns, since no frame
        // is stepped in between.
        EXPECT_EQ(store().getIntegerForKey("coins", 0), c.coins);
    }
    EXPECT_TRUE(runner().isTextVisible("40"));
}

TEST_F(LevelSelectHeaderTest, NoVideoReadyNoVideoButton)
{
    Orblixlevel* levels = show<Orblixlevel>();
    EXPECT_EQ(levels->videoButton, nullptr);
    EXPECT_EQ(button("coin2.png"), nullptr);
}

TEST_F(LevelSelectHeaderTest, LeavingStopsTheCountdownAndTheObservers)
{
    // Holds a reference because the back key replaces the scene, which could otherwise destroy the
    // screen before isScheduled() is asked again.
    const eng::RefPtr<Orblixlevel> levels(show<Orblixlevel>());
    ASSERT_TRUE(levels->isScheduled(Orblixlevel::kBonusTimerKey));
    runner().backKey();
    EXPECT_FALSE(levels->isScheduled(Orblixlevel::kBonusTimerKey));
    // A level select that stayed registered after leaving would raise the count to 2, and one
    // reward could then be handled twice.
    for (const char* name : {"assigninappads", "showbuyscreen"})
        EXPECT_EQ(notifications().observerCount(name), 1u) << name << ": only the menu's";
}

} // namespace
