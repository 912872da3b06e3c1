#include "tests/support/GameServerProcess.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace testsupport {

namespace {

constexpr auto kStartLimit = std::chrono::seconds(10);

} // namespace

GameServerProcess::GameServerProcess(const std::string& folder) : folder_(folder)
{
    const std::string program = std::string(ORBLIX_BIN_DIR) + "/orblix-server";
    if (::access(program.c_str(), X_OK) != 0) {
        problem_ = program + " is not built";
        return;
    }
    const std::string credentialFile = folder_ + "/server.credential";
    {
        std::ofstream out(credentialFile);
        out << credential_ << "\n";
    }
    ::chmod(credentialFile.c_str(), 0600);
    const std::string listen = "127.0.0.1:0";
    const std::string db = "sqlite:" + folder_ + "/server.sqlite";
    const std::string outbox = folder_ + "/outbox";

    // Everything the child needs is made before the fork: only async-signal-safe calls after it.
    const std::string dataDir = "ORBLIX_DATA_DIR=" + folder_;
    std::vector<char*> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "ORBLIX_DATA_DIR=", 16) != 0) env.push_back(*e);
    env.push_back(const_cast<char*>(dataDir.c_str()));
    env.push_back(nullptr);
    const std::string log = logFile();
    const char* argv[] = {
        program.c_str(),        "--listen", listen.c_str(), "--db", db.c_str(), "--credential-file",
        credentialFile.c_str(), "--outbox", outbox.c_str(), nullptr};

    int out[2];
    if (::pipe(out) != 0) {
        problem_ = "no pipe";
        return;
    }
    pid_ = ::fork();
    if (pid_ == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        const int logFd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (logFd >= 0) ::dup2(logFd, STDERR_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        // The server's data folder stays inside the test's folder.
        ::execve(program.c_str(), const_cast<char* const*>(argv), env.data());
        ::_exit(127);
    }
    ::close(out[1]);
    if (pid_ < 0) {
        ::close(out[0]);
        problem_ = "fork failed";
        return;
    }
    // The first line says where it listens: "orblix-server listening on http://127.0.0.1:PORT".
    std::string line;
    const auto end = std::chrono::steady_clock::now() + kStartLimit;
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < end) {
        pollfd p{out[0], POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        char buffer[256];
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n <= 0) break;
        line.append(buffer, static_cast<size_t>(n));
    }
    ::close(out[0]);
    const size_t colon = line.rfind(':');
    if (line.find("listening on") != std::string::npos && colon != std::string::npos)
        port_ = std::atoi(line.c_str() + colon + 1);
    if (port_ <= 0) {
        problem_ = "the server announced no port: '" + line + "' (see " + logFile() + ")";
        stop();
    }
}

GameServerProcess::~GameServerProcess()
{
    stop();
}

void GameServerProcess::stop()
{
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    // Bounded: a server that ignores SIGTERM for 5 s is killed.
    for (int i = 0; i < 500; ++i) {
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
}

} // namespace testsupport
