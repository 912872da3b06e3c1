// The account dialogs driven through their boxes and buttons, with replies
// delivered through the host call-back.
#include "tests/online/OnlineFixture.h"

#include "host/HostCallbacks.h"

namespace {

// All three members matter: the status, "yes" as a text, and a pid that is not empty. The
// failed-login test changes them one at a time.
constexpr const char* kValidLogin = R"({"status":"success","valid":"yes","pid":"p-7"})";

} // namespace

// Tests type into the boxes of the newest dialog and answer its request through `host`. A login
// reply has two possible handlers, the leaderboard or the dialog itself; isBackgroundMode() and
// isListening() show which one it is.
class LoginDialogTest : public OnlineTest {
protected:
    // The leaderboard with its login dialog open, as the Login button opens it.
    LoginDialog* openLogin()
    {
        registeredDevice();
        board = openLeaderboard();
        // EXPECT with a return of its own, because gtest's ASSERT macros return no value and so
        // cannot be used in a function that has to return one.
        EXPECT_NE(board, nullptr);
        if (!board) return nullptr;
        tapButton("Login");
        const auto open = dialogs();
        // Dialogs are listed from the oldest to the newest, so the last is the one just opened.
        // Null means that none appeared.
        return open.empty() ? nullptr : open.back();
    }

    // How many of a dialog's own edit boxes are shown.
    int shownBoxes(const LoginDialog* dialog)
    {
        int shown = 0;
        for (eng::Node* n : runner().findAllByType("EditBox"))
            if (n->getParent() == dialog && n->isVisible()) ++shown;
        return shown;
    }

    LeaderboardScene* board = nullptr;
};

TEST_F(LoginDialogTest, EmptyFieldsAreRefusedBeforeAnythingIsSent)
{
    struct Case {
        const char* user;
        const char* password;
        const char* button;
    };
    // Both buttons get the same three gaps: nothing typed, no password, no user name.
    const Case cases[] = {
        {"", "", "Login"},          {"ann", "", "Login"},          {"", "secret", "Login"},
        {"", "", "Modify Profile"}, {"ann", "", "Modify Profile"}, {"", "secret", "Modify Profile"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " user='" + c.user + "' password='" + c.password +
                     "'");
        LoginDialog* dialog = openLogin();
        ASSERT_NE(dialog, nullptr);
        // An empty entry is not typed at all, so the box stays as the dialog created it.
        if (*c.user) type("Enter User Name", c.user);
        if (*c.password) type("Enter Password", c.password);
        tapButton(c.button);
        EXPECT_EQ(statusOf(dialog), "Enter valid username and password");
        EXPECT_TRUE(host->requestsOf("login").empty());
        // "Modify Profile" puts the leaderboard into background mode when it sends its login. A
        // refused press must not, or the leaderboard would go on ignoring login replies.
        EXPECT_FALSE(board->isBackgroundMode());
        // The dialog is closed and the frame stepped so that the next pass finds a single set of
        // boxes under these names.
        dialog->closeDialog();
        runner().step();
    }
}

TEST_F(LoginDialogTest, LoginSendsTheCredentialsAsTypedAndTheOwnerHandlesTheReply)
{
    LoginDialog* dialog = openLogin();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(board->dialogShown);
    EXPECT_FALSE(label("Sync Profile")) << "the submission screen hides under the dialog";
    type("Enter User Name", "ann.lee");
    type("Enter Password", "pa55word");
    tapButton("Login");

    const auto sent = host->requestsOf("login");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].path, "/users.svc/Rest/valid");
    // Account fields go out as typed: nothing capitalised.
    EXPECT_EQ(sent[0].json("uid"), b64("ann.lee"));
    // The fields travel as Base64, so the expected value is the encoding of exactly what was
    // typed.
    EXPECT_EQ(sent[0].json("pass"), b64("pa55word"));
    EXPECT_FALSE(dialog->isListening()) << "the owner handles the login reply";

    host->reply("login", kValidLogin);
    runner().step();
    const gameData* data = gameData::getData();
    EXPECT_EQ(data->pid, "p-7");
    // The login keeps the pid and not the password, neither in memory nor in the store. The
    // fallback "unset" in the next check shows that the stored value was written as empty, not
    // just absent.
    EXPECT_EQ(data->pwd, "");
    EXPECT_EQ(store().getStringForKey("pwd", "unset"), "");
    EXPECT_TRUE(dialogs().empty());
    EXPECT_FALSE(board->dialogShown);
    EXPECT_TRUE(label("Logout"));
    EXPECT_TRUE(label("Sync Profile")) << "the submission screen is back";
    // The Login button's pending action: the profile is synced.
    EXPECT_EQ(host->requestsOf("profile").size(), 1u);
}

