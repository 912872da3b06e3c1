// The support screen and the coin store against the reference game server
// on loopback: the game's real requests go over HTTP and the replies come
// back through the host call-back.
#include "app/AppDelegate.h"
#include "app/ReplyBody.h"
#include "host/JSONX.h"
#include "host/ReplyEnvelope.h"
#include "online/LeaderboardScene.h"
#include "online/SupportScene.h"
#include "tests/online/SupportStoreFixture.h"
#include "tests/support/GameServerProcess.h"

#include <rapidjson/document.h>

#include <filesystem>

#include <gmock/gmock.h>

namespace {

constexpr const char* kPostBox = "Tap to Enter Message";
constexpr const char* kAmountBox = "Tap to enter amount";

class ServerScreensTest : public OnlineScreenTest {
protected:
    void SetUp() override
    {
        OnlineScreenTest::SetUp();
        host.reset(); // the server answers instead
        std::filesystem::create_directories(tempDir() + "/server");
        server = std::make_unique<testsupport::GameServerProcess>(tempDir() + "/server");
        ASSERT_TRUE(server->running()) << server->problem();
        wire =
            std::make_unique<testsupport::LoopbackServerHost>(server->port(), server->credential());
        // A store on disk, so that the game can be started again.
        restart();
    }

    void TearDown() override
    {
        // wire goes first because it talks to the server, and both go before the base fixture
        // takes down the rest.
        wire.reset();
        server.reset();
        OnlineScreenTest::TearDown();
    }

    // Quits the game and starts it again on the same store on disk.
    void restart()
    {
        // The old base scene is let go before reopen() replaces the world it was made in. The data
        // folder is the same from call to call, which is what lets saved data survive; search
        // paths and base scene must be set up again.
        base_.reset();
        eng::WorldOptions options = defaultOptions();
        options.dataDir = tempDir() + "/game";
        reopen(options);
        world().files().setSearchPaths({"gfx", "ads1"});
        base_ = eng::Scene::create();
        runScene(base_);
    }

    void settle()
    {
        // The assertion returns from settle() alone; the calling test runs on after a timeout.
        ASSERT_TRUE(wire->waitForReplies(runner())) << "the server did not answer in time";
        runner().step();
    }

    // Signs up and logs in through the login dialog open now.
    void signUpAndLogIn(const std::string& user)
    {
        ASSERT_FALSE(dialogs().empty());
        tapButton("Signup");
        type("Enter Display Name", "Ann Lee");
        type("Enter User Name", user);
        type("Enter Password", "s3cret-pw");
        type("Enter Emailid", user + "@example.org");
        tapButton("New Account");
        settle();
        // Signup opens a second dialog over the login, and the newest one is at the back of
        // dialogs(). Closing it uncovers the login dialog, which needs the name and password typed
        // in again.
        ASSERT_EQ(statusOf(dialogs().back()), "Account created successfully!");
        tapButton("Close");
        type("Enter User Name", user);
        type("Enter Password", "s3cret-pw");
        tapButton("Login");
        settle();
        ASSERT_TRUE(dialogs().empty());
        ASSERT_FALSE(gameData::getData()->pid.empty());
    }

    // A request sent past the game's screens; its reply as the game reads it.
    ServerReply call(const char* command, const char* path, JSONX& body)
    {
        // The recorder has to exist before the request goes out, or the reply could be missed.
        // Other replies may arrive during settle(), so the loop picks the first one with the same
        // command. If there is none, the caller gets an empty ServerReply and can tell by its
        // empty command.
        PostRecorder replies(notifications(), "httpresponse");
        javaInvoke::executeHTTPRequest(command, path, body.getJSON());
        settle();
        for (const auto& envelope : replies.posts) {
            if (!envelope) continue;
            ServerReply reply = ServerReply::fromEnvelope(*envelope);
            if (reply.command == command) return reply;
        }
        return {};
    }

