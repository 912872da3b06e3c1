// The reference game server (build/bin/orblix-server) run by a test: on
// 127.0.0.1 at a port it picks itself, with a fresh SQLite database, a
// credential file and an outbox folder in `folder`. Stopped (SIGTERM, then
// waited for) when the object goes.
//
//   GameServerProcess server(tempDir());
//   ASSERT_TRUE(server.running()) << server.problem();
//   LoopbackServerHost host(server.port(), server.credential());
#pragma once

#include <string>
#include <sys/types.h>

namespace testsupport {

class GameServerProcess {
public:
    explicit GameServerProcess(const std::string& folder);
    ~GameServerProcess();
    GameServerProcess(const GameServerProcess&) = delete;
    GameServerProcess& operator=(const GameServerProcess&) = delete;

    bool running() const { return port_ > 0; }
    int port() const { return port_; }
    const std::string& credential() const { return credential_; }
    // Why it is not running (the program missing, no port announced in time).
    const std::string& problem() const { return problem_; }
    // The file the server's own log lines went to.
    std::string logFile() const { return folder_ + "/server.log"; }

    // The credential every test server uses (16 Base64 characters).
    static constexpr const char* kCredential = "T3N0Q3JlZGVudGlh";

private:
    void stop();
    std::string folder_;
    std::string credential_ = kCredential;
    std::string problem_;
    pid_t pid_ = -1;
    int port_ = 0;
};

} // namespace testsupport
