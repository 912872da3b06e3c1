// The desktop host against the project's own game server (orblix-server)
// on the loopback: the game's requests and the server's replies meet.
#include "DesktopHostTest.h"

#include "app/gameData.h"
#include "host/javaInvoke.h"

#include <arpa/inet.h>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

using desktoptest::DesktopHostTest;

namespace {

constexpr const char* kCredential = "T3JibGl4VGVzdDE2";

// A port that was free a moment ago.
int freePort()
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    int port = -1;
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &n) == 0)
        port = ntohs(a.sin_port);
    close(s);
    return port;
}

bool accepts(int port)
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(s);
    return ok;
}

class GameServerTest : public DesktopHostTest {
protected:
    void TearDown() override
    {
        if (server_ > 0) {
            // The server lets idle connections time out before it stops: a
            // moment for a clean stop, then the test ends it.
            kill(server_, SIGTERM);
            for (int i = 0; i < 100 && waitpid(server_, nullptr, WNOHANG) == 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (waitpid(server_, nullptr, WNOHANG) == 0) {
                kill(server_, SIGKILL);
                waitpid(server_, nullptr, 0);
            }
        }
        DesktopHostTest::TearDown();
    }

    static std::string program() { return binDir() + "/orblix-server"; }

    // Starts orblix-server on a free loopback port, with its credential in a file.
    bool startServer()
    {
        const std::string program = GameServerTest::program();
        port_ = freePort();
        const std::string listen = "127.0.0.1:" + std::to_string(port_);
        const std::string db = "sqlite:" + tempDir() + "/server.sqlite";
        credentialFile_ = tempDir() + "/credential";
        std::ofstream(credentialFile_) << kCredential << "\n";
        server_ = fork();
        if (server_ == 0) {
            execl(program.c_str(), program.c_str(), "--listen", listen.c_str(), "--db", db.c_str(),
                  "--credential-file", credentialFile_.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        for (int i = 0; i < 1000 && !accepts(port_); ++i) {
            if (waitpid(server_, nullptr, WNOHANG) == server_) {
                server_ = -1; // it ended: it said why on standard error
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return accepts(port_);
    }

    pid_t server_ = -1;
    int port_ = -1;
    std::string credentialFile_;
};

TEST_F(GameServerTest, TheGameGetsItsReferralKeyFromTheGameServer)
{
    if (!std::filesystem::exists(program())) GTEST_SKIP() << "orblix-server is not built";
    ASSERT_TRUE(startServer());
    configure("server.host", "127.0.0.1:" + std::to_string(port_));
    configure("server.credential", kCredential);
    gameData::getData()->getReferralKey("orblix");
    ASSERT_TRUE(runFramesUntil([] { return !gameData::getData()->referralKey.empty(); }, 20));
}

TEST_F(GameServerTest, AWrongCredentialIsRefusedWithAReplyTheGameReads)
{
    if (!std::filesystem::exists(program())) GTEST_SKIP() << "orblix-server is not built";
    ASSERT_TRUE(startServer());
    configure("server.host", "127.0.0.1:" + std::to_string(port_));
    configure("server.credential", "V3JvbmdDcmVkZW50aWFs");
    javaInvoke::executeHTTPRequest("referralKey", "/users.svc/Rest/key", R"({"game":"orblix"})");
    ASSERT_TRUE(runFramesUntil([&] { return !postedOf("httpresponse").empty(); }, 20));
    EXPECT_EQ(gameData::getData()->referralKey, "");
    EXPECT_NE(postedOf("httpresponse").front().object.find("failure"), std::string::npos);
}

} // namespace
