// The submission screen: posting, backing up and restoring the score, the
// device key, the login it may need; and the hidden background instance.
#include "tests/online/OnlineFixture.h"

#include "app/SplashScene.h"

#include <gmock/gmock.h>

namespace {

// The bare minimum the screen accepts for a backup or an activation: a status and no other member.
constexpr const char* kSuccess = R"({"status":"success"})";

// Wraps a payload the way the server returns a backup: Base64 text inside the JSON reply. The
// payload can thus be broken JSON while the reply around it stays well formed, and an empty
// payload gives an empty "backup" member.
std::string restoreReply(const std::string& payload)
{
    return R"({"status":"success","backup":")" + base64::base64_encode(payload) + R"("})";
}

} // namespace

// Nothing is opened in advance: each test first decides whether the device is registered, and
// open() then sets the player's values before it builds the screen.
class SubmitScreenTest : public OnlineTest {
protected:
    // A player with progress, on the leaderboard's Submit tab.
    LeaderboardScene* open(double total = 1234567, const std::string& pid = "")
    {
        gameData* data = gameData::getData();
        // The values have to be in place before the screen opens, since the score line and the
        // total that Post Score sends date from that moment.
        data->totalScore = total;
        data->games = 12;
        data->pid = pid;
        data->save();
        board = openLeaderboard();
        return board;
    }

    // The payload a backup request carries, decoded.
    static std::string payloadOf(const testsupport::HostRequest& request)
    {
        // A request without a "data" member decodes to an empty string, so a missing payload shows
        // up as a failed comparison.
        return base64::base64_decode(request.json("data").value_or(""));
    }

    std::string status() const
    {
        // Without a board or a status label this reads as "", the same as a label that has been
        // cleared.
        return board && board->getStatusLabel() ? board->getStatusLabel()->getString() : "";
    }

    LeaderboardScene* board = nullptr;
};

TEST_F(SubmitScreenTest, WithoutADeviceIdPostAndBackupWaitForTheDeviceKey)
{
    ASSERT_NE(open(), nullptr);
    // The device was not registered, so opening the screen sends the key request by itself, before
    // any button is pressed.
    ASSERT_EQ(host->commands(), std::vector<std::string>{"devkey"});
    EXPECT_EQ(host->requests()[0].body, R"({"game":"qorlix"})");
    tapButton("Post Score");
    tapButton("Backup Score");
    EXPECT_EQ(host->commands().size(), 1u) << "both buttons are off";

    host->reply("devkey", R"({"status":"failed"})");
    EXPECT_EQ(status(), "Error in registering app");
    EXPECT_EQ(board->getStatusLabel()->getColor(), eng::Color3B::red());
    tapButton("Post Score");
    // The failed key request leaves the buttons off; the count stays at the one devkey request.
    EXPECT_EQ(host->commands().size(), 1u);

    // A second visit asks again; its key turns the buttons on.
    open();
    host->reply("devkey", R"({"status":"success","devid":"dev-9"})");
    EXPECT_EQ(gameData::getData()->devid, "dev-9");
    tapButton("Post Score");
    // Post Score and Backup Score both send the "backup" command, so this is the request to look
    // for after either button.
    EXPECT_EQ(host->requestsOf("backup").size(), 1u);
    EXPECT_TRUE(board->isObservingReplies()) << "a shown leaderboard listens until Close";
}

