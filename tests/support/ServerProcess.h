// A real orblix-server for a test: started from build/bin on 127.0.0.1 with
// a port it picks itself, a data folder, credential file and mail outbox of
// its own, and stopped when the object goes away (SIGTERM, then SIGKILL).
//
//   testsupport::ServerProcess server;           // SQLite in its folder
//   ASSERT_TRUE(server.running()) << server.log();
//   auto reply = server.post("/Score.svc/Rest/devid", R"({"game":"qorlix"})");
//
// post() speaks plain HTTP/1.1 over a loopback socket, one connection per
// request, bounded by a 20 s timeout.
#pragma once

#include "server/load/ServerChild.h"

#include <memory>
#include <string>
#include <vector>

namespace testsupport {

struct HttpReply {
    int status = 0;   // 0 when no reply came
    std::string body; // the reply body
};

// One request to 127.0.0.1:port; `headers` are whole lines without CR LF.
HttpReply httpRequest(int port, const std::string& method, const std::string& path,
                      const std::string& body, const std::vector<std::string>& headers);
inline HttpReply httpPost(int port, const std::string& path, const std::string& body,
                          const std::vector<std::string>& headers)
{
    return httpRequest(port, "POST", path, body, headers);
}

class ServerProcess {
public:
    struct Config {
        std::string database;          // "" = sqlite: in the folder
        std::vector<std::string> args; // more command-line arguments
        std::string folder;            // "" = a new temporary folder, removed afterwards
        // Only --listen: the server picks its database, credential and
        // outbox in its data folder (the folder above) by itself.
        bool defaults = false;
    };

    ServerProcess();
    explicit ServerProcess(Config config);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // Starts again with the same folder and database (after stop() or
    // kill9()), with `moreArgs` added to the configured ones.
    bool start(const std::vector<std::string>& moreArgs = {});
    // SIGTERM and wait; returns the exit status (or -1).
    int stop();
    // SIGKILL and wait: a crash.
    void kill9();
    bool running() const { return child_ && child_->running(); }

    int port() const { return child_ ? child_->port() : 0; }
    // The server's process id, for sending it signals; -1 when not running.
    int pid() const { return child_ ? child_->pid() : -1; }
    const std::string& credential() const { return credential_; }
    const std::string& folder() const { return folder_; }
    std::string outbox() const { return folder_ + "/outbox"; }
    std::string sqlitePath() const { return folder_ + "/server.sqlite"; }
    const std::string& database() const { return database_; }
    // Everything the server wrote to standard error so far.
    std::string log() const;

    // A POST with the right credential header.
    HttpReply post(const std::string& path, const std::string& body,
                   const std::vector<std::string>& headers = {}) const;

private:
    Config config_;
    std::string folder_;
    bool ownFolder_ = false;
    std::string database_;
    std::string credential_;
    std::unique_ptr<serverload::ServerChild> child_;
};

} // namespace testsupport