TEST_F(LoginDialogTest, AFailedLoginIsReportedInTheDialogAndChangesNoAccount)
{
    struct Case {
        const char* reply;
        const char* shown;
    };
    // The first three replies are answers that refuse the login: "no", a missing player id, and
    // `true`, which is not the text "yes". The last two are no answer at all, a failed status and
    // text that is not JSON, and get the other message.
    const Case cases[] = {
        {R"({"status":"success","valid":"no","pid":"p-7"})", "username or password incorrect!"},
        {R"({"status":"success","valid":"yes","pid":""})", "username or password incorrect!"},
        {R"({"status":"success","valid":true,"pid":"p-7"})", "username or password incorrect!"},
        {R"({"status":"failed","error":"db"})", "error! try again after some time"},
        {"not json", "error! try again after some time"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        // With a pid left over the screen would offer Logout, and openLogin() needs the Login
        // button.
        gameData::getData()->pid = "";
        LoginDialog* dialog = openLogin();
        ASSERT_NE(dialog, nullptr);
        type("Enter User Name", "ann");
        type("Enter Password", "wrong");
        tapButton("Login");
        ASSERT_TRUE(host->reply("login", c.reply));
        runner().step();
        EXPECT_EQ(statusOf(dialog), c.shown);
        // The first and third replies do carry "p-7", so this shows that a pid is not taken from a
        // refused login.
        EXPECT_EQ(gameData::getData()->pid, "");
        EXPECT_EQ(dialogs().size(), 1u) << "the player can try again";
        dialog->closeDialog();
        runner().step();
    }
}

TEST_F(LoginDialogTest, SignupSendsEmptyOptionalFieldsAndClosingItShowsTheLoginBoxesAgain)
{
    LoginDialog* login = openLogin();
    ASSERT_NE(login, nullptr);
    tapButton("Signup");
    // The sign-up dialog is added on top and the login dialog stays open beneath it.
    ASSERT_EQ(dialogs().size(), 2u);
    const eng::RefPtr<LoginDialog> signup(dialogs().back()); // read after it closed
    EXPECT_EQ(signup->getMode(), LoginDialog::kSignup);
    // The login dialog's own boxes are hidden under the sign-up dialog.
    EXPECT_NE(box("Enter Display Name"), nullptr);
    EXPECT_EQ(shownBoxes(login), 0);

    tapButton("New Account");
    // The same rule as for logging in: both fields must be filled before a request goes out. The
    // single "account" request counted below shows that this press sent none.
    EXPECT_EQ(statusOf(signup.get()), "Enter valid username and password");
    type("Enter User Name", "ann");
    type("Enter Password", "secret");
    tapButton("New Account");
    const auto sent = host->requestsOf("account");
    ASSERT_EQ(sent.size(), 1u);
    // The optional fields must be present and empty; leaving them out of the request would fail
    // these checks.
    EXPECT_EQ(sent[0].json("name"), "");
    EXPECT_EQ(sent[0].json("email"), "");
    EXPECT_EQ(sent[0].json("uid"), b64("ann"));
    EXPECT_EQ(sent[0].json("type"), "1");

    host->reply("account", R"({"status":"failed","error":"user name taken"})");
    // The server's own error text is appended, so the player learns what to change. The boxes keep
    // their contents, and the next press sends them again without typing.
    EXPECT_EQ(statusOf(signup.get()), "Error - user name taken");
    EXPECT_EQ(signup->getStatusLabel()->getColor(), eng::Color3B::red());
    tapButton("New Account");
    host->reply("account", R"({"status":"success"})");
    EXPECT_EQ(statusOf(signup.get()), "Account created successfully!");

    // Closing the sign-up dialog leaves the login dialog open over the screen
    // (the test keeps the closed dialog to ask it whether it still listens).
    eng::RefPtr<LoginDialog> closed(signup);
    signup->closeCallback(nullptr);
    runner().step();
    ASSERT_EQ(dialogs().size(), 1u);
    EXPECT_TRUE(board->dialogShown);
    // The two boxes are the user name and the password; they were hidden, not destroyed, while the
    // sign-up dialog was open.
    EXPECT_EQ(shownBoxes(login), 2);
    EXPECT_FALSE(signup->isListening());
}

TEST_F(LoginDialogTest, PasswordRecovery)
{
    struct Case {
        const char* reply;
        const char* shown;
    };
    const Case cases[] = {
        {R"({"status":"success"})", "Password has been send to the registered email id"},
        {R"({"status":"failed"})",
         "Error! while retrieving password, please check that email id is correct"},
    };
    for (const Case& c : cases) {
        LoginDialog* login = openLogin();
        ASSERT_NE(login, nullptr);
        tapButton("Forgot Password");
        // The recovery dialog opens over the login dialog, so it is the newest of the two.
        LoginDialog* recover = dialogs().back();
        // Requests of the earlier pass remain on the list, so both the refused and the accepted
        // press are measured against this count.
        const size_t before = host->requestsOf("pwdreset").size();
        tapButton("Recover Password");
        EXPECT_EQ(statusOf(recover), "Enter valid emailid");
        EXPECT_EQ(host->requestsOf("pwdreset").size(), before);
        type("Enter emailid", "Ann@Example.org");
        tapButton("Recover Password");
        ASSERT_EQ(host->requestsOf("pwdreset").size(), before + 1);
        // The address is encoded with its capitals as typed, not lowered.
        EXPECT_EQ(host->requestsOf("pwdreset").back().json("email"), b64("Ann@Example.org"));
        host->reply("pwdreset", c.reply);
        EXPECT_EQ(statusOf(recover), c.shown);
        // The dialogs are closed from the top down, the recovery dialog before the login dialog it
        // was opened from.
        recover->closeDialog();
        login->closeDialog();
        runner().step();
    }
}

// "Modify Profile": the login is checked by the dialog itself, then the
// profile dialog opens over the leaderboard with the profile filled in.
class ProfileTest : public LoginDialogTest {
protected:
    // The profile dialog after a good login through "Modify Profile".
    LoginDialog* openProfile()
    {
        // Kept in the member so that a test can look at the login dialog, or close it, after the
        // profile dialog has opened over it.
        login = openLogin();
        if (!login) return nullptr;
        type("Enter User Name", "ann");
        type("Enter Password", "secret");
        tapButton("Modify Profile");
        // This path swaps the roles of a plain login: here the dialog listens for the reply and
        // the leaderboard steps back until it has come.
        EXPECT_TRUE(login->isListening());
        EXPECT_TRUE(board->isBackgroundMode()) << "the leaderboard leaves this reply alone";
        host->reply("login", kValidLogin);
        runner().step();
        const auto open = dialogs();
        // Exactly two dialogs are expected, the login and the profile over it. With any other
        // number the caller gets null and stops at its ASSERT.
        return open.size() == 2 ? open.back() : nullptr;
    }

    LoginDialog* login = nullptr;
};

TEST_F(ProfileTest, AGoodLoginOpensTheProfileOverTheLoginDialog)
{
    LoginDialog* profile = openProfile();
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->getMode(), LoginDialog::kProfile);
    EXPECT_EQ(profile->getPlayerId(), "p-7");
    // Once the login is checked the roles are handed back: the login dialog stops listening and
    // the leaderboard leaves background mode.
    EXPECT_FALSE(login->isListening());
    EXPECT_FALSE(board->isBackgroundMode());
    EXPECT_TRUE(board->dialogShown);
    const auto asked = host->requestsOf("profile");
    // The profile dialog asks for its data by itself as it opens, using the pid that the login
    // reply brought.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].json("pid"), "p-7");
    // Until the profile arrives the password box shows the password just verified.
    EXPECT_EQ(box("Enter Password")->getText(), "secret");
}

