// Every bridge operation really calls the Java host: a wrong name or
// signature would fail the lookup, a wrong argument order shows in the
// recorded call.
#include "HostTestSupport.h"

#include "app/gameData.h"
#include "host/HostVM.h"
#include "host/javaInvoke.h"

#include <functional>

namespace {

using hosttest::takeCalls;
using Calls = std::vector<std::string>;

// Host values set through hosttest or JNI live in the host, not in this fixture, so a test that
// changes one for good puts it back at its end.
class BridgeTest : public hosttest::HostFixture {};

TEST_F(BridgeTest, EveryOperationCallsItsHostMethodWithItsArguments)
{
    // The updateTopScore case passes no device id itself; the bridge adds this one, so it has to
    // be set before the table is run.
    gameData::getData()->devid = "dev-42";
    // Each expected text is the host's method name with its arguments joined by "|" in the order
    // the host receives them. Both can differ from the bridge's side: executeHTTPRequest takes
    // "login" first but the host gets it last, and showExitAd arrives as showPauseAds.
    const struct {
        std::function<void()> call;
        std::string recorded;
    } cases[] = {
        {[] { javaInvoke::executeHTTPRequest("login", "/users.svc/Rest/valid", "{}"); },
         "ExecuteRequest(/users.svc/Rest/valid|{}|login)"},
        {[] { javaInvoke::SpeakOut("Sweet"); }, "SpeakOut(Sweet)"},
        {[] { javaInvoke::getFileDir(); }, "getFileDir()"},
        {[] { javaInvoke::showInAppPurchase(gameData::inAppMarket, 100); },
         "showInAppPurchase(" + std::to_string(gameData::inAppMarket) + "|100)"},
        {[] { javaInvoke::getProductInfo(); }, "GetProductDetails()"},
        {[] { javaInvoke::getPrice(); }, "getPrice()"},
        {[] { javaInvoke::isVideoAdAvailable(); }, "isVideoAd()"},
        {[] { javaInvoke::showVideoAd(10); }, "showVideoAd(10)"},
        {[] { javaInvoke::showAds(0); }, "showAds(0)"},
        {[] { javaInvoke::showAd(); }, "showAds()"},
        {[] { javaInvoke::showExitAd(); }, "showPauseAds()"},
        {[] { javaInvoke::showAppDownload("com.qv.other", 1); }, "showAppDownload(com.qv.other|1)"},
        {[] { javaInvoke::showAppSharing("Orblix", "http://share.test/orblix.aspx?key=k", 10); },
         "showAppSharing(Orblix|http://share.test/orblix.aspx?key=k|10)"},
        {[] { javaInvoke::showAppRating("Orblix", "com.qv.orblix", 1); },
         "showAppRating(Orblix|com.qv.orblix|1)"},
        {[] { javaInvoke::showFB(); }, "showFB()"},
        {[] { javaInvoke::updateNotification(0); }, "setBonusNotification(0)"},
        {[] { javaInvoke::startStopBannerAds(true); }, "startStopBannerAds(true)"},
        {[] { javaInvoke::getHeight(); }, "getHeight()"},
        {[] { javaInvoke::scheduleNotification(3600); }, "scheduledNotification(3600)"},
        {[] { javaInvoke::upadteDownloadCount("pkg", "src", 3); },
         "updateDownloadCount(pkg|src|3)"},
        {[] { javaInvoke::showBonusGames("list", false); }, "showBonusGames(list|false)"},
        {[] { javaInvoke::addChallengeScore(50, -7); }, "addChallengeScore(50|-7)"},
        {[] { javaInvoke::showGames(2); }, "showGames(2)"},
        {[] { javaInvoke::showLeaderBoard("weekly", 4); }, "showLearboard(weekly|4)"},
        {[] { javaInvoke::setScreenOrientation(1); }, "setScreenOrientation(1)"},
        {[] { javaInvoke::getDBData(); }, "getDBData()"},
        {[] { javaInvoke::ExecuteRequest("first", "second"); }, "ExecuteRequest(first|second)"},
        {[] { javaInvoke::updateTopScore("900", 3); },
         std::string("updateTopScore(") + gameData::gameName + "|dev-42|900|3)"},
        {[] {
             // A host method called without a wrapper: look it up, then call it through the filled
             // info. A failed ASSERT leaves only this lambda, and the comparison in the loop then
             // fails too because nothing was recorded.
             JniMethodInfo info;
             ASSERT_TRUE(javaInvoke::getStaticMethodInfo(info, "showCrossAd", "(II)V"));
             javaInvoke::callStaticVoidMethod(info, 2, 1);
             // The call uses the info up, so a second call needs a new lookup.
             EXPECT_EQ(info.classID, nullptr); // released
         },
         "showCrossAd(2|1)"},
    };
    // The whole list is compared, so a call made twice or not at all fails as well. Taking the
    // calls also empties the record for the next case.
    for (const auto& c : cases) {
        c.call();
        EXPECT_EQ(takeCalls(), Calls{c.recorded});
    }
    // The message is evaluated only when the check fails, that is, when there is a first line to
    // show.
    EXPECT_TRUE(bridgeLog().empty()) << bridgeLog().front();
}

TEST_F(BridgeTest, ResultsComeBackFromTheHost)
{
    EXPECT_EQ(javaInvoke::getFileDir(), "/data/host/files");
    EXPECT_EQ(javaInvoke::getPrice(), "0.99 EUR");
    EXPECT_EQ(javaInvoke::getDBData(), "{\"db\":1}");
    EXPECT_EQ(javaInvoke::getHeight(), 1280);
    EXPECT_TRUE(javaInvoke::isVideoAdAvailable());
    // Changing the values shows that the results are read from the host each time and are not
    // constants; -3 shows that the sign survives.
    hosttest::setHostBool("videoAd", false);
    hosttest::setHostInt("height", -3);
    EXPECT_FALSE(javaInvoke::isVideoAdAvailable());
    EXPECT_EQ(javaInvoke::getHeight(), -3);
    hosttest::setHostBool("videoAd", true);
    hosttest::setHostInt("height", 1280);
}

TEST_F(BridgeTest, NullHostTextsReadAsEmpty)
{
    JNIEnv* env = hosttest::env();
    // The field is set straight through JNI because a null text is wanted. The class is a local
    // reference and is deleted by hand below; the field ID is not a reference and needs no
    // release.
    jclass host = env->FindClass(javaInvoke::classPath);
    jfieldID price = env->GetStaticFieldID(host, "price", "Ljava/lang/String;");
    env->SetStaticObjectField(host, price, nullptr);
    EXPECT_EQ(javaInvoke::getPrice(), "");
    env->DeleteLocalRef(host);
    hosttest::setHostString("price", "0.99 EUR");
}

TEST_F(BridgeTest, SpeakOutCallsTheHostOnlyWithBothSwitchesOn)
{
    // Of the four combinations of the two switches, only both on reaches the host; the other three
    // must leave the record empty.
    const struct {
        bool sound, speak, called;
    } cases[] = {
        {true, true, true}, {true, false, false}, {false, true, false}, {false, false, false}};
    for (const auto& c : cases) {
        gameData::getData()->sound = c.sound;
        gameData::getData()->speakSound = c.speak;
        javaInvoke::SpeakOut("Level up");
        EXPECT_EQ(takeCalls(), c.called ? Calls{"SpeakOut(Level up)"} : Calls{})
            << "sound " << c.sound << " speaksound " << c.speak;
    }
}

TEST_F(BridgeTest, WrongNameOrSignatureFailsTheLookupAndLeavesTheBridgeUsable)
{
    JniMethodInfo info;
    // The host does have showAds, with a number and with nothing, but not with a text: the name
    // alone is not enough. A failed JNI lookup leaves a Java exception pending, which the bridge
    // has to clear before JNI can be used normally again.
    EXPECT_FALSE(javaInvoke::getStaticMethodInfo(info, "showAds", "(Ljava/lang/String;)V"));
    EXPECT_TRUE(logged("Failed to find static method id of showAds"));
    EXPECT_FALSE(javaInvoke::getStaticMethodInfo(info, "noSuchMethod", "()V"));
    EXPECT_TRUE(logged("Failed to find static method id of noSuchMethod"));
    EXPECT_EQ(info.classID, nullptr);
    javaInvoke::callStaticVoidMethod(info, 1, 2); // an empty info calls nothing
    // No exception was left pending: the next call goes through.
    EXPECT_FALSE(hosttest::env()->ExceptionCheck());
    javaInvoke::showFB();
    EXPECT_EQ(takeCalls(), Calls{"showFB()"});
}

TEST_F(BridgeTest, AHostMethodThatThrowsGivesTheFailureResult)
{
    // The switch holds for one call only, so it is set again before each call that should throw,
    // and the last getFileDir succeeds without resetting it. A throwing method gives "" for a text
    // and false for a flag.
    hosttest::setHostBool("throwNext", true);
    EXPECT_EQ(javaInvoke::getFileDir(), "");
    EXPECT_TRUE(logged("Host method getFileDir threw an exception"));
    hosttest::setHostBool("throwNext", true);
    EXPECT_FALSE(javaInvoke::isVideoAdAvailable());
    hosttest::setHostBool("throwNext", true);
    javaInvoke::executeHTTPRequest("login", "/p", "{}");
    EXPECT_FALSE(hosttest::env()->ExceptionCheck());
    EXPECT_EQ(javaInvoke::getFileDir(), "/data/host/files");
    // The host records a call before it throws, so the three failed calls are listed along with
    // the one that worked.
    EXPECT_EQ(takeCalls(), (Calls{"getFileDir()", "isVideoAd()", "ExecuteRequest(/p|{}|login)",
                                  "getFileDir()"}));
}

TEST_F(BridgeTest, WithoutTheMachineEveryCallLogsAndFails)
{
    // The machine's pointer is kept so that it can be put back. The checks in between are EXPECTs,
    // which carry on after a failure, so the restoring line is still reached and later tests have
    // their machine.
    JavaVM* vm = eng::HostVM::javaVM();
    eng::HostVM::setJavaVM(nullptr);
    EXPECT_EQ(javaInvoke::getJNIEnv(), nullptr);
    EXPECT_FALSE(javaInvoke::isVideoAdAvailable());
    EXPECT_EQ(javaInvoke::getFileDir(), "");
    javaInvoke::executeHTTPRequest("login", "/p", "{}");
    eng::HostVM::setJavaVM(vm);
    EXPECT_TRUE(takeCalls().empty());
    // One line for each of the four attempts, the direct getJNIEnv included.
    ASSERT_EQ(bridgeLog().size(), 4u);
    // rfind from position 0 matches only at the start, so this tests the prefix and leaves the
    // rest of the line free.
    for (const auto& line : bridgeLog())
        EXPECT_EQ(line.rfind("Failed to get JNIEnv.", 0), 0u);
}

TEST_F(BridgeTest, AHostHandlerStandsInForTheMachine)
{
    // The handler gets every call as text and answers in text, which the bridge turns into the
    // type its caller expects: "1" becomes true and "720" becomes 720. No answer at all reads as
    // an empty text for getPrice.
    std::vector<javaInvoke::HostCall> seen;
    javaInvoke::setHostHandler([&](const javaInvoke::HostCall& call) -> std::optional<std::string> {
        seen.push_back(call);
        if (call.method == "getFileDir") return "/desk/files";
        if (call.method == "isVideoAd") return "1";
        if (call.method == "getHeight") return "720";
        if (call.method == "getPrice") return std::nullopt; // not handled
        return "";
    });
    javaInvoke::executeHTTPRequest("login", "/users.svc/Rest/valid", "{\"a\":1}");
    EXPECT_EQ(javaInvoke::getFileDir(), "/desk/files");
    EXPECT_TRUE(javaInvoke::isVideoAdAvailable());
    EXPECT_EQ(javaInvoke::getHeight(), 720);
    EXPECT_EQ(javaInvoke::getPrice(), "");
    javaInvoke::showBonusGames("x", true);
    JniMethodInfo info;
    // The lookup succeeds with the handler in place, yet is not itself passed to it: only the call
    // that follows is seen.
    ASSERT_TRUE(javaInvoke::getStaticMethodInfo(info, "showCrossAd", "(II)V"));
    javaInvoke::callStaticVoidMethod(info, 3, 1);

    // Seven calls in order, counting getPrice, which was seen although it was not handled; that
    // puts showBonusGames at index 5 and showCrossAd at 6.
    ASSERT_EQ(seen.size(), 7u);
    EXPECT_EQ(seen[0].method, "ExecuteRequest");
    EXPECT_EQ(seen[0].signature, "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V");
    EXPECT_EQ(seen[0].args,
              (std::vector<std::string>{"/users.svc/Rest/valid", "{\"a\":1}", "login"}));
    // A true flag reaches the handler as "1", whereas the Java host's record spells flags out as
    // words.
    EXPECT_EQ(seen[5].args, (std::vector<std::string>{"x", "1"}));
    EXPECT_EQ(seen[6].method, "showCrossAd");
    EXPECT_EQ(seen[6].args, (std::vector<std::string>{"3", "1"}));
    EXPECT_TRUE(takeCalls().empty()); // the machine was not asked

    javaInvoke::setHostHandler({});
    javaInvoke::showFB();
    EXPECT_EQ(takeCalls(), Calls{"showFB()"});
}

} // namespace