    // The server's balances of `pid`: coins, and the credits a restore hands back.
    std::pair<long long, long long> balances(const std::string& pid)
    {
        JSONX coinsBody;
        coinsBody.add("pid", pid.c_str());
        const ServerReply coins = call("coins", "/users.svc/Rest/coins", coinsBody);
        JSONX restoreBody;
        restoreBody.add("game", gameData::gameName);
        restoreBody.add("pid", pid.c_str());
        const ServerReply restore = call("restore", "/Score.svc/Rest/restore", restoreBody);
        rapidjson::Document coinsDoc, restoreDoc, payload;
        coinsDoc.Parse(coins.data.c_str());
        restoreDoc.Parse(restore.data.c_str());
        // Failures come back as negative numbers that no test expects: {-1, -1} if either reply
        // lacks its field, {-1, -2} if the decoded backup has no score. Otherwise crd arrives as
        // text and goes through stoll, while score is a JSON number inside a base64 payload.
        if (!coinsDoc.IsObject() || !coinsDoc.HasMember("crd") || !restoreDoc.IsObject() ||
            !restoreDoc.HasMember("backup"))
            return {-1, -1};
        payload.Parse(base64::base64_decode(restoreDoc["backup"].GetString()).c_str());
        if (!payload.IsObject() || !payload.HasMember("score")) return {-1, -2};
        return {std::stoll(coinsDoc["crd"].GetString()), payload["score"].GetInt64()};
    }

    void openStore()
    {
        LeaderboardScene::UIType = 1;
        auto scene = eng::Scene::create();
        scene->addChild(LeaderboardScene::create());
        push(scene);
        settle();
    }

    void postInForum(const std::string& text)
    {
        // The post dialog stays open and its box serves one post after another, so old text is
        // cleared first.
        box(kPostBox)->setText("");
        type(kPostBox, text);
        tapButton("Post");
        settle();
        ASSERT_TRUE(shows("Message posted successfully"));
    }

