// The reference game server for the online screens' end-to-end tests: a
// ServerProcess (tests/support/ServerProcess.h) in a folder the test
// chooses, on 127.0.0.1 at a port it picks itself, with a fresh SQLite
// database, its own credential and outbox. Stopped when the object goes.
//
//   GameServerProcess server(tempDir());
//   ASSERT_TRUE(server.running()) << server.problem();
//   LoopbackServerHost host(server.port(), server.credential());
#pragma once

#include "tests/support/ServerProcess.h"

#include <string>

namespace testsupport {

class GameServerProcess {
public:
    // `folder` is made when missing; the test removes it.
    explicit GameServerProcess(const std::string& folder);

    bool running() const { return server_.running() && server_.port() > 0; }
    int port() const { return server_.port(); }
    const std::string& credential() const { return server_.credential(); }
    // Why it is not running: what the server said.
    std::string problem() const;
    ServerProcess& process() { return server_; }

private:
    static ServerProcess::Config configFor(const std::string& folder);
    ServerProcess server_;
};

} // namespace testsupport
