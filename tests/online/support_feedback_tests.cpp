// The support screen's frame, the Feedback screen, and the login that
// sending asks for when no player is logged in.
#include "online/LoginDialog.h"
#include "online/SupportScene.h"
#include "tests/online/SupportStoreFixture.h"

#include <cmath>

namespace {

// The tests find the feedback box by this placeholder text, both to type into it and to read its
// limit.
constexpr const char* kFeedbackBox = "Tap to enter message";
constexpr const char* kHeading = "Post game feedback, new feature request to support team";

class SupportFeedbackTest : public OnlineScreenTest {
protected:
    void openSupport() { push(SupportScene::scene()); }
    bool loginOpen() { return countOf("LoginDialog") > 0; }
    // Types into the login dialog and presses its Login button.
    void logInThroughDialog(const std::string& user, const std::string& password)
    {
        // The login dialog must already be open. This only sends the request; the test has to
        // supply the reply itself to see how the login ends.
        type("Enter User Name", user);
        type("Enter Password", password);
        tapButton("Login");
    }
    // Reads the saved value and not the one in memory. The fallback text tells a key that was
    // never written from one saved as empty.
    std::string storedPid() { return store().getStringForKey("pid", "<none>"); }
};

TEST_F(SupportFeedbackTest, OpensOnFeedbackWithItsTabLitAndSendsNothing)
{
    openSupport();
    EXPECT_TRUE(shows("Feedback"));
    EXPECT_TRUE(shows("Forum"));
    EXPECT_TRUE(shows("Close"));
    EXPECT_TRUE(shows(kHeading));
    EXPECT_TRUE(shows("Send"));
    // Asserted, because the next line uses the pointer.
    ASSERT_NE(box(kFeedbackBox), nullptr);
    EXPECT_EQ(box(kFeedbackBox)->getMaxLength(), 255);
    EXPECT_TRUE(host->requests().empty());

    // Only the number of entries matters: one is added for each button whose normal picture is
    // button1.
    std::vector<std::string> tabs;
    for (eng::Node* n : runner().findAllByType("ImageButton"))
        if (static_cast<eng::ImageButton*>(n)->getNormalImage()->getFileName() ==
            "leaderboard/button1.png")
            tabs.push_back("lit");
    // The Feedback tab is lit, besides the Send button's own picture.
    EXPECT_EQ(tabs.size(), 2u);

    // Pressed, the current tab shows button3 and the others button1; a
    // change of tab swaps them.
    auto pressedPicture = [&](const std::string& caption) {
        // The tab is the button its caption is centred on.
        eng::Label* text = label(caption);
        // Missing captions and tabs come back as text, so the comparison fails with a readable
        // reason instead of a null pointer being used.
        if (!text) return std::string("no caption");
        const eng::Vec2 at = eng::HeadlessRunner::worldCenter(text);
        for (eng::Node* n : runner().findAllByType("ImageButton")) {
            const eng::Vec2 c = eng::HeadlessRunner::worldCenter(n);
            // Both centres must agree to within one unit on each axis, which leaves room for
            // rounding but not for a neighbouring tab. Hidden buttons are passed over.
            if (n->isVisibleInTree() && std::abs(c.x - at.x) < 1 && std::abs(c.y - at.y) < 1)
                return static_cast<eng::ImageButton*>(n)->getSelectedImage()->getFileName();
        }
        return std::string("no tab");
    };
    EXPECT_EQ(pressedPicture("Feedback"), "leaderboard/button3.png");
    EXPECT_EQ(pressedPicture("Forum"), "leaderboard/button1.png");
    tapButton("Forum");
    EXPECT_EQ(pressedPicture("Forum"), "leaderboard/button3.png");
    EXPECT_EQ(pressedPicture("Feedback"), "leaderboard/button1.png");
}

TEST_F(SupportFeedbackTest, SendPostsTheTypedFeedbackAndShowsTheOutcome)
{
    // With a player logged in, Send posts directly instead of opening the login dialog.
    logIn("P-41");
    openSupport();
    tapButton("Send");
    EXPECT_TRUE(host->requests().empty()) << "an empty box sends nothing";

    type(kFeedbackBox, "More levels please");
    tapButton("Send");
    ASSERT_EQ(sentCount("messagepost"), 1u);
    const testsupport::HostRequest r = last("messagepost");
    EXPECT_EQ(r.path, "/Message.svc/Rest/message");
    // The body is compared as one string, so the order of its fields counts, and so does writing
    // type and thid as bare numbers while the pid is quoted.
    EXPECT_EQ(r.body, std::string(R"({"game":")") + gameData::supportID +
                          R"(","type":2,"thid":0,"pid":"P-41","message":"More levels please"})");