    std::unique_ptr<testsupport::GameServerProcess> server;
    std::unique_ptr<testsupport::LoopbackServerHost> wire;
};

TEST_F(ServerScreensTest, FeedbackAndForumMessagesWithPaging)
{
    push(SupportScene::scene());
    type("Tap to enter message", "The shovel should cost less");
    tapButton("Send");
    signUpAndLogIn("annlee");
    // signUpAndLogIn() ends with the login reply. That reply sends the waiting feedback, which
    // needs a settle() of its own.
    settle();
    EXPECT_TRUE(shows("Message posted successfully")) << "the feedback went after the login";

    tapButton("Forum");
    settle();
    // The feedback just sent isn't listed, as it went out with a type other than the forum's.
    EXPECT_EQ(rowCount(), 0u);
    EXPECT_FALSE(buttonEnabled(">>"));
    tapButton("Post");
    for (int i = 1; i <= 12; ++i)
        postInForum("Tip " + std::to_string(i));
    tapButton("Close");
    ASSERT_EQ(rowCount(), 12u) << "posted here, shown at once";
    tapButton("Close");
    ASSERT_TRUE(backAtBase());

    // The next visit reads the forum from the server, newest first.
    push(SupportScene::scene());
    tapButton("Forum");
    settle();
    ASSERT_EQ(rowCount(), 10u);
    EXPECT_EQ(rows()[0], (std::vector<std::string>{"Ann Lee >", "Tip 12"}));
    EXPECT_EQ(rows()[9], (std::vector<std::string>{"Ann Lee >", "Tip 3"}));
    EXPECT_FALSE(buttonEnabled("<<"));

    tapButton(">>");
    settle();
    ASSERT_EQ(rowCount(), 2u);
    EXPECT_EQ(rows()[1], (std::vector<std::string>{"Ann Lee >", "Tip 1"}));
    // Index 10 plus the 2 rows received gives 12, where the server has nothing. The empty page
    // disables the button, but the index stays at 12.
    tapButton(">>");
    settle();
    EXPECT_EQ(rowCount(), 2u) << "past the end the last page stays";
    EXPECT_FALSE(buttonEnabled(">>"));

    // Back takes 10 off the index: 12 - 10 = 2 skips Tip 12 and Tip 11, so Tip 10 comes first. The
    // next step back would give -8 and stops at 0, which is Tip 12 again.
    tapButton("<<");
    settle();
    EXPECT_EQ(rows()[0], (std::vector<std::string>{"Ann Lee >", "Tip 10"}));
    tapButton("<<");
    settle();
    EXPECT_EQ(rows()[0], (std::vector<std::string>{"Ann Lee >", "Tip 12"}));
    EXPECT_FALSE(buttonEnabled("<<"));
    EXPECT_THAT(wire->statuses(), testing::Each(200));
}

TEST_F(ServerScreensTest, CashOutAndInChangeBothSidesAndSurviveARestart)
{
    // The server learns the player's 3000 credits from a backup.
    gameData::getData()->totalScore = 3000;
    gameData::getData()->save();
    eng::RefPtr<eng::Scene> leaderboard = LeaderboardScene::scene();
    push(leaderboard);
    settle(); // the device registers
    // No player is logged in, so this opens the login dialog. The backup goes out after the login,
    // hence the settle() that follows signUpAndLogIn().
    tapButton("Backup Score");
    signUpAndLogIn("bobby");
    settle();
    tapButton("Close");
    ASSERT_TRUE(backAtBase());
    const std::string pid = gameData::getData()->pid;
    ASSERT_EQ(balances(pid), std::make_pair(0LL, 3000LL));

    openStore();
    EXPECT_TRUE(shows("Total Coins: 0"));
    EXPECT_TRUE(shows("Game Credits: 3000"));
    // Cash Out takes an amount in credits and Cash In one in coins, at 1000 credits a coin: 3000
    // credits become 3 coins, then 2 coins give back 2000 credits and leave 1 coin.
    type(kAmountBox, "3000");
    tapButton("Cash Out");
    settle();
    EXPECT_TRUE(shows("Coins chashedout successfully!"));
    EXPECT_TRUE(shows("Game Credits: 0"));
    EXPECT_TRUE(shows("Total Coins: 3"));

    box(kAmountBox)->setText("");
    type(kAmountBox, "2");
    tapButton("Cash In");
    settle();
    EXPECT_TRUE(shows("Coins cashedin successfully!"));
    EXPECT_TRUE(shows("Game Credits: 2000"));
    EXPECT_TRUE(shows("Total Coins: 1"));
    tapButton("Close");
    EXPECT_EQ(balances(pid), std::make_pair(1LL, 2000LL));

    restart();
    // The credits are checked before the store opens, so they come from the saved data and not
    // from a reply. The Logout button then shows that the player was kept as well.
    EXPECT_EQ(gameData::getData()->totalScore, 2000);
    openStore();
    EXPECT_TRUE(shows("Logout"));
    EXPECT_TRUE(shows("Total Coins: 1"));
    EXPECT_TRUE(shows("Game Credits: 2000"));
    EXPECT_THAT(wire->statuses(), testing::Each(200));
}

TEST_F(ServerScreensTest, TheServerHoldsTheLimitsWhenTheGameIsBypassed)
{
    // An account with a registered device and a backup of 2000 credits,
    // made by requests alone.
    const std::string uid = base64::base64_encode(std::string("carol")),
                      pass = base64::base64_encode(std::string("s3cret-pw")),
                      email = base64::base64_encode(std::string("carol@example.org"));
    JSONX account;
    account.add("name", "Carol");
    account.add("email", email.c_str());
    account.add("uid", uid.c_str());
    account.add("pass", pass.c_str());
    account.addInt("type", 1);
    ASSERT_TRUE(call("account", "/users.svc/Rest/account", account).succeeded());
    JSONX login;
    login.add("uid", uid.c_str());
    login.add("pass", pass.c_str());
    const std::string pid =
        ReplyBody(call("login", "/users.svc/Rest/valid", login).data).text("pid");
    ASSERT_FALSE(pid.empty());
    JSONX devkey;
    devkey.add("game", gameData::gameName);
    const std::string did =
        ReplyBody(call("devkey", "/Score.svc/Rest/devid", devkey).data).text("devid");
    ASSERT_FALSE(did.empty());
    // A backup is filed under the device id, and activate then links that device to the player.
    // balances() asks by player, so both requests are made before the new total is read there.
    const auto backUp = [&](int total) {
        const std::string payload = base64::base64_encode("{\"score\":" + std::to_string(total) +
                                                          ",\"gamecount\":1,\"sound\":\"1\"}");
        JSONX backup;
        backup.add("game", gameData::gameName);
        backup.add("did", did.c_str());
        backup.add("name", "Carol");
        backup.add("city", "");
        backup.add("cont", "");
        backup.add("data", payload.c_str());
        backup.addInt("scr", total);
        ASSERT_TRUE(call("backup", "/Score.svc/Rest/backup", backup).succeeded());
        JSONX activate;
        activate.add("game", gameData::gameName);
        activate.add("did", did.c_str());
        activate.add("pid", pid.c_str());
        ASSERT_TRUE(call("activate", "/Score.svc/Rest/activate", activate).succeeded());
    };
    // An op of 3 turns credits into coins and 2 turns coins into credits. The amount is text,
    // which lets the cases below send things that aren't numbers.
    const auto exchange = [&](const std::string& who, const char* amount, int op) {
        JSONX body;
        body.add("pid", who.c_str());
        body.add("crd", amount);
        body.addInt("op", op);
        return call("coinsupdate", "/users.svc/Rest/credits", body);
    };
    backUp(2000);
    ASSERT_EQ(balances(pid), std::make_pair(0LL, 2000LL));

    // The refusals in order: not a multiple of 1000, a trailing letter, negative, zero, more than
    // the 2000 held, an unknown op, a coin the player doesn't have, and an empty amount.
    struct Refused {
        const char* amount;
        int op;
    } refusedWith2000Credits[] = {
        {"1500", 3}, {"1000x", 3}, {"-1000", 3}, {"0", 3},
        {"3000", 3}, {"1000", 7},  {"1", 2},     {"", 3},
    };
    for (const Refused& r : refusedWith2000Credits) {
        SCOPED_TRACE(std::string(r.amount) + " op " + std::to_string(r.op));
        const ServerReply reply = exchange(pid, r.amount, r.op);
        EXPECT_FALSE(reply.succeeded());
        // A malformed request may be answered with an HTTP error and no reply at all.
        if (!reply.command.empty()) {
            EXPECT_FALSE(reply.error.empty());
        }
        EXPECT_EQ(balances(pid), std::make_pair(0LL, 2000LL));
    }
    EXPECT_FALSE(exchange("no-such-player", "1000", 3).succeeded());

    ASSERT_TRUE(exchange(pid, "2000", 3).succeeded());
    ASSERT_EQ(balances(pid), std::make_pair(2LL, 0LL));
    for (const char* coins : {"3", "4", "99999"}) {
        SCOPED_TRACE(coins);
        EXPECT_FALSE(exchange(pid, coins, 2).succeeded());
        EXPECT_EQ(balances(pid), std::make_pair(2LL, 0LL));
    }

    // With 3000 credits or more nothing comes back in.
    backUp(5000);
    // The player holds 2 coins, so 1 could be paid. Only the 5000 credits, above the limit of
    // 3000, stand in the way.
    EXPECT_FALSE(exchange(pid, "1", 2).succeeded());
    EXPECT_EQ(balances(pid), std::make_pair(2LL, 5000LL));
}

} // namespace