TEST_F(ProfileTest, TheProfileReplyFillsTheBoxesWithCleanTextsOfTheirLength)
{
    struct Case {
        const char* name;
        std::string reply;
        std::string nameBox, cityBox, countryBox, emailBox, passwordBox;
    };
    // In the last case the control byte and the stray \xC3 go while the "(" after it stays. The
    // name is then cut to 20 characters, "Ann( Lee " with 9, "ééé " with 4 and "abcdefg" with 7,
    // and the city to 16. Accented letters count as one although they take two bytes. A missing,
    // empty or wrongly typed "pass" leaves "secret" in its box.
    const Case cases[] = {
        {"plain and decoded",
         R"({"status":"success","name":"Ann Lee","city":"Oslo","cont":"Norway","email":")" +
             b64("ann@example.org") + R"(","pass":")" + b64("n3w") + R"("})",
         "Ann Lee", "Oslo", "Norway", "ann@example.org", "n3w"},
        {"empty pass keeps the verified password",
         R"({"status":"success","name":"Ann","city":"","cont":"","email":"","pass":""})", "Ann", "",
         "", "", "secret"},
        {"wrong types count as missing",
         R"({"status":"success","name":7,"city":["x"],"cont":null,"email":{},"pass":1})", "", "",
         "", "", "secret"},
        {"broken UTF-8, control bytes and overlong texts are cleaned and cut",
         "{\"status\":\"success\",\"name\":\"Ann\\u0007\xC3\x28 Lee \\u00e9\\u00e9\\u00e9 "
         "abcdefghijklmnop\",\"city\":\"Reykjav\\u00edk-Reykjav\\u00edk\",\"cont\":\"x\"}",
         "Ann( Lee \xC3\xA9\xC3\xA9\xC3\xA9 abcdefg", "Reykjav\xC3\xADk-Reykja", "x", "", "secret"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoginDialog* profile = openProfile();
        ASSERT_NE(profile, nullptr);
        ASSERT_TRUE(host->reply("profile", c.reply));
        runner().step();
        EXPECT_EQ(box("Enter Display Name")->getText(), c.nameBox);
        EXPECT_EQ(box("Enter City name")->getText(), c.cityBox);
        EXPECT_EQ(box("Enter Country Name")->getText(), c.countryBox);
        EXPECT_EQ(box("Enter Emailid")->getText(), c.emailBox);
        EXPECT_EQ(box("Enter Password")->getText(), c.passwordBox);
        // The dialog expects no further reply once the profile has come, so it stops listening.
        EXPECT_FALSE(profile->isListening());
        // The profile dialog lies on top and goes first; both have to be gone before the next pass
        // opens a new pair.
        profile->closeDialog();
        login->closeDialog();
        runner().step();
        // openProfile() logs the player in as "p-7". Unless that is cleared, the next leaderboard
        // offers Logout and has no Login button to press.
        gameData::getData()->pid.clear();
    }
}

