// The main menu through real taps: the round buttons, the play button with
// no lives, the back key's exit path, the greeting, the referral button
// and its dialogs, the video offer and the falling bubbles.
#include "tests/ui/ScreenFixture.h"

#include "app/gameData.h"
#include "online/LeaderboardScene.h"
#include "promo/GamesLayer.h"
#include "ui/ExitLayer.h"
#include "ui/OrblixMenu.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

class MainMenuTest : public ScreenTest {
protected:
    // The share host comes from the environment, and without it no invitation can be offered, so
    // every test starts with one set. TearDown removes it again, before the base class cleans up,
    // so that it does not leak into other tests of the process.
    void SetUp() override
    {
        ScreenTest::SetUp();
        setenv("ORBLIX_SHARE_HOST", "share.example.test", 1);
    }
    void TearDown() override
    {
        unsetenv("ORBLIX_SHARE_HOST");
        ScreenTest::TearDown();
    }

    // Fills the four fields that decide whether the referral button appears and what it does. The
    // tests call it before they show the menu, so that the menu is built from these values.
    void referral(const std::string& key, const std::string& uid, int bonus, int type)
    {
        gameData* d = gameData::getData();
        d->referralKey = key;
        d->referralUid = uid;
        d->referralBonus = bonus;
        d->bonusType = type;
    }

