// Requests of the game through the desktop host to a real server on the
// loopback: what the server receives, the reply's way back through
// ApiHTTPResponse on the main thread, and the failure replies that let a
// waiting screen go on.
#include "DesktopHostTest.h"
#include "LoopbackServer.h"

#include "app/gameData.h"
#include "host/ReplyEnvelope.h"
#include "host/javaInvoke.h"

using desktoptest::DesktopHostTest;
using desktoptest::LoopbackServer;

namespace {

// Sends the game's requests through the host to a small server inside the test, then checks what
// the server saw and what came back. `useServer` points the settings at that server. Replies
// gather in the fixture's `posted_`, but only while frames run, so a test has to run frames before
// it can read one. `roundTrip` does the whole trip for tests that only care about the reply.
constexpr const char* kCredential = "T3KjfNh5OWPwzKL7";

class RequestsTest : public DesktopHostTest {
protected:
    void useServer(const LoopbackServer& server)
    {
        configure("server.host", server.hostAndPort());
        // The credential goes out unchanged behind "Basic ", so the setting must already hold the
        // form the header needs.
        configure("server.credential", kCredential);
    }
    // Sends one request and runs frames until its reply has been posted.
    ServerReply roundTrip(const std::string& command)
    {
        // The oldest posted reply is the one returned below, so a test that calls this more than
        // once must clear `posted_` in between or it reads the earlier reply again.
        javaInvoke::executeHTTPRequest(command, "/users.svc/Rest/valid", R"({"userid":"dTE="})");
        const bool replied = runFramesUntil([&] { return !postedOf("httpresponse").empty(); });
        EXPECT_TRUE(replied) << command;
        // A default reply stands in after a time-out, because calling front() on the empty list
        // would be undefined.
        return replied ? ServerReply::fromEnvelope(postedOf("httpresponse").front().object)
                       : ServerReply{};
    }
};

TEST_F(RequestsTest, ARequestReachesTheServerAndItsReplyComesBackOnTheMainThreadBetweenFrames)
{
    LoopbackServer server;
    // Quotes, a backslash and a letter outside ASCII: the reply travels as a string inside the
    // envelope, and each must come out as it went in.
    const std::string reply = R"({"status":"success","name":"Zoë \"Z\" \\ x"})";
    server.setReply({200, reply, 0});
    useServer(server);
    const std::string body = R"({"userid":"dTE=","name":"Zoë"})";

    javaInvoke::executeHTTPRequest("login", "/users.svc/Rest/valid", body);

    // Waits on the server instead of running frames, so the check below can still find the reply
    // held back.
    ASSERT_TRUE(server.waitForRequests(1, 10));
    const LoopbackServer::Seen seen = server.seen().front();
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.path, "/users.svc/Rest/valid");
    EXPECT_EQ(seen.body, body);
    EXPECT_EQ(seen.auth, std::string("Basic ") + kCredential);
    EXPECT_EQ(seen.contentType, "application/json");

    // The reply waits for the game's frame loop: nothing arrives on the
    // host's threads, however long the game takes between frames.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(posted_.empty());
    ASSERT_TRUE(runFramesUntil([&] { return !posted_.empty(); }));
    ASSERT_EQ(postedOf("httpresponse").size(), 1u);
    const Posted posted = postedOf("httpresponse").front();
    // The test's own thread runs the frames, so it is the one that must have delivered the reply.
    EXPECT_EQ(posted.thread, std::this_thread::get_id());
    const ServerReply envelope = ServerReply::fromEnvelope(posted.object);
    EXPECT_EQ(envelope.command, "login");
    EXPECT_EQ(envelope.data, reply) << posted.object;
}

