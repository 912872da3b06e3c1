/*
 * Runs one redis-server as a child process and talks to it through redis-cli. The constructor
 * looks for both programs, makes the folder and tries up to five ports until start() gets an
 * answer; a failure is kept in problem_, not thrown. pid_ holds the running child until stop()
 * kills and reaps it, after which start() can be called again with the same port and folder. The
 * destructor stops the child before it removes the folder.
 */
#include "tests/server/RedisServer.h"

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <thread>

namespace {

constexpr const char* kServer = "/usr/bin/redis-server";
constexpr const char* kCli = "/usr/bin/redis-cli";

// A free port below the kernel's range for outgoing connections: a port from
// that range, once its listener is gone (between stop() and start()), can be
// taken by an outgoing connection, even one of a server's to itself.
int freePort()
{
    // Stands in when the range cannot be read. With 32768 the ports tried are 20768 to 32767.
    int low = 32768;
    if (std::FILE* range = std::fopen("/proc/sys/net/ipv4/ip_local_port_range", "r")) {
        if (std::fscanf(range, "%d", &low) != 1) low = 32768;
        std::fclose(range);
    }
    std::mt19937 random(std::random_device{}());
    const int first = std::max(1024, low - 12000);
    for (int attempt = 0; attempt < 200; ++attempt) {
        const int port = first + static_cast<int>(random() % static_cast<unsigned>(low - first));
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        const int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        // The bind only tests the port; the socket is closed at once so that redis-server can take
        // it.
        const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        if (bound) return port;
    }
    return 0;
}

} // namespace

RedisServer::RedisServer()
{
    namespace fs = std::filesystem;
    if (!fs::exists(kServer) || !fs::exists(kCli)) {
        absent_ = true;
        problem_ = std::string("redis-server is not installed (no ") + kServer + ")";
        return;
    }
    std::string pattern = (fs::temp_directory_path() / "orblix-redis-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        problem_ = "cannot make a temporary folder";
        return;
    }
    folder_ = pattern;
    // Another program may take the port between the look and the start.
    for (int attempt = 0; attempt < 5; ++attempt) {
        // start() clears problem_ first, so a later success leaves no trace of a failed attempt.
        // The port that worked is kept for restarts.
        port_ = freePort();
        if (start()) return;
    }
}

RedisServer::~RedisServer()
{
    stop();
    if (!folder_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
}

bool RedisServer::start()
{
    problem_.clear();
    // Built before the fork, so that the child has nothing to do but execl().
    const std::string port = std::to_string(port_);
    const std::string log = folder_ + "/redis.log";
    pid_ = ::fork();
    if (pid_ == 0) {
        ::execl(kServer, kServer, "--port", port.c_str(), "--bind", "127.0.0.1", "--save", "",
                "--appendonly", "no", "--dir", folder_.c_str(), "--logfile", log.c_str(),
                "--daemonize", "no", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    for (int i = 0; i < 200; ++i) {
        if (cli("PING") == "PONG\n") return true;
        int status = 0;
        // The child has already exited, for instance because the port was taken. This call reaped
        // it, so pid_ is reset to keep stop() from signalling a process number that may be in use
        // again.
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    problem_ = "redis-server did not answer on port " + port;
    stop();
    return false;
}

void RedisServer::stop()
{
    // Also guards kill(): a pid of -1 would signal every process this user may signal.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
}

std::string RedisServer::cli(const std::string& args) const
{
    // The shell reads args as written, so callers quote patterns themselves. Error output is
    // included in the result.
    const std::string command =
        std::string(kCli) + " -h 127.0.0.1 -p " + std::to_string(port_) + " " + args + " 2>&1";
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return {};
    std::string out;
    std::array<char, 512> buf;
    while (std::fgets(buf.data(), buf.size(), p))
        out += buf.data();
    ::pclose(p);
    return out;
}