TEST_F(SubmitScreenTest, PostScoreSendsTheEntryWithTheTotalOfTheVisitAsAnExactInteger)
{
    registeredDevice();
    ASSERT_NE(open(1234567), nullptr);
    EXPECT_TRUE(label("My Score:     1234567"));
    // From here on the two totals differ, which shows where each is used: the entry's "scr" keeps
    // the 1234567 of the opening, while the payload carries the current 2000000.
    gameData::getData()->totalScore = 2000000; // earned after the screen opened
    type("Enter name", "Ann");
    type("Enter City", "Oslo");
    type("Enter Country", "Norway");
    tapButton("Post Score");

    // Pressing the button also saves what was typed; the name is read back from the game data and
    // the city from the store.
    const gameData* data = gameData::getData();
    EXPECT_EQ(data->name, "Ann");
    EXPECT_EQ(store().getStringForKey("city", ""), "Oslo");
    const auto sent = host->requestsOf("backup");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].path, "/Score.svc/Rest/backup");
    EXPECT_EQ(sent[0].json("did"), "dev-1");
    EXPECT_EQ(sent[0].json("name"), "Ann");
    EXPECT_EQ(sent[0].json("cont"), "Norway");
    EXPECT_EQ(sent[0].json("scr"), "1234567") << "not 1.23457e+06";
    // The whole payload is compared as text, so the order of its members and the quoted "1" for
    // sound count as well.
    EXPECT_EQ(payloadOf(sent[0]), R"({"score":2000000,"gamecount":12,"sound":"1"})");

    host->reply("backup", kSuccess);
    EXPECT_EQ(status(), "Score updated Successfully!");
    // open() left the pid empty, so the exchange ends with the backup reply. With a pid an
    // "activate" request would follow.
    EXPECT_TRUE(host->requestsOf("activate").empty()) << "no player to tie the backup to";
    tapButton("Post Score");
    host->reply("backup", R"({"status":"failed"})");
    EXPECT_EQ(status(), "Error!");
    EXPECT_EQ(board->getStatusLabel()->getColor(), eng::Color3B::red());
}

TEST_F(SubmitScreenTest, BackupOfALoggedInPlayerIsActivatedForTheAccount)
{
    registeredDevice();
    ASSERT_NE(open(4000, "p-7"), nullptr);
    EXPECT_TRUE(label("Logout"));
    // The screen opened with 4000. Unlike Post Score, Backup Score sends the total at the moment
    // of the press, hence "4500" below.
    gameData::getData()->totalScore = 4500; // Backup sends the total of the press
    tapButton("Backup Score");
    const auto sent = host->requestsOf("backup");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].json("scr"), "4500");
    // A successful backup is half of the work for a logged-in player: the reply sets off
    // "activate", and the success text is checked once that has been answered too.
    host->reply("backup", kSuccess);
    const auto activate = host->requestsOf("activate");
    ASSERT_EQ(activate.size(), 1u);
    EXPECT_EQ(activate[0].body, R"({"game":"qorlix","did":"dev-1","pid":"p-7"})");
    host->reply("activate", kSuccess);
    EXPECT_EQ(status(), "Score backedup Successfully!");
    tapButton("Backup Score");
    // A new press clears the message of the last one, so an old success is not taken for the
    // result of the attempt now running.
    EXPECT_EQ(status(), "");
    host->reply("backup", kSuccess);
    // The backup itself went through this time, yet a failed activation makes the whole attempt an
    // error.
    host->reply("activate", R"({"status":"failed","error":"This device has no backup yet"})");
    EXPECT_EQ(status(), "Error!");
}