    reply("messagepost", R"({"status":"success"})");
    ASSERT_TRUE(shows("Message posted successfully"));
    EXPECT_EQ(label("Message posted successfully")->getColor(), eng::Color3B::green());

    // Nothing is typed again. Since an empty box sends nothing, this second post relies on the box
    // keeping its message after a success.
    tapButton("Send");
    reply("messagepost", R"({"status":"failed","error":"db"})");
    ASSERT_TRUE(shows("Error! while postin message!"));
    EXPECT_EQ(label("Error! while postin message!")->getColor(), eng::Color3B::red());
}

TEST_F(SupportFeedbackTest, TheFeedbackBoxTakesAtMost255Characters)
{
    logIn("P-41");
    openSupport();
    // Of the 300 characters typed, the first 255 are sent and the last 45 are dropped. One
    // repeated plain digit makes the expected text easy to build.
    type(kFeedbackBox, std::string(300, '7'));
    tapButton("Send");
    EXPECT_EQ(last("messagepost").json("message"), std::string(255, '7'));
}

TEST_F(SupportFeedbackTest, WithoutAPlayerSendOpensTheLoginAndAGoodLoginSendsTheFeedback)
{
    openSupport();
    type(kFeedbackBox, "Crash on level 9");
    tapButton("Send");
    ASSERT_TRUE(loginOpen());
    EXPECT_TRUE((sentCount("messagepost") == 0));

    logInThroughDialog("ann", "secret");
    ASSERT_EQ(sentCount("login"), 1u);
    reply("login", R"({"status":"success","valid":"yes","pid":"P-7"})");

    EXPECT_FALSE(loginOpen());
    EXPECT_EQ(storedPid(), "P-7");
    // Send is not tapped a second time: the good login itself posts the text that was typed before
    // the dialog opened, under the player id the reply has just brought.
    ASSERT_EQ(sentCount("messagepost"), 1u);
    EXPECT_EQ(last("messagepost").json("type"), "2");
    EXPECT_EQ(last("messagepost").json("pid"), "P-7");
    EXPECT_EQ(last("messagepost").json("message"), "Crash on level 9");

    // The screen is usable again: its tabs answer.
    tapButton("Forum");
    EXPECT_EQ(sentCount("messages"), 1u);
}