TEST_F(ProfileTest, ModifyWaitsForTheProfileAndNeverBlanksTheAccount)
{
    LoginDialog* profile = openProfile();
    ASSERT_NE(profile, nullptr);
    // The profile request is still out and most boxes are blank. Sending them now would overwrite
    // the account with empty texts.
    tapButton("Modify");
    EXPECT_EQ(statusOf(profile), "Wait until the profile has loaded");
    EXPECT_TRUE(host->requestsOf("updateprofile").empty());

    host->reply("profile", R"({"status":"success","name":"Ann","city":"Oslo","cont":"Norway",)"
                           R"("email":"","pass":""})");
    runner().step();
    tapButton("Modify");
    // The password box still holds "secret", since the reply's "pass" was empty; the missing email
    // is what stops this press.
    EXPECT_EQ(statusOf(profile), "Enter password and emailid");
    EXPECT_TRUE(host->requestsOf("updateprofile").empty());

    type("Enter Emailid", "ann@example.org");
    type("Enter City name", "Bergen");
    tapButton("Modify");
    const auto sent = host->requestsOf("updateprofile");
    ASSERT_EQ(sent.size(), 1u);
    // The mode changes when the request goes out, so the dialog now waits for the update's reply
    // and not for a profile.
    EXPECT_EQ(profile->getMode(), LoginDialog::kProfileSent);
    EXPECT_EQ(sent[0].json("pid"), "p-7");
    EXPECT_EQ(sent[0].json("name"), "Ann");
    EXPECT_EQ(sent[0].json("email"), b64("ann@example.org"));
    // The password sent is the one verified at login, because the profile brought none to replace
    // it.
    EXPECT_EQ(sent[0].json("pass"), b64("secret"));
    EXPECT_EQ(sent[0].json("city"), "OsloBergen") << "typing goes after what the box holds";
    EXPECT_EQ(sent[0].json("cont"), "Norway");

    host->reply("updateprofile", R"({"status":"failed"})");
    EXPECT_EQ(statusOf(profile), "Error - updating profile");
    // A failed update leaves the boxes filled and the button working, so a second press can send
    // the same data again.
    tapButton("Modify");
    host->reply("updateprofile", R"({"status":"success"})");
    EXPECT_EQ(statusOf(profile), "Updated successfully!");
    // The login the profile path checked counts: the screen offers Logout.
    tapButton("Close");
    // The first Close took the profile dialog away; this one closes the login dialog under it.
    tapButton("Close");
    EXPECT_TRUE(dialogs().empty());
    EXPECT_EQ(gameData::getData()->pid, "p-7");
    EXPECT_TRUE(label("Logout"));
    // The password went out with the request and was never stored.
    EXPECT_EQ(store().getStringForKey("pwd", ""), "");
}