    // Left edges of the round buttons, left to right.
    std::vector<float> roundButtonsLeft()
    {
        std::vector<float> out;
        for (eng::Node* b : runner().findAllByType("ImageButton")) {
            const eng::Vec2 c = eng::HeadlessRunner::worldCenter(b);
            // A button belongs to the row when its top edge is 900 below the top of the 1280 high
            // screen, that is at y = 380. A button 100 high therefore has its centre at 330. The
            // tolerance of 1 absorbs rounding.
            if (std::abs(c.y - (1280 - 900 - b->getContentSize().height / 2)) < 1)
                out.push_back(c.x - b->getContentSize().width / 2);
        }
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(MainMenuTest, TheRoundButtonRowHasSixButtonsWithAdsAndFourWithout)
{
    show<OrblixMenu>();
    // Neighbours are 120 apart in both layouts. Without ads two buttons go and the rest keep the
    // row centred: 15 + 615 and 135 + 495 both make 630.
    EXPECT_EQ(roundButtonsLeft(), (std::vector<float>{15, 135, 255, 375, 495, 615}));
    // The reset makes the second menu the first of a new run; the ad flag is changed after it and
    // before the menu is built.
    resetRunState();
    gameData::bAdSupported = false;
    show<OrblixMenu>();
    runner().step();
    EXPECT_EQ(roundButtonsLeft(), (std::vector<float>{135, 255, 375, 495}));
    EXPECT_EQ(button("moregamenormal.png"), nullptr);
    EXPECT_EQ(button("sharenormal.png"), nullptr);
}

TEST_F(MainMenuTest, TheRoundButtonsAskTheHostOrOpenTheirScreens)
{
    OrblixMenu* menu = show<OrblixMenu>();
    tap(button("fbnormal.png"));
    EXPECT_EQ(callsTo("showFB").size(), 1u);
    tap(button("sharenormal.png"));
    ASSERT_EQ(callsTo("showAppSharing").size(), 1u);
    EXPECT_EQ(callsTo("showAppSharing")[0].args,
              (std::vector<std::string>{"Orblix", "com.qv.orblix", "1"}));

    tap(button("setting.png"));
    EXPECT_TRUE(runner().isTextVisible("Settings"));
    EXPECT_TRUE(menu->dialogShown);
    // The settings dialog is still open, so the total of showFB calls has to stay at 1.
    tap(button("fbnormal.png"));
    EXPECT_EQ(callsTo("showFB").size(), 1u) << "ignored under a dialog";

    tap(button("closebutton.png"));
    runner().step();
    ASSERT_FALSE(menu->dialogShown);

    // The leaderboard button acts even while the menu is marked covered,
    // and without a click.
    menu->dialogShown = true;
    // Earlier taps made clicks of their own. They are cleared so that an empty list below proves
    // this button silent.
    eng::Audio::getInstance()->clearEvents();
    tap(button("leaderbordnor.png"));
    runner().step();
    EXPECT_EQ(screen(), "LeaderboardScene");
    EXPECT_EQ(runner().director().sceneStackSize(), 2u) << "pushed over the menu";
    EXPECT_EQ(LeaderboardScene::UIType, 0);
    EXPECT_TRUE(audio("playEffect").empty());
}

TEST_F(MainMenuTest, WithNoLivesPlayOpensTheLifeDialog)
{
    gameData::getData()->lives = 0;
    OrblixMenu* menu = show<OrblixMenu>();
    // The button is still tappable with no lives; the tap leads to the offer to buy some, and the
    // menu then counts as covered.
    tap(menu->playButton);
    runner().step();
    EXPECT_EQ(screen(), "OrblixMenu");
    EXPECT_TRUE(runner().isTextVisible("Buy Life"));
    EXPECT_TRUE(menu->dialogShown);
}

TEST_F(MainMenuTest, TheBackKeyLeadsToTheExitListWithAdsAndToTheHostsExitScreenWithout)
{
    OrblixMenu* menu = show<OrblixMenu>();
    menu->dialogShown = true;
    runner().backKey();
    EXPECT_EQ(screen(), "OrblixMenu") << "ignored under a dialog";
    menu->dialogShown = false;
    runner().backKey();
    runner().step();
    EXPECT_EQ(screen(), "GamesLayer");
    EXPECT_TRUE(GamesLayer::bExitAd);
    EXPECT_EQ(runner().director().sceneStackSize(), 2u);
    // The menu stays alive beneath the pushed screen, so it must stop its timer and its listening
    // itself. Otherwise it would go on reacting to notifications while it is out of sight.
    EXPECT_FALSE(menu->isScheduled(OrblixMenu::kBonusTimerKey));
    EXPECT_EQ(notifications().observerCount("showbuyscreen"), 0u) << "the menu stopped listening";
    EXPECT_TRUE(callsTo("showPauseAds").empty());

    resetRunState();
    gameData::bAdSupported = false;
    show<OrblixMenu>();
    runner().backKey();
    EXPECT_EQ(callsTo("showPauseAds").size(), 1u);
    EXPECT_EQ(screen(), "OrblixMenu");
}

TEST_F(MainMenuTest, HelpAndMoreGamesArePushedOverTheMenu)
{
    struct Case {
        const char* button;
        const char* pushed;
    };
    for (const Case c :
         {Case{"help.png", "SupportScene"}, Case{"moregamenormal.png", "GamesLayer"}}) {
        SCOPED_TRACE(c.button);
        // Each case begins a new run, so the stack holds just the menu before the tap and a depth
        // of 2 means exactly one pushed screen.
        resetRunState();
        show<OrblixMenu>();
        tap(button(c.button));
        runner().step();
        EXPECT_EQ(screen(), c.pushed);
        EXPECT_EQ(runner().director().sceneStackSize(), 2u);
        runner().director().popScene();
        runner().step();
        EXPECT_EQ(screen(), "OrblixMenu");
    }
    // The back key opens the same GamesLayer with this flag set. Reached from the button for more
    // games, the flag must stay false.
    EXPECT_FALSE(GamesLayer::bExitAd);
}

TEST_F(MainMenuTest, TheFirstMenuWelcomesThePlayerAndLaterOnesDoNot)
{
    show<OrblixMenu>();
    ASSERT_EQ(spoken().size(), 1u);
    // Either greeting is accepted, so the test does not depend on which one the menu picks.
    EXPECT_TRUE(spoken()[0] == "Welcome to Orblix" || spoken()[0] == "Welcome Back") << spoken()[0];
    EXPECT_FALSE(OrblixMenu::isFirst);
    show<OrblixMenu>();
    // The total stays at 1 because the first menu cleared the static isFirst, which outlives the
    // menu object.
    EXPECT_EQ(spoken().size(), 1u);
}

TEST_F(MainMenuTest, TheReferralButtonShowsWhatTheSchemeOffers)
{
    struct Case {
        const char* what;
        std::string key, uid;
        int bonus, type;
        bool button, badge;
        // The default lets the rows that have a share host leave this value out; the two without
        // one end in an extra false.
        bool shareHost = true;
    };
    // In these rows the button needs a key and a uid, and then either waiting coins or a scheme
    // that is on together with a share host. The badge follows the waiting coins alone, so 15
    // coins show it even with type 0 or without a host.
    const Case cases[] = {
        {"no key", "", "u1", 0, 1, false, false},
        {"no uid", "k1", "", 0, 1, false, false},
        {"scheme off", "k1", "u1", 0, 0, false, false},
        {"nothing waiting", "k1", "u1", 0, 1, true, false},
        {"coins waiting", "k1", "u1", 15, 0, true, true},
        // No invitation can open without a link to share; waiting coins still can be claimed.
        {"no share host", "k1", "u1", 0, 1, false, false, false},
        {"coins waiting, no share host", "k1", "u1", 15, 1, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetRunState();
        // The variable is written in both branches because it outlasts a case: a row that removed
        // it would otherwise spoil the next one.
        if (c.shareHost)
            setenv("ORBLIX_SHARE_HOST", "share.example.test", 1);
        else
            unsetenv("ORBLIX_SHARE_HOST");
        referral(c.key, c.uid, c.bonus, c.type);
        OrblixMenu* menu = show<OrblixMenu>();
        EXPECT_EQ(button("referralbonus.png") != nullptr, c.button);
        // The badge may not have been made at all, so the pointer is tested before its visibility.
        EXPECT_EQ(menu->referralBadge && menu->referralBadge->isVisibleInTree(), c.badge);
        if (c.badge) {
            EXPECT_TRUE(runner().isTextVisible("15"));
        }
    }
}

TEST_F(MainMenuTest, TheReferralButtonIsMadeOnceHoweverManyPeriodsEnd)
{
    referral("k1", "u1", 0, 1);
    show<OrblixMenu>();
    ASSERT_EQ(requests(), (std::vector<std::string>{"referralbonus"}));
    gameData::getData()->bonusTime = static_cast<double>(clockNow());
    gameData::getData()->duration = 300;
    // The period of 300 seconds starts now, so 902 seconds carry the menu past three period ends
    // with 2 to spare. Each end could add another button and badge if the menu did not notice that
    // it has them.
    runner().advance(3 * 300 + 2);
    EXPECT_EQ(buttonCount("referralbonus.png"), 1u);
    size_t badges = 0;
    for (eng::Node* n : runner().findAllByType("Sprite"))
        if (n->displayedPicture() == "chatnoti.png") ++badges;
    EXPECT_EQ(badges, 1u);
    EXPECT_EQ(requests().size(), 1u) << "the server is asked once a run";
}

TEST_F(MainMenuTest, WaitingReferralCoinsAreShownAndClaimed)
{
    referral("k1", "u1", 0, 1);
    gameData::getData()->coins = 10;
    OrblixMenu* menu = show<OrblixMenu>();
    // The scheme is on and no coins wait at first, so the button is there without a badge. The
    // reply, whose data is a JSON string of its own, brings the 15 coins and makes the badge
    // appear on the menu already shown.
    notifications().postNotification(
        "httpresponse",
        std::string(
            R"({"command":"referralbonus","data":"{\"status\":\"success\",\"bonus\":15}"})"));
    EXPECT_TRUE(menu->referralBadge->isVisibleInTree());
    EXPECT_TRUE(runner().isTextVisible("15"));

    tap(button("referralbonus.png"));
    EXPECT_TRUE(runner().isTextVisible("You have got Referral Bonus 15 Coins !"));
    EXPECT_TRUE(saidLast("You got referral bonus"));
    tap(button("ok.png"));
    runner().step();
    EXPECT_EQ(gameData::getData()->coins, 25);
    // The fallback of -1 tells a stored 0 from a key that was never written. The bonus must be
    // stored as 0 along with the new total of 10 + 15 = 25, or the same coins could be claimed
    // again after a restart.
    EXPECT_EQ(store().getIntegerForKey("referralbonus", -1), 0);
    EXPECT_EQ(store().getIntegerForKey("coins", 0), 25);
    EXPECT_TRUE(runner().isTextVisible("25"));
    EXPECT_FALSE(menu->referralBadge->isVisibleInTree());
    EXPECT_FALSE(menu->dialogShown);
    EXPECT_FALSE(dialogOpen());
}

TEST_F(MainMenuTest, TheInvitationSharesAnEncodedLinkAndNeedsAKeyAUidAndAHost)
{
    referral("a b&c=d/é", "u1", 0, 1);
    gameData::getData()->perReferralBonus = 7;
    OrblixMenu* menu = show<OrblixMenu>();
    tap(button("referralbonus.png"));
    EXPECT_TRUE(runner().isTextVisible(
        "Recommend 'Orblix' to your friends; share on facebook, twitter, g+ etc and get free bonus "
        "7 Coins per referral. Do you want to share ?"));
    tap(button("yes.png"));
    runner().step();
    ASSERT_EQ(callsTo("showAppSharing").size(), 1u);
    // The key is encoded byte by byte: the space becomes %20, & becomes %26, and é takes two bytes
    // in UTF-8, so it gives %C3%A9. Left bare, the & would end the key early. The last argument is
    // 10 here, where the plain share button sends 1.
    EXPECT_EQ(
        callsTo("showAppSharing")[0].args,
        (std::vector<std::string>{
            "Orblix", "http://share.example.test/orblix.aspx?key=a%20b%26c%3Dd%2F%C3%A9", "10"}));
    EXPECT_FALSE(menu->dialogShown);
    EXPECT_FALSE(dialogOpen());

    // The menu was built while the host was set, so its button is still there. The tap has to look
    // at the environment again and open nothing.
    unsetenv("ORBLIX_SHARE_HOST");
    tap(button("referralbonus.png"));
    EXPECT_FALSE(dialogOpen()) << "no link can be made without a share host";
}

TEST_F(MainMenuTest, ReferralLinksKeepOnlyUnreservedCharactersAsTheyAre)
{
    struct Case {
        const char *host, *key, *link;
    };
    // Letters, digits and the signs - _ . ~ pass unchanged, while ? and # are encoded. The host is
    // used as given, so its port keeps the colon. An empty key still gives a link, but an empty
    // host gives an empty string.
    for (const Case c :
         {Case{"h.test", "Ab-9_.~", "http://h.test/orblix.aspx?key=Ab-9_.~"},
          Case{"h.test:8080", "x?y#z", "http://h.test:8080/orblix.aspx?key=x%3Fy%23z"},
          Case{"h.test", "", "http://h.test/orblix.aspx?key="}, Case{"", "key", ""}})
        EXPECT_EQ(ExitLayer::referralLink(c.host, c.key), c.link) << c.key;
}

TEST_F(MainMenuTest, TheVideoCoinButtonAsksOnceAndCreditsTen)
{
    // The host's answer is set before the menu is built, because the menu makes the video button
    // only when a video is on offer.
    hostAnswers["isVideoAd"] = "1";
    gameData::getData()->coins = 0;
    OrblixMenu* menu = show<OrblixMenu>();
    ASSERT_NE(menu->videoButton, nullptr);
    tap(menu->videoButton);
    // The second tap comes before the video has been asked for, and must not lead to a second
    // request.
    tap(menu->videoButton);
    EXPECT_TRUE(runner().isTextVisible("+10 Coins watching this small video"));
    runner().advance(2.0f);
    EXPECT_EQ(callsTo("showVideoAd").size(), 1u);
    EXPECT_FALSE(menu->videoButton->isVisible());
    // The notification carries 25 but the coins rise by 10, so the amount is the menu's own and
    // not taken from the message.
    notifications().postNotification("assigninappads", std::string("25"));
    EXPECT_EQ(gameData::getData()->coins, 10);
    EXPECT_TRUE(runner().isTextVisible("10"));
}

TEST_F(MainMenuTest, BubblesFallFromAboveBounceOffTheSidesAndGoBelowTheBottom)
{
    OrblixMenu* menu = show<OrblixMenu>();
    ASSERT_EQ(OrblixMenu::ballList.size(), 5u);
    // The static ballList holds the five kinds to choose from and ballList1 the bubbles now
    // falling; 1.8 seconds is enough for the first to appear and too short for a second.
    runner().advance(1.8f);
    ASSERT_EQ(OrblixMenu::ballList1.size(), 1u);
    eng::Sprite* first = OrblixMenu::ballList1[0]->node.get();
    EXPECT_EQ(first->getParent(), menu);
    const float y0 = first->getPositionY();
    runner().advance(1.0f);
    // At 60 frames a second this is 3 units a frame, so the tolerance of 3.5 allows for about one
    // frame more or less.
    EXPECT_NEAR(y0 - first->getPositionY(), 180, 3.5f) << "180 units a second";

    size_t most = 0;
    for (int i = 0; i < 40; ++i) {
        runner().advance(1.0f);
        most = std::max(most, OrblixMenu::ballList1.size());
        for (const auto& ball : OrblixMenu::ballList1) {
            const float x = ball->node->getPositionX();
            // A bubble turns after it has reached a side, so it may overshoot a little; the limits
            // leave room for that.
            EXPECT_GE(x, -5.0f);
            EXPECT_LE(x, 800 + 100.0f);
        }
    }
    EXPECT_LE(most, 6u) << "bubbles that left the screen are gone";
    EXPECT_GE(most, 4u);

    // A bubble at the left edge moving left turns and drifts away from it.
    ASSERT_FALSE(OrblixMenu::ballList1.empty());
    // The reference points at an object the list owns, so this bubble must not be removed during
    // the half second that follows.
    Ballinfo& edge = *OrblixMenu::ballList1.back();
    edge.node->setPositionX(4);
    edge.dx = -3;
    runner().advance(0.5f);
    // The turn takes one frame and the other 29 move it 3 units each, so it should end near 4 + 87
    // = 91.
    EXPECT_NEAR(edge.node->getPositionX(), 4 + 3 * 29, 4) << "30 frames: one turn, then away";
}

} // namespace