// Each failed login leaves the player logged out, sends nothing, and the
// login dialog (which covers the screen) tells the player why.
TEST_F(SupportFeedbackTest, AFailedLoginIsShownOnTheLoginDialog)
{
    // Only a clear "no" to the password blames the player's input. A failed status, a body that
    // does not parse, an empty pid and a pid that is a number instead of a string all get the
    // general error, even where the reply says success.
    struct Case {
        const char* body;
        const char* shownOnDialog;
    } cases[] = {
        {R"({"status":"failed","error":"down"})", "error! try again after some time"},
        {R"(not json)", "error! try again after some time"},
        {R"({"status":"success","valid":"no","pid":"P-7"})", "username or password incorrect!"},
        {R"({"status":"success","valid":"yes","pid":""})", "error! try again after some time"},
        {R"({"status":"success","valid":"yes","pid":7})", "error! try again after some time"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        // Every case starts from a fresh run, so no dialog, message or player from the one before
        // can affect it.
        freshRun();
        openSupport();
        type(kFeedbackBox, "Hello");
        tapButton("Send");
        logInThroughDialog("ann", "secret");
        reply("login", c.body);
        EXPECT_TRUE(loginOpen());
        EXPECT_TRUE(shows(c.shownOnDialog));
        EXPECT_TRUE(gameData::getData()->pid.empty());
        EXPECT_TRUE((sentCount("messagepost") == 0));
        // The dialog and the screen beneath it both have a Close button. The first tap takes away
        // the dialog, and only then does the second reach the screen's own.
        tapButton("Close");
        EXPECT_FALSE(loginOpen());
        tapButton("Close");
        EXPECT_TRUE(backAtBase());
    }
}

TEST_F(SupportFeedbackTest, LoginRepliesThatAreNotItsOwnChangeNothing)
{
    openSupport();
    // No login dialog is open.
    unsolicited("login", R"({"status":"success","valid":"yes","pid":"P-9"})");
    EXPECT_TRUE(gameData::getData()->pid.empty());

    // A dialog closed before its reply came is gone for good.
    type(kFeedbackBox, "Hello");
    tapButton("Send");
    type("Enter User Name", "ann");
    type("Enter Password", "secret");
    tapButton("Login");
    tapButton("Close");
    ASSERT_FALSE(loginOpen());
    // The request went out while the dialog was open, but the reply arrives after it has closed.
    // It must neither log the player in nor send the waiting "Hello".
    reply("login", R"({"status":"success","valid":"yes","pid":"P-9"})");
    EXPECT_TRUE(gameData::getData()->pid.empty());
    EXPECT_EQ(sentCount("messagepost"), 0u);

    // The profile path: the dialog answers that login itself.
    tapButton("Send");
    type("Enter User Name", "ann");
    type("Enter Password", "secret");
    // This button sends a login request as well, but its good reply serves only the profile. The
    // player stays logged out and the feedback is not sent, although Send was what opened the
    // dialog.
    tapButton("Modify Profile");
    reply("login", R"({"status":"success","valid":"yes","pid":"P-9"})");
    EXPECT_TRUE(gameData::getData()->pid.empty());
    EXPECT_TRUE((sentCount("messagepost") == 0));
}

TEST_F(SupportFeedbackTest, CloseAndTheBackKeyPopTheScreen)
{
    openSupport();
    tapButton("Close");
    EXPECT_TRUE(backAtBase());

    openSupport();
    runner().backKey();
    // The key press is followed by a step so that a frame runs and the screen has changed before
    // it is checked.
    runner().step();
    EXPECT_TRUE(backAtBase());
    // A reply after the screen has gone reaches nothing of it.
    unsolicited("messagepost", R"({"status":"success"})");
}

TEST_F(SupportFeedbackTest, TheBackKeyClosesTheLoginDialogFirst)
{
    openSupport();
    tapButton("Send");
    ASSERT_TRUE(loginOpen());
    // One press closes one layer: the first takes only the dialog and leaves the support screen
    // up, and the second leaves the screen.
    runner().backKey();
    runner().step();
    EXPECT_FALSE(backAtBase());
    EXPECT_FALSE(loginOpen());
    runner().backKey();
    runner().step();
    EXPECT_TRUE(backAtBase());
}

TEST_F(SupportFeedbackTest, ADeviceKeyReplyIsStoredOnSuccessAndShowsNothingOnFailure)
{
    openSupport();
    // While the Feedback screen is showing, a failed registration is silent and leaves the device
    // id empty.
    unsolicited("devkey", R"({"status":"failed"})");
    EXPECT_FALSE(shows("Error in registering app"));
    EXPECT_TRUE(gameData::getData()->devid.empty());
    unsolicited("devkey", R"({"status":"success","devid":"D-1"})");
    EXPECT_EQ(store().getStringForKey("devid", ""), "D-1");

    tapButton("Forum");
    // On the Forum the same failure is shown to the player. The id stored by the earlier success
    // must survive it.
    unsolicited("devkey", R"({"status":"failed"})");
    EXPECT_TRUE(shows("Error in registering app"));
    EXPECT_EQ(gameData::getData()->devid, "D-1");
}

} // namespace
