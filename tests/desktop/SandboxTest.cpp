// The sandbox store and video call the game back as a phone's store and
// video would: the coins bought, the video's reward, or nothing at all
// when the purchase is declined or cancelled or the video is not watched.
#include "DesktopHostTest.h"

#include "app/gameData.h"
#include "host/javaInvoke.h"

using desktoptest::DesktopHostTest;

namespace {

// Starts purchases and videos the way the game does and checks what the sandbox posts back and
// what happens to the player's coins. The outcome comes from the `store` and `video` settings, and
// tests that leave them alone expect success. Results arrive only while frames run, so each test
// runs frames before it looks at `posted_`.
class SandboxTest : public DesktopHostTest {};

TEST_F(SandboxTest, AnApprovedPurchaseCreditsTheCoinsBought)
{
    // Compared as a difference, so the test does not depend on how many coins the player starts
    // with.
    const int before = gameData::getData()->coins;
    javaInvoke::showInAppPurchase(gameData::inAppMarket, 100);
    ASSERT_TRUE(runFramesUntil([&] { return !postedOf("inapprecieved").empty(); }));
    ASSERT_EQ(postedOf("assigninapp").size(), 1u);
    EXPECT_EQ(postedOf("assigninapp").front().object, "100");
    EXPECT_EQ(gameData::getData()->coins, before + 100);
}

TEST_F(SandboxTest, AWatchedVideoCallsBackWithItsReward)
{
    ASSERT_TRUE(javaInvoke::isVideoAdAvailable());
    javaInvoke::showVideoAd(10);
    ASSERT_TRUE(runFramesUntil([&] { return !postedOf("assigninappads").empty(); }));
    EXPECT_EQ(postedOf("assigninappads").front().object, "10");
}

TEST_F(SandboxTest, TheVideoCountsDownBeforeItsReward)
{
    configure("video.seconds", "2");
    javaInvoke::showVideoAd(25);
    EXPECT_FALSE(javaInvoke::isVideoAdAvailable()); // one video at a time
    ASSERT_TRUE(waitForHostLog("sandbox video: 1 s left", 5));
    // With 1 s of the 2 s still to go, a reward posted now would have come before the video was
    // watched.
    EXPECT_TRUE(postedOf("assigninappads").empty());
    ASSERT_TRUE(runFramesUntil([&] { return !postedOf("assigninappads").empty(); }, 5));
    EXPECT_EQ(postedOf("assigninappads").front().object, "25");
    EXPECT_TRUE(javaInvoke::isVideoAdAvailable());
}

TEST_F(SandboxTest, DeclinedOrCancelledNothingIsCredited)
{
    struct Case {
        const char* setting;
        const char* outcome;
        std::function<void()> start;
        const char* logged;
    };
    const Case cases[] = {
        {"store", "decline", [] { javaInvoke::showInAppPurchase(1, 100); }, "was declined"},
        {"store", "cancel", [] { javaInvoke::showInAppPurchase(1, 100); }, "was cancelled"},
        {"video", "decline", [] { javaInvoke::showVideoAd(10); }, "could not be played"},
        {"video", "cancel", [] { javaInvoke::showVideoAd(10); }, "closed before the end"},
        {"video", "none", [] { javaInvoke::showVideoAd(10); }, "no video is ready"},
    };
    const int coins = gameData::getData()->coins;
    for (const Case& c : cases) {
        configure(c.setting, c.outcome);
        c.start();
        EXPECT_TRUE(waitForHostLog(c.logged)) << c.setting << " " << c.outcome;
        // Lets a credit that trails the log message arrive while its own case is still running.
        runFramesFor(0.1);
        // Puts the setting back, so one case's outcome does not carry over into the next.
        configure(c.setting, "approve");
    }
    // `posted_` is not cleared between the cases, so this one check covers all five.
    EXPECT_TRUE(posted_.empty());
    EXPECT_EQ(gameData::getData()->coins, coins);
}

TEST_F(SandboxTest, ProductDetailsOpenTheCoinStoreWithTheSandboxPrice)
{
    javaInvoke::getProductInfo();
    ASSERT_TRUE(runFramesUntil([&] { return !postedOf("showbuyscreen").empty(); }));
    // The price is looked for anywhere in the posted text, so the rest of that text may change
    // freely.
    EXPECT_NE(postedOf("showbuyscreen").front().object.find(javaInvoke::getPrice()),
              std::string::npos);
}

} // namespace
