// Every host method the game calls reaches the desktop host's Java method
// with its arguments, through the bridge and a real Java machine; a host
// method that throws leaves the game going; the exit advertisement ends the
// game.
#include "DesktopHostTest.h"

#include "app/gameData.h"
#include "host/javaInvoke.h"

#include <functional>

using desktoptest::DesktopHostTest;

namespace {

class HostMethodsTest : public DesktopHostTest {};

// Each case makes one call through the bridge and compares the host's record with the expected
// text, which names the Java method and joins its arguments with bars.
TEST_F(HostMethodsTest, EveryBridgeCallReachesItsHostMethodWithItsArguments)
{
    // Nothing below may call back into a later test.
    configure("store", "decline");
    configure("video", "decline");
    struct Case {
        const char* what;
        std::function<void()> call;
        // The Java names and argument order can differ from the C++ side and must be kept as
        // spelled: showAd reaches showAds without arguments, updateNotification reaches
        // setBonusNotification, and executeHTTPRequest passes its first argument last.
        const char* reached;
    };
    const Case cases[] = {
        {"request",
         [] {
             javaInvoke::executeHTTPRequest("login", "/users.svc/Rest/valid", R"({"u":"a\"b"})");
         },
         R"(ExecuteRequest(/users.svc/Rest/valid|{"u":"a\"b"}|login))"},
        {"speech, non-ASCII", [] { javaInvoke::SpeakOut("Grüße ✓"); }, "SpeakOut(Grüße ✓)"},
        {"purchase", [] { javaInvoke::showInAppPurchase(1, 100); }, "showInAppPurchase(1|100)"},
        {"product details", [] { javaInvoke::getProductInfo(); }, "GetProductDetails()"},
        {"video", [] { javaInvoke::showVideoAd(10); }, "showVideoAd(10)"},
        {"ads on", [] { javaInvoke::showAds(1); }, "showAds(1)"},
        {"an ad", [] { javaInvoke::showAd(); }, "showAds()"},
        {"download", [] { javaInvoke::showAppDownload("com.qv.other", 1); },
         "showAppDownload(com.qv.other|1)"},
        {"share", [] { javaInvoke::showAppSharing("Orblix", "com.qv.orblix", 1); },
         "showAppSharing(Orblix|com.qv.orblix|1)"},
        {"rate", [] { javaInvoke::showAppRating("Orblix", "com.qv.orblix", 1); },
         "showAppRating(Orblix|com.qv.orblix|1)"},
        {"social page", [] { javaInvoke::showFB(); }, "showFB()"},
        {"bonus reminder", [] { javaInvoke::updateNotification(0); }, "setBonusNotification(0)"},
        {"cross-ad",
         [] {
             // This case looks the method up and calls it by hand. "(II)V" means two ints and no
             // result, and must agree with the two values passed. If the lookup fails nothing is
             // called, and the comparison fails on an empty record.
             JniMethodInfo info;
             if (javaInvoke::getStaticMethodInfo(info, "showCrossAd", "(II)V"))
                 javaInvoke::callStaticVoidMethod(info, 3, 1);
         },
         "showCrossAd(3|1)"},
        {"banner", [] { javaInvoke::startStopBannerAds(true); }, "startStopBannerAds(true)"},
        {"reminder in", [] { javaInvoke::scheduleNotification(3600); },
         "scheduledNotification(3600)"},
        {"download count", [] { javaInvoke::upadteDownloadCount("a", "b", 2); },
         "updateDownloadCount(a|b|2)"},
        {"bonus games", [] { javaInvoke::showBonusGames("t", false); }, "showBonusGames(t|false)"},
        {"challenge", [] { javaInvoke::addChallengeScore(4, 900); }, "addChallengeScore(4|900)"},
        {"games", [] { javaInvoke::showGames(2); }, "showGames(2)"},
        {"platform board", [] { javaInvoke::showLeaderBoard("top", 5); }, "showLearboard(top|5)"},
        {"orientation", [] { javaInvoke::setScreenOrientation(1); }, "setScreenOrientation(1)"},
        {"two-text request", [] { javaInvoke::ExecuteRequest("/p", "{}"); },
         "ExecuteRequest(/p|{})"},
        {"top score",
         [] {
             // The device id is not an argument of updateTopScore; it is read from gameData, so it
             // is set first to make the expected text known.
             gameData::getData()->devid = "dev-7";
             javaInvoke::updateTopScore("1200", 3);
         },
         "updateTopScore(qorlix|dev-7|1200|3)"},
    };
    for (const Case& c : cases) {
        c.call();
        // Comparing with a list of exactly one entry catches a missing call as well as an extra
        // one. Reading the record also empties it, so each case starts afresh.
        EXPECT_EQ(hostCalls(), std::vector<std::string>{c.reached}) << c.what;
    }
}