TEST_F(SubmitScreenTest, ALoggedOutButtonLogsInFirstAndThenDoesItsWork)
{
    struct Case {
        const char* button;
        std::vector<std::string> after; // requests sent once the login succeeds
    };
    // Restore, Backup and Sync each continue with their own request after the login. Plain Login
    // has no work of its own and fetches the profile, the same as Sync.
    const Case cases[] = {
        {"Restore Score", {"restore"}},
        {"Backup Score", {"backup"}},
        {"Sync Profile", {"profile"}},
        {"Login", {"profile"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        registeredDevice();
        // open() without a pid logs the player out again, so each pass starts with the buttons in
        // their logged-out state.
        ASSERT_NE(open(), nullptr);
        const size_t sentBefore = host->requests().size();
        tapButton(c.button);
        ASSERT_EQ(dialogs().size(), 1u);
        EXPECT_FALSE(label("Post Score")) << "the submission screen hides under the dialog";
        type("Enter User Name", "ann");
        type("Enter Password", "secret");
        // With the submission screen hidden, this press goes to the dialog's own Login button, not
        // to the one that opened it.
        tapButton("Login");
        host->reply("login", R"({"status":"success","valid":"yes","pid":"p-7"})");
        runner().step();
        std::vector<std::string> sent;
        for (size_t i = sentBefore; i < host->requests().size(); ++i)
            sent.push_back(host->requests()[i].command);
        // The list is compared whole, so a request sent before the login or sent twice would fail.
        // The backup is left unanswered here, which is why no "activate" appears in its case.
        std::vector<std::string> expected{"login"};
        expected.insert(expected.end(), c.after.begin(), c.after.end());
        EXPECT_EQ(sent, expected);
        EXPECT_TRUE(dialogs().empty());
        EXPECT_TRUE(label("Logout"));
        // Logging out only forgets the player id.
        tapButton("Logout");
        EXPECT_EQ(gameData::getData()->pid, "");
        // The fallback "x" tells a key stored as empty from a key that is missing.
        EXPECT_EQ(store().getStringForKey("pid", "x"), "");
        EXPECT_TRUE(label("Login"));
    }
}

TEST_F(SubmitScreenTest, SyncProfileFillsTheBoxesAndTheStoredEntry)
{
    registeredDevice();
    ASSERT_NE(open(100, "p-7"), nullptr);
    tapButton("Sync Profile");
    ASSERT_EQ(host->requestsOf("profile").size(), 1u);
    EXPECT_EQ(host->requestsOf("profile")[0].json("pid"), "p-7");
    // The first fetch fails on purpose: the second press has to send a new request and replace the
    // error text.
    host->reply("profile", R"({"status":"failed"})");
    EXPECT_EQ(status(), "Error! while retrieving profile");
    tapButton("Sync Profile");
    host->reply("profile",
                R"({"status":"success","name":"Ann Lee","city":"Oslo","cont":"Norway"})");
    EXPECT_EQ(status(), "Successfully fetched profile data!");
    EXPECT_EQ(box("Enter name")->getText(), "Ann Lee");
    EXPECT_EQ(box("Enter Country")->getText(), "Norway");
    // The boxes and the stored entry are both filled by the one reply, so the city is checked in
    // the store as well.
    EXPECT_EQ(store().getStringForKey("city", ""), "Oslo");
}

TEST_F(SubmitScreenTest, RestoreAppliesOnlyABackupThatHoldsAUsableTotal)
{
    struct Case {
        const char* name;
        std::string reply;
        bool applied;
        double total, games;
        bool sound;
    };
    // The score decides alone. It must be a number from 0 up to 2147483647: that value is applied,
    // while 2147483648, -5, the text "1500" and 1e400 are refused. The other members have
    // fallbacks: a missing or wrongly typed gamecount becomes 0, and a missing sound becomes on.
    const Case cases[] = {
        {"a backup", restoreReply(R"({"score":1500,"gamecount":12,"sound":"1"})"), true, 1500, 12,
         true},
        {"sound off", restoreReply(R"({"score":1500,"gamecount":12,"sound":"0"})"), true, 1500, 12,
         false},
        {"no sound turns it on", restoreReply(R"({"score":2147483647})"), true, 2147483647, 0,
         true},
        {"gamecount of another type", restoreReply(R"({"score":10,"gamecount":"12"})"), true, 10, 0,
         true},
        {"empty backup", restoreReply(""), false, 0, 0, false},
        {"no backup member", R"({"status":"success"})", false, 0, 0, false},
        {"not JSON", restoreReply("score=10"), false, 0, 0, false},
        {"not an object", restoreReply("[1500]"), false, 0, 0, false},
        {"nested 300000 deep",
         restoreReply(R"({"score":1500,"x":)" + std::string(300000, '[') +
                      std::string(300000, ']') + "}"),
         false, 0, 0, false},
        {"no score", restoreReply(R"({"gamecount":12,"sound":"1"})"), false, 0, 0, false},
        {"score as text", restoreReply(R"({"score":"1500"})"), false, 0, 0, false},
        {"negative score", restoreReply(R"({"score":-5})"), false, 0, 0, false},
        {"score past 2^31-1", restoreReply(R"({"score":2147483648})"), false, 0, 0, false},
        {"score too large for a double", restoreReply(R"({"score":1e400})"), false, 0, 0, false},
        {"failed reply",
         R"({"status":"failed","backup":")" + base64::base64_encode(R"({"score":99})") + R"("})",
         false, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        registeredDevice();
        // Sound starts off, so a restore that turns it on is visible, and a refused one can be
        // seen to have left it alone.
        gameData::getData()->setSound(false);
        ASSERT_NE(open(777, "p-7"), nullptr);
        // Created after the screen is open and anew for each pass, so it holds what this restore
        // posted and nothing from before.
        PostRecorder inventory(notifications(), "updateinventory");
        tapButton("Restore Score");
        const auto asked = host->requestsOf("restore");
        ASSERT_FALSE(asked.empty());
        // Requests from earlier passes are still on the host's list, so the last one is the one
        // just sent.
        EXPECT_EQ(asked.back().body, R"({"game":"qorlix","pid":"p-7"})");
        host->reply("restore", c.reply);
        const gameData* data = gameData::getData();
        if (c.applied) {
            EXPECT_EQ(status(), "Score restored Successfully!");
            EXPECT_EQ(data->totalScore, c.total);
            EXPECT_EQ(data->games, c.games);
            EXPECT_EQ(data->sound, c.sound);
            char shown[32];
            // "%.0f" writes the whole number without a fraction or an exponent, so 2147483647
            // stays readable in the label and in the posted text.
            std::snprintf(shown, sizeof shown, "%.0f", c.total);
            EXPECT_EQ(inventory.posts,
                      std::vector<eng::NotificationCenter::Object>{std::string(shown)});
            EXPECT_TRUE(label(std::string("My Score:     ") + shown));
        } else {
            // A refused backup must leave total, games and sound as open() and the lines above set
            // them: 777, 12 and off. Applying part of it would lose progress.
            EXPECT_EQ(status(), "Error!");
            EXPECT_EQ(data->totalScore, 777);
            EXPECT_EQ(data->games, 12);
            EXPECT_FALSE(data->sound);
            EXPECT_TRUE(inventory.posts.empty());
        }
    }
}

TEST_F(SubmitScreenTest, ScoreUpdatesFromOutsideShowInTheMyScoreLine)
{
    registeredDevice();
    ASSERT_NE(open(10), nullptr);
    // The refreshed line is written with three spaces before the number, while the one drawn at
    // opening has five.
    notifications().postNotification("updatescore", std::string("250"));
    EXPECT_TRUE(label("My Score:   250"));
}

// The hidden instance the splash keeps: device key, rank and score upload.
class BackgroundWorkTest : public OnlineTest {
protected:
    eng::RefPtr<LeaderboardScene> background()
    {
        // The type is set before create(), which takes no argument to choose it. The instance is
        // not put on a screen, so the returned reference is what keeps it alive.
        LeaderboardScene::UIType = 3;
        return LeaderboardScene::create();
    }
};

TEST_F(BackgroundWorkTest, RankAndUploadThenTheInstanceStopsListening)
{
    registeredDevice();
    gameData* data = gameData::getData();
    data->totalScore = 1234567;
    data->name = "Ann";
    eng::RefPtr<LeaderboardScene> worker = background();
    // The recorder has to exist before the reply is delivered, since the post is made while the
    // reply is handled.
    PostRecorder ranks(notifications(), "rankupdate");
    worker->getMyLeaderboardRank();
    const auto asked = host->requestsOf("myrank");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].body,
              R"({"game":"qorlix","devID":"dev-1","asc":0,"ahead":2,"report":"all"})");

    host->reply("myrank", R"({"status":"success","rank":"3/40\u0007"})");
    EXPECT_EQ(ranks.posts, std::vector<eng::NotificationCenter::Object>{std::string("3/40")})
        << "the menu gets the rank cleaned";
    // The rank reply sets off the score upload without any further call, which is why the worker
    // must go on listening after it.
    const auto upload = host->requestsOf("backup");
    ASSERT_EQ(upload.size(), 1u);
    EXPECT_EQ(upload[0].json("scr"), "1234567");
    EXPECT_EQ(upload[0].json("name"), "Ann");
    EXPECT_TRUE(worker->isObservingReplies()) << "the upload's reply is still to come";
    host->reply("backup", kSuccess);
    // The upload's reply was the last one outstanding, so the worker stops observing by itself;
    // there is no Close for a hidden instance.
    EXPECT_FALSE(worker->isObservingReplies());
    EXPECT_TRUE(host->requestsOf("activate").empty());
}

TEST_F(BackgroundWorkTest, RankRepliesThatPostNothing)
{
    struct Case {
        const char* reply;
        bool stillListening;
    };
    // A successful reply without a usable rank, empty or not a text, ends the work without an
    // upload. A failed reply also posts nothing and uploads nothing, but the worker goes on
    // listening.
    const Case cases[] = {
        {R"({"status":"success","rank":""})", false},
        {R"({"status":"success","rank":3})", false},
        {R"({"status":"failed","rank":"3/40"})", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        registeredDevice();
        eng::RefPtr<LeaderboardScene> worker = background();
        PostRecorder ranks(notifications(), "rankupdate");
        worker->getMyLeaderboardRank();
        host->reply("myrank", c.reply);
        EXPECT_TRUE(ranks.posts.empty());
        EXPECT_TRUE(host->requestsOf("backup").empty());
        EXPECT_EQ(worker->isObservingReplies(), c.stillListening);
    }
}

TEST_F(BackgroundWorkTest, RegistrationAndRankTogetherListenOnceAndWaitForBoth)
{
    gameData* data = gameData::getData();
    // The device has no key yet here. The entry sent after registration carries this value, seen
    // as "42" below.
    data->score = 42;
    eng::RefPtr<LeaderboardScene> worker = background();
    // Other objects may be observing the same notification, so the test compares with the count at
    // the start and not with zero.
    const size_t before = notifications().observerCount("httpresponse");
    worker->getUniqueKey();
    worker->getMyLeaderboardRank(); // the first menu asks while the key is on its way
    // Two requests are out but the worker has registered once. A second registration would have
    // every reply handled twice.
    EXPECT_EQ(notifications().observerCount("httpresponse"), before + 1);
    EXPECT_EQ(host->commands(), (std::vector<std::string>{"devkey", "myrank"}));

    host->reply("devkey", R"({"status":"success","devid":"dev-5"})");
    EXPECT_EQ(data->devid, "dev-5");
    const auto first = host->requestsOf("backup");
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].json("scr"), "42");
    // The comparison needs the member to be present and empty; a request without "data" would not
    // match.
    EXPECT_EQ(first[0].json("data"), "") << "a new device's first entry carries no backup";
    EXPECT_TRUE(worker->isObservingReplies());

    // This reply sends a second upload. Four replies are expected in all: the key, the rank, and
    // one backup for each of them, so the worker has to listen through three and stop after the
    // fourth.
    host->reply("myrank", R"({"status":"success","rank":"9/9"})");
    EXPECT_TRUE(worker->isObservingReplies());
    host->reply("backup", kSuccess);
    EXPECT_TRUE(worker->isObservingReplies());
    host->reply("backup", kSuccess);
    EXPECT_FALSE(worker->isObservingReplies());
    EXPECT_EQ(notifications().observerCount("httpresponse"), before);

    // Background replies never reach a widget, and a device with a key asks for none.
    worker->getUniqueKey();
    // The count is still the one request from the start: getUniqueKey sends nothing now that the
    // device id is stored.
    EXPECT_EQ(host->requestsOf("devkey").size(), 1u);
}
