// An orblix-server run as a child process: started with its arguments
// (its first line of standard output says where it listens), stopped with
// SIGTERM or killed with SIGKILL, started again. Used by the load and
// crash runs and by the tests.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace serverload {

class ServerChild {
public:
    // `program` is the server's path; `args` follow it; the environment is
    // this process's with `dataDir` as ORBLIX_DATA_DIR (when not empty);
    // standard error is appended to `logPath`.
    ServerChild(std::string program, std::vector<std::string> args, std::string dataDir,
                std::string logPath);
    ~ServerChild();
    ServerChild(const ServerChild&) = delete;
    ServerChild& operator=(const ServerChild&) = delete;

    // Starts the server and waits (at most 20 s) for its listening line;
    // false when it did not come. `args` replaces the arguments when given.
    bool start();
    bool start(const std::vector<std::string>& args);
    // SIGTERM, then SIGKILL after 5 s; the exit status or -1.
    int stop();
    // SIGKILL: a crash.
    void kill9();
    bool running() const { return pid_ > 0; }
    int port() const { return port_; }
    pid_t pid() const { return pid_; }

private:
    std::string program_;
    std::vector<std::string> args_;
    std::string dataDir_, logPath_;
    pid_t pid_ = -1;
    int port_ = 0;
};

} // namespace serverload
