// The purchase dialogs over a plain screen: the life for coins, the coin
// store (it stays open and announces each purchase), the boosters' texts,
// the failed-level video, and what the screen under them may do meanwhile.
#include "tests/ui/DialogFixture.h"

#include "app/gameData.h"

namespace {

// Drives the coin, life, booster and failed-level dialogs through taps and posted notifications,
// then compares the shared gameData, the stored keys, the recorded host calls and the spoken texts
// with what the dialog should leave behind. Dialogs are opened with show(), which hands an
// ExitLayer to the given function. After a tap that should close a dialog, the tests step the
// runner before they look again. Coins bought in the store and video rewards arrive separately, as
// text amounts in a notification, so the tests play the host by posting them.
class PurchaseDialogTest : public DialogTest {};

TEST_F(PurchaseDialogTest, ALifeCostsFiveCoins)
{
    struct Case {
        int coins;
        bool bought;
    };
    // The price is 5, so 5 coins is the lowest balance that buys: it ends with 3 lives and 0
    // coins, while 4 coins leaves 2 lives and 4 coins. Coins and lives are set anew on each pass,
    // since a purchase changes them.
    for (const Case c : {Case{5, true}, Case{4, false}, Case{0, false}, Case{60, true}}) {
        SCOPED_TRACE(c.coins);
        gameData* d = gameData::getData();
        d->coins = c.coins;
        d->lives = 2;
        PostRecorder inventory(notifications(), "updateinventory");
        show([](ExitLayer& e) { e.showLifeBuyScreen(); });
        EXPECT_TRUE(label("1 Life cost 5 Coins, Do you"));
        EXPECT_TRUE(label("want to buy life ?"));
        EXPECT_EQ(spoken().back(), "Do you want to buy life ?");
        tap(button("yes.png"));
        runner().step();
        EXPECT_EQ(d->lives, c.bought ? 3 : 2);
        EXPECT_EQ(d->coins, c.bought ? c.coins - 5 : c.coins);
        // The lives are set to 2 in memory only, so the stored key appears just when a purchase
        // writes it; a refusal reads back the fallback 0.
        EXPECT_EQ(store().getIntegerForKey("lives", 0), c.bought ? 3 : 0);
        EXPECT_EQ(inventory.posts.size(), c.bought ? 1u : 0u);
        EXPECT_EQ(dialogOpen(), !c.bought);
        EXPECT_EQ(under->dialogShown, !c.bought) << "covered exactly while the dialog is open";
        // A refusal keeps the dialog open under its message, so it has to be closed by hand before
        // the next pass opens another.
        if (!c.bought) {
            EXPECT_TRUE(runner().isTextVisible("Coins are not sufficient!"));
            tap(button("no.png"));
            runner().step();
            EXPECT_FALSE(under->dialogShown);
        }
        // A 3 left in the store by this pass would make a refused case that follows read 3 instead
        // of the fallback 0.
        store().deleteKey("lives");
    }
}

TEST_F(PurchaseDialogTest, TheCoinDialogStaysOpenAndAnnouncesEachRealPurchase)
{
    gameData* d = gameData::getData();
    d->coins = 1;
    ExitLayer* dialog = show([](ExitLayer& e) { e.showCoinBuyScreen(); });
    EXPECT_EQ(dialog->dialogType, ExitLayer::kBuyCoins);
    EXPECT_TRUE(label("100 Coins cost approximately"));
    EXPECT_TRUE(label("USD $0.99 Do you want to"));
    EXPECT_TRUE(label("buy coins ?"));
    // A yes only asks the host for the purchase. The coins stay at 1 through both taps, as the
    // first report below shows: 1 + 100 = 101.
    tap(button("yes.png"));
    tap(button("yes.png"));
    EXPECT_EQ(callsTo("showInAppPurchase").size(), 2u);
    EXPECT_TRUE(dialogOpen());
    EXPECT_TRUE(under->dialogShown) << "the screen under the open store stays covered";
    EXPECT_EQ(under->touches, 0);

    struct Case {
        const char* reported;
        int coins;
        const char* message; // nullptr: nothing announced
    };
    // The balance runs on from row to row, so their order matters: 101 after the first, unchanged
    // by the zero, negative and non-numeric reports, then 101 + 250 = 351.
    const Case cases[] = {
        {"100", 101, "100 Coins successfully purchased"},
        {"0", 101, nullptr},
        {"-100", 101, nullptr},
        {"abc", 101, nullptr},
        {"250", 351, "250 Coins successfully purchased"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reported);
        // The list still holds earlier announcements, so silence can only be shown by comparing
        // its length before and after the post.
        const size_t said = spoken().size();
        notifications().postNotification("assigninapp", std::string(c.reported));
        EXPECT_EQ(d->coins, c.coins);
        if (c.message) {
            EXPECT_TRUE(runner().isTextVisible(c.message));
            EXPECT_EQ(spoken().back(), c.message);
        } else {
            EXPECT_EQ(spoken().size(), said);
        }
        runner().advance(1.5f); // the message has risen and gone
    }
    tap(button("no.png"));
    runner().step();
    EXPECT_FALSE(dialogOpen());
    EXPECT_FALSE(under->dialogShown);
    EXPECT_EQ(notifications().observerCount("inapprecieved"), 0u);
}

TEST_F(PurchaseDialogTest, ACoinDialogGoneWithItsScreenHearsNoMore)
{
    show([](ExitLayer& e) { e.showCoinBuyScreen(); });
    // Without this check the 0 further down would also hold for a dialog that had never
    // subscribed.
    ASSERT_EQ(notifications().observerCount("inapprecieved"), 1u);
    runInScene(eng::createNode<ScreenUnder>());
    // Lets go of the fixture's hold on the old screen, which could otherwise keep the screen and
    // its dialog alive after the scene change.
    keepUnder_.reset();
    runner().step();
    EXPECT_TRUE(runner().findAllByType("ExitLayer").empty());
    EXPECT_EQ(notifications().observerCount("inapprecieved"), 0u);
    notifications().postNotification("assigninapp", std::string("100"));
    EXPECT_FALSE(runner().isTextVisible("100 Coins successfully purchased"));
}

TEST_F(PurchaseDialogTest, ADetailsFirstStoreShowsTheHostsPriceWhenItHasOne)
{
    gameData::inAppMarket = 7;
    hostAnswers["getPrice"] = "INR 85.00";
    show([](ExitLayer& e) { e.showCoinBuyScreen("details"); });
    EXPECT_TRUE(label("INR 85.00 Do you want to"));
    hostAnswers.erase("getPrice");
    // With no host price and no "details" argument the dialog shows its built-in USD text.
    show([](ExitLayer& e) { e.showCoinBuyScreen(); });
    EXPECT_TRUE(label("USD $0.99 Do you want to"));
}

TEST_F(PurchaseDialogTest, TheBoosterDialogsAnnounceTheirPrice)
{
    show([](ExitLayer& e) { e.showDropBuyScreen(); });
    EXPECT_TRUE(label("Buy Drops"));
    EXPECT_TRUE(label("Buy 2 Drops for 4 Coins, Do"));
    EXPECT_EQ(spoken().back(), "Do you want to buy drops ?");
    tap(button("no.png"));
    runner().step();
    show([](ExitLayer& e) { e.showShowellBuyScreen(); });
    EXPECT_TRUE(label("Buy Shovel"));
    EXPECT_TRUE(label("Buy 2 Shovel for 4 Coins, Do"));
    EXPECT_EQ(spoken().back(), "Do you want to buy shovel ?");
}

TEST_F(PurchaseDialogTest, TheFailedLevelsVideoIsAskedOnceAndCreditsOnlyRealRewards)
{
    hostAnswers["isVideoAd"] = "1";
    gameData* d = gameData::getData();
    d->coins = 0;
    d->currentLevel = 0;
    ExitLayer* dialog = show([](ExitLayer& e) {
        const int results[5] = {10, 0, 0, 0, 0};
        e.getPopupScreenLayer(ExitLayer::kFailed, 10, 300, results, 1);
    });
    ASSERT_NE(dialog->videoButton, nullptr);
    tap(dialog->videoButton);
    runner().advance(1.0f);
    tap(dialog->videoButton);
    runner().advance(1.0f);
    EXPECT_EQ(callsTo("showVideoAd").size(), 1u);
    // A delayed call from the second press would get two more seconds to show up before the count
    // is read again.
    runner().advance(2.0f);
    EXPECT_EQ(callsTo("showVideoAd").size(), 1u) << "the second press waited for nothing";

    // With the balance at 0, a wrong credit and a wrong deduction, such as one for "-3", would
    // both be visible.
    for (const char* text : {"0", "-3", "x", ""}) {
        notifications().postNotification("assigninappads", std::string(text));
        EXPECT_EQ(d->coins, 0) << text;
    }
    EXPECT_FALSE(runner().isTextVisible(" 0  Bonus coins credited!"));
    notifications().postNotification("assigninappads", std::string("25"));
    EXPECT_EQ(d->coins, 25);
}

} // namespace
