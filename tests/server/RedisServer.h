// A private redis-server for a test: on 127.0.0.1 at a free port, keeping
// nothing on disk, in a temporary folder of its own; stopped by its pid.
// stop() and start() again on the same port give a Redis that restarted
// empty.
#pragma once

#include <sys/types.h>

#include <string>

class RedisServer {
public:
    RedisServer();
    ~RedisServer();
    RedisServer(const RedisServer&) = delete;
    RedisServer& operator=(const RedisServer&) = delete;

    // Why it could not start ("" when it runs); absent() when redis-server
    // is not installed.
    const std::string& problem() const { return problem_; }
    bool absent() const { return absent_; }
    std::string url() const { return "redis://127.0.0.1:" + std::to_string(port_); }
    int port() const { return port_; }

    bool start();
    void stop();
    // One command through redis-cli; what it printed.
    std::string cli(const std::string& args) const;

private:
    std::string folder_;
    int port_ = 0;
    pid_t pid_ = -1;
    bool absent_ = false;
    std::string problem_;
};