// A profile that could not be fetched says so, and Modify asks for it
// again rather than waiting for a reply that will never come.
TEST_F(ProfileTest, AFailedProfileFetchIsToldAndModifyAsksAgain)
{
    LoginDialog* profile = openProfile();
    ASSERT_NE(profile, nullptr);
    host->reply("profile", R"({"status":"failed"})");
    runner().step();
    EXPECT_EQ(statusOf(profile), "Error! while retrieving info");

    tapButton("Modify");
    // One request came from opening the dialog and one from this press. The failed one is over, so
    // asking again is allowed.
    EXPECT_EQ(host->requestsOf("profile").size(), 2u) << "asked again";
    EXPECT_EQ(statusOf(profile), "Wait until the profile has loaded");
    tapButton("Modify");
    // While the second request is out another press sends nothing, so one reply answers one
    // request.
    EXPECT_EQ(host->requestsOf("profile").size(), 2u) << "once while it is out";
    EXPECT_TRUE(host->requestsOf("updateprofile").empty());

    host->reply("profile", R"({"status":"success","name":"Ann","city":"Oslo","cont":"Norway",)"
                           R"("email":")" +
                               b64("ann@example.org") + R"(","pass":""})");
    runner().step();
    // The retried reply fills the boxes just as a first one would, and Modify then sends the
    // update.
    EXPECT_EQ(box("Enter City name")->getText(), "Oslo");
    tapButton("Modify");
    EXPECT_EQ(host->requestsOf("updateprofile").size(), 1u);
}

TEST_F(ProfileTest, AFailedProfileLoginHandsLaterLoginRepliesBackToTheLeaderboard)
{
    login = openLogin();
    ASSERT_NE(login, nullptr);
    type("Enter User Name", "ann");
    type("Enter Password", "wrong");
    tapButton("Modify Profile");
    // Checked before the reply, so that the return to normal further down is a real change.
    ASSERT_TRUE(board->isBackgroundMode());
    host->reply("login", R"({"status":"success","valid":"no"})");
    runner().step();
    EXPECT_EQ(statusOf(login), "User name or Password incorrect!");
    // A refused login must undo both halves of the handover. If the dialog kept listening or the
    // leaderboard stayed in background mode, the plain login below would be handled twice or by
    // nobody.
    EXPECT_FALSE(login->isListening());
    EXPECT_FALSE(board->isBackgroundMode());
    EXPECT_EQ(dialogs().size(), 1u);

    // A plain login now is the leaderboard's again: it logs the player in.
    tapButton("Login");
    // The boxes still hold the values typed before; in this test it is the host's reply that makes
    // the login good.
    host->reply("login", kValidLogin);
    runner().step();
    EXPECT_EQ(gameData::getData()->pid, "p-7");
    EXPECT_TRUE(dialogs().empty());
    EXPECT_TRUE(label("Logout"));
}

TEST_F(ProfileTest, ClosingWhileTheProfileLoginIsOutstandingLeavesBackgroundMode)
{
    login = openLogin();
    ASSERT_NE(login, nullptr);
    type("Enter User Name", "ann");
    type("Enter Password", "secret");
    tapButton("Modify Profile");
    tapButton("Close");
    // Closing hands the login replies back too, although the answer has not come. Otherwise the
    // leaderboard would stay deaf to them with no dialog left to reset it.
    EXPECT_FALSE(board->isBackgroundMode());
    EXPECT_FALSE(board->dialogShown);
    EXPECT_TRUE(label("Sync Profile"));
    // The late reply is the leaderboard's: no profile dialog appears.
    host->reply("login", kValidLogin);
    runner().step();
    EXPECT_TRUE(dialogs().empty());
}