TEST_F(RequestsTest, FailuresGiveAReplyWithAFailureStatusAndAnError)
{
    struct Case {
        const char* what;
        LoopbackServer::Reply reply;
        bool refused; // no server listens on the port
        const char* error;
    };
    const Case cases[] = {
        {"time-out", {200, R"({"status":"success"})", 5}, false, "did not answer in time"},
        {"refused connection", {}, true, "Could not connect"},
        {"server error page", {500, "<html>oops</html>", 0}, false, "HTTP status 500"},
        {"empty reply", {200, "", 0}, false, "empty reply"},
    };
    // Short enough that the first case, whose reply is held back for 5 s, runs into the limit.
    configure("request.seconds", "0.5");
    for (const Case& c : cases) {
        posted_.clear();
        std::string address;
        {
            // Held by pointer so that the refused case can destroy the server early, after its
            // address has been read; the others keep it until the reply is in.
            auto server = std::make_unique<LoopbackServer>();
            server->setReply(c.reply);
            address = server->hostAndPort();
            if (c.refused) server.reset(); // the port is free again: nothing listens
            configure("server.host", address);
            const ServerReply envelope = roundTrip("login");
            EXPECT_EQ(envelope.command, "login") << c.what;
            EXPECT_EQ(envelope.status, "failure") << c.what;
            // Only a part of the message is compared, so the words around it may differ.
            EXPECT_NE(envelope.error.find(c.error), std::string::npos)
                << c.what << ": " << envelope.data;
        }
    }
}

TEST_F(RequestsTest, ARefusalTheServerExplainsInItsOwnBodyReachesTheGameUnchanged)
{
    LoopbackServer server;
    const std::string refusal = R"({"status":"denied","error":"Wrong credential"})";
    // An error status alone does not replace the body. This JSON refusal passes through whole,
    // while the HTML page sent with status 500 above becomes a failure reply of the host's own.
    server.setReply({401, refusal, 0});
    useServer(server);
    EXPECT_EQ(roundTrip("login").data, refusal);
}

TEST_F(RequestsTest, WithNoServerSetUpARequestFailsAtOnce)
{
    // No server is named in this test, yet a reply still has to come, or a screen waiting for it
    // would never go on.
    const ServerReply envelope = roundTrip("messages");
    EXPECT_EQ(envelope.command, "messages");
    EXPECT_EQ(envelope.status, "failure");
    EXPECT_EQ(envelope.error, "No game server is set up");
}

TEST_F(RequestsTest, PlainHttpOnlyToTheLoopbackOrWhenTheSettingAsksForIt)
{
    struct Case {
        const char* host;
        bool plainHttp;
        const char* address;
    };
    const Case cases[] = {
        {"127.0.0.1:8080", false, "http://127.0.0.1:8080/Score.svc/Rest/score"},
        {"127.3.4.5", false, "http://127.3.4.5/Score.svc/Rest/score"},
        {"localhost:9", false, "http://localhost:9/Score.svc/Rest/score"},
        {"[::1]:8080", false, "http://[::1]:8080/Score.svc/Rest/score"},
        {"games.example:8443", false, "https://games.example:8443/Score.svc/Rest/score"},
        {"127.0.0.1.games.example", false, "https://127.0.0.1.games.example/Score.svc/Rest/score"},
        {"128.0.0.1", false, "https://128.0.0.1/Score.svc/Rest/score"},
        {"games.example", true, "http://games.example/Score.svc/Rest/score"},
        {"user@games.example", false, ""},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        configure("server.host", c.host);
        configure("server.plainhttp", c.plainHttp ? "1" : "0");
        EXPECT_EQ(serverAddress("/Score.svc/Rest/score"), c.address) << c.host;
    }
}

TEST_F(RequestsTest, TheGameStoresWhatTheServerRepliesToItsOwnRequest)
{
    LoopbackServer server;
    server.setReply({200, R"({"status":"success","key":"K-9","uid":"u-1","type":2})", 0});
    useServer(server);
    gameData::getData()->getReferralKey("orblix");
    // Waits for the stored key rather than for the posted reply, so the game's own handling of the
    // reply is covered as well.
    ASSERT_TRUE(runFramesUntil([] { return gameData::getData()->referralKey == "K-9"; }));
    ASSERT_EQ(server.seen().size(), 1u);
    EXPECT_EQ(server.seen().front().path, "/users.svc/Rest/key");
    EXPECT_EQ(server.seen().front().body, R"({"game":"orblix"})");
}

} // namespace
