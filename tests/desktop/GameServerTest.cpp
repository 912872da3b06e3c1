// The desktop host against the project's own game server (orblix-server)
// on the loopback: the game's requests and the server's replies meet.
#include "DesktopHostTest.h"

#include "app/gameData.h"
#include "host/javaInvoke.h"
#include "tests/support/GameServerProcess.h"

using desktoptest::DesktopHostTest;
using testsupport::GameServerProcess;

namespace {

class GameServerTest : public DesktopHostTest {
protected:
    // Call this before the game sends its request: the fixture's SetUp has left both the server's
    // address and the credential blank.
    void useServer(const GameServerProcess& server, const std::string& credential)
    {
        configure("server.host", "127.0.0.1:" + std::to_string(server.port()));
        configure("server.credential", credential);
    }
};

TEST_F(GameServerTest, TheGameGetsItsReferralKeyFromTheGameServer)
{
    GameServerProcess server(tempDir());
    ASSERT_TRUE(server.running()) << server.problem();
    useServer(server, server.credential());
    gameData::getData()->getReferralKey("orblix");
    // The reply arrives while frames run, so the key is polled instead of read straight after the
    // request. 20 seconds replaces the usual limit of 10.
    ASSERT_TRUE(runFramesUntil([] { return !gameData::getData()->referralKey.empty(); }, 20));
}

TEST_F(GameServerTest, AWrongCredentialIsRefusedWithAReplyTheGameReads)
{
    GameServerProcess server(tempDir());
    ASSERT_TRUE(server.running()) << server.problem();
    useServer(server, "V3JvbmdDcmVkZW50aWFs");
    gameData::getData()->getReferralKey("orblix");
    // Waiting for the reply matters: the key is expected to be empty, and that check would also
    // pass before any answer had come. It also makes sure front() below has an element.
    ASSERT_TRUE(runFramesUntil([&] { return !postedOf("httpresponse").empty(); }, 20));
    EXPECT_EQ(gameData::getData()->referralKey, "");
    EXPECT_NE(postedOf("httpresponse").front().object.find("failure"), std::string::npos);
}

} // namespace