TEST_F(ProfileTest, RepliesAfterTheDialogOrTheScreenWentTouchNothing)
{
    LoginDialog* profile = openProfile();
    ASSERT_NE(profile, nullptr);
    eng::RefPtr<LoginDialog> held(profile); // still alive, no longer on the screen
    eng::EditBox* name = box("Enter Display Name");
    // The box is held as well as the dialog, because its text is read after both have left the
    // screen.
    const eng::RefPtr<eng::EditBox> heldBox(name);
    profile->closeDialog();
    runner().step();
    EXPECT_TRUE(board->dialogShown) << "the login dialog is still open";
    host->reply("profile", R"({"status":"success","name":"Late"})");
    // The box was empty when the dialog closed, so a "Late" found here would mean that a closed
    // dialog still handles replies.
    EXPECT_EQ(name->getText(), "");

    // The whole screen goes; a reply to the login dialog's request finds nobody.
    tapButton("Modify Profile");
    // The scene is popped with the login request outstanding. The rest passes if delivering the
    // reply and stepping on do not touch the objects that went with the scene.
    eng::Director::getInstance()->popScene();
    runner().step();
    EXPECT_TRUE(host->reply("login", kValidLogin));
    runner().step();
}

TEST_F(LoginDialogTest, ALoginWithOwnRepliesStoresTheAccountItself)
{
    registeredDevice();
    // A bare screen stands in for the leaderboard. It has no handler for login replies, so the
    // dialog has to deal with them itself.
    eng::RefPtr<GraphicsBase> screen = GraphicsBase::create();
    ASSERT_TRUE(screen->initBase());
    runInScene(screen);
    eng::RefPtr<LoginDialog> dialog = LoginDialog::create();
    // The `true` asks for that: after the press the dialog is listening, unlike one opened from
    // the leaderboard's Login button.
    dialog->getLoginLayer(true);
    screen->showDialogAtCenter(dialog);
    runner().step();
    PostRecorder loggedIn(notifications(), "userloggedin");
    PostRecorder shown(notifications(), "enabledisbalelead");
    type("Enter User Name", "ann");
    type("Enter Password", "secret");
    tapButton("Login");
    ASSERT_TRUE(dialog->isListening());
    // A reply to a command the dialog does not own changes nothing.
    host->answer("messages", R"({"status":"success"})");
    // The reply looks much like a login's, with its status and "valid", so what keeps it out is
    // the command name.
    HostCallbacks::ApiHTTPResponse("messages", R"({"status":"success","valid":"yes"})");
    EXPECT_EQ(statusOf(dialog.get()), "");
    host->reply("login", kValidLogin);
    const gameData* data = gameData::getData();
    // The user name is stored as typed, not in the Base64 form in which it was sent.
    EXPECT_EQ(data->uid, "ann");
    EXPECT_EQ(data->pid, "p-7");
    EXPECT_EQ(data->pwd, "");
    EXPECT_EQ(loggedIn.posts.size(), 1u);
    EXPECT_EQ(shown.posts, std::vector<eng::NotificationCenter::Object>{std::string("1")});
    // After a good login the dialog removes itself: it has no parent, no longer listens, and the
    // screen's flag is cleared so that it does not count as covered. `dialog` still holds the
    // object, which makes these checks possible.
    EXPECT_EQ(dialog->getParent(), nullptr);
    EXPECT_FALSE(dialog->isListening());
    EXPECT_FALSE(screen->dialogShown);
}

TEST_F(LoginDialogTest, TheBackKeyClosesOneThingAtATime)
{
    LoginDialog* login = openLogin();
    ASSERT_NE(login, nullptr);
    tapButton("Forgot Password");
    ASSERT_EQ(dialogs().size(), 2u);
    // Three things are open, the recovery dialog, the login dialog and the leaderboard, and each
    // press must take the topmost one alone.
    runner().backKey();
    ASSERT_EQ(dialogs().size(), 1u);
    EXPECT_EQ(dialogs()[0], login);
    EXPECT_TRUE(board->dialogShown);
    runner().backKey();
    EXPECT_TRUE(dialogs().empty());
    EXPECT_FALSE(board->dialogShown);
    EXPECT_TRUE(label("Post Score"));
    // The screen has to survive the second press: it shows its buttons again and still listens for
    // replies.
    EXPECT_TRUE(board->isObservingReplies());
    const eng::RefPtr<LeaderboardScene> held(board); // popped and released otherwise
    runner().backKey();
    EXPECT_FALSE(board->isObservingReplies()) << "then the leaderboard closes";
}
