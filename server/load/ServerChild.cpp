/*
 * Runs the server as a child process and learns its port from the first line it prints. start()
 * forks, waits for that line and kills a child that does not give a usable one; stop() and kill9()
 * end the child and collect its exit status. pid_ ties them together: it is positive only while
 * there is a child to be waited for.
 */
#include "server/load/ServerChild.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

extern char** environ;

namespace serverload {

namespace {

constexpr int kStartTimeoutMs = 20000;

// Returns what has arrived so far when the time runs out or the pipe closes, so the caller has to
// check the text.
std::string readLine(int fd)
{
    std::string line;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartTimeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        // Waits in slices of 100 ms so that the deadline is looked at even when nothing arrives.
        if (::poll(&p, 1, 100) <= 0) continue;
        char c;
        if (::read(fd, &c, 1) <= 0) break;
        if (c == '\n') return line;
        line += c;
    }
    return line;
}

} // namespace

ServerChild::ServerChild(std::string program, std::vector<std::string> args, std::string dataDir,
                         std::string logPath)
    : program_(std::move(program)), args_(std::move(args)), dataDir_(std::move(dataDir)),
      logPath_(std::move(logPath))
{
}

ServerChild::~ServerChild()
{
    stop();
}

bool ServerChild::start(const std::vector<std::string>& args)
{
    args_ = args;
    return start();
}

bool ServerChild::start()
{
    if (pid_ > 0) return true;
    // Everything the child needs is made before fork: the child only
    // rewires its descriptors and executes.
    std::vector<std::string> all{program_};
    all.insert(all.end(), args_.begin(), args_.end());
    // Holds pointers into the strings of `all`, which must not change from here until execve.
    std::vector<char*> argv;
    for (auto& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env;
    if (!dataDir_.empty()) env.push_back("ORBLIX_DATA_DIR=" + dataDir_);
    // The inherited entry is left out, so the child sees one value for the name.
    for (char** e = environ; *e; ++e)
        if (dataDir_.empty() || std::strncmp(*e, "ORBLIX_DATA_DIR=", 16) != 0) env.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    const int log = ::open(logPath_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    int out[2];
    // Close-on-exec applies to these descriptors but not to their dup2 copies, so the server keeps
    // only the copies.
    if (log < 0 || ::pipe2(out, O_CLOEXEC) != 0) {
        if (log >= 0) ::close(log);
        return false;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(log, STDERR_FILENO);
        ::execve(program_.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(log);
    ::close(out[1]);
    if (child < 0) {
        ::close(out[0]);
        return false;
    }
    pid_ = child;
    // The parent has closed its write end, so a child that dies early ends the wait at once.
    const std::string line = readLine(out[0]);
    ::close(out[0]);
    const auto colon = line.rfind(':');
    port_ = line.rfind("orblix-server listening on ", 0) == 0 && colon != std::string::npos
                ? std::atoi(line.c_str() + colon + 1)
                : 0;
    if (port_ <= 0) {
        kill9();
        return false;
    }
    return true;
}

int ServerChild::stop()
{
    if (pid_ <= 0) return -1;
    ::kill(pid_, SIGTERM);
    int status = 0;
    // 200 rounds of 25 ms make up the 5 seconds.
    for (int i = 0; i < 200; ++i) {
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    kill9();
    return -1;
}

void ServerChild::kill9()
{
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    // Cleared after the wait, since the system may then give the number to another process.
    pid_ = -1;
}

} // namespace serverload