TEST_F(HostMethodsTest, ResultsOfTheHostMethodsReachTheGame)
{
    // The folder was handed to the host as a start option and comes back through Java.
    EXPECT_EQ(javaInvoke::getFileDir(), desktoptest::filesDir());
    EXPECT_EQ(javaInvoke::getPrice(), "free (sandbox store)");
    EXPECT_TRUE(javaInvoke::isVideoAdAvailable());
    // SetUp leaves this setting alone, so the first query shows the answer without it and the
    // second the answer with "none".
    configure("video", "none");
    EXPECT_FALSE(javaInvoke::isVideoAdAvailable());
    EXPECT_EQ(javaInvoke::getHeight(), 0);
    // An empty string is also what a call gives when the host method throws, so the record checked
    // below is what shows that Java was reached.
    EXPECT_EQ(javaInvoke::getDBData(), "");
    // Both availability queries must appear, in call order. The outer parentheses keep the commas
    // of the list from splitting the macro's arguments.
    EXPECT_EQ(hostCalls(), (std::vector<std::string>{"getFileDir()", "getPrice()", "isVideoAd()",
                                                     "isVideoAd()", "getHeight()", "getDBData()"}));
}

TEST_F(HostMethodsTest, AThrowingHostMethodIsClearedAndLoggedAndTheGameGoesOn)
{
    eng::setLogLevel(eng::LogLevel::Debug);
    // The fault strikes one call only: the second getFileDir below succeeds without the setting
    // being changed.
    configure("test.fault", "getFileDir");
    EXPECT_EQ(javaInvoke::getFileDir(), ""); // the failure result
    EXPECT_EQ(logCount("Host method getFileDir threw an exception"), 1u);
    // The machine is usable again: the next calls work.
    EXPECT_EQ(javaInvoke::getFileDir(), desktoptest::filesDir());
    javaInvoke::showFB();
    // The call that threw is recorded too, hence two getFileDir entries.
    EXPECT_EQ(hostCalls(), (std::vector<std::string>{"getFileDir()", "getFileDir()", "showFB()"}));
}

TEST_F(HostMethodsTest, TheExitAdvertisementEndsTheGame)
{
    runInScene(nullptr);
    javaInvoke::showExitAd();
    // The call itself must not end the game; the end arrives with a later frame, for which the
    // next line allows one second.
    EXPECT_FALSE(director().hasEnded());
    EXPECT_TRUE(runFramesUntil([&] { return director().hasEnded(); }, 1));
    EXPECT_TRUE(waitForHostLog("no exit advertisement on the desktop"));
}

TEST_F(HostMethodsTest, NoAdvertisingIsShownOnTheDesktop)
{
    javaInvoke::showAds(1);
    javaInvoke::showAd();
    // The wait also runs frames, so an end of the game caused by these calls has a chance to show
    // before the check below.
    EXPECT_TRUE(waitForHostLog("advertising: none on the desktop"));
    EXPECT_FALSE(director().hasEnded());
}

} // namespace
