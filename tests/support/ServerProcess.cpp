#include "tests/support/ServerProcess.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace testsupport {

namespace {

constexpr int kTimeoutMs = 20000;

bool sendAll(int fd, const std::string& data)
{
    std::size_t sent = 0;
    while (sent < data.size()) {
        const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

std::string newTempFolder()
{
    std::string pattern =
        (std::filesystem::temp_directory_path() / "orblix-server-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return {};
    return pattern;
}

// A credential of 16 Base64 characters, different for every server.
std::string freshCredential()
{
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::ifstream random("/dev/urandom", std::ios::binary);
    std::string credential;
    for (int i = 0; i < 16; ++i) {
        unsigned char b = 0;
        random.read(reinterpret_cast<char*>(&b), 1);
        credential += kAlphabet[b % 64];
    }
    return credential;
}

// The first line of `fd`, waiting at most the timeout.
std::string readLine(int fd)
{
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTimeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        char c;
        const ssize_t n = ::read(fd, &c, 1);
        if (n <= 0) break;
        if (c == '\n') return line;
        line += c;
    }
    return line;
}

} // namespace

HttpReply httpPost(int port, const std::string& path, const std::string& body,
                   const std::vector<std::string>& headers)
{
    HttpReply reply;
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return reply;
    timeval tv{kTimeoutMs / 1000, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return reply;
    }
    std::string request = "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                          "\r\nContent-Type: application/json\r\nConnection: close\r\n";
    for (const std::string& h : headers)
        request += h + "\r\n";
    request += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    // The server may answer (413, 401) before reading a large body.
    const bool sent = sendAll(fd, request);
    std::string raw;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        raw.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    (void)sent;
    const auto headerEnd = raw.find("\r\n\r\n");
    if (raw.rfind("HTTP/1.1 ", 0) != 0 || headerEnd == std::string::npos) return reply;
    reply.status = std::atoi(raw.c_str() + 9);
    reply.body = raw.substr(headerEnd + 4);
    return reply;
}

ServerProcess::ServerProcess() : ServerProcess(Config{}) {}

ServerProcess::ServerProcess(Config config) : config_(std::move(config))
{
    folder_ = config_.folder;
    if (folder_.empty()) {
        folder_ = newTempFolder();
        ownFolder_ = true;
    }
    database_ = config_.database.empty() ? "sqlite:" + sqlitePath() : config_.database;
    if (!config_.defaults) {
        credential_ = freshCredential();
        std::ofstream(folder_ + "/credential") << credential_ << "\n";
    }
    start();
    if (config_.defaults) {
        std::ifstream in(folder_ + "/server.credential");
        std::getline(in, credential_);
    }
}

ServerProcess::~ServerProcess()
{
    stop();
    if (ownFolder_) {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
}

bool ServerProcess::start(const std::vector<std::string>& moreArgs)
{
    if (pid_ > 0) return true;
    const std::string program = std::string(ORBLIX_BIN_DIR) + "/orblix-server";
    std::vector<std::string> args{program, "--listen", "127.0.0.1:0"};
    if (!config_.defaults)
        args.insert(args.end(), {"--db", database_, "--credential-file", folder_ + "/credential",
                                 "--outbox", outbox()});
    args.insert(args.end(), config_.args.begin(), config_.args.end());
    args.insert(args.end(), moreArgs.begin(), moreArgs.end());
    // Everything the child needs is made before fork: the child only
    // rewires its descriptors and executes.
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env{"ORBLIX_DATA_DIR=" + folder_};
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "ORBLIX_DATA_DIR=", 16) != 0) env.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string logPath = folder_ + "/server.log";
    const int log = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    int out[2];
    if (log < 0 || ::pipe2(out, O_CLOEXEC) != 0) {
        if (log >= 0) ::close(log);
        return false;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(log, STDERR_FILENO);
        ::execve(program.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(log);
    ::close(out[1]);
    if (child < 0) {
        ::close(out[0]);
        return false;
    }
    pid_ = child;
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

int ServerProcess::stop()
{
    if (pid_ <= 0) return -1;
    ::kill(pid_, SIGTERM);
    int status = 0;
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

void ServerProcess::kill9()
{
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
}

std::string ServerProcess::log() const
{
    std::ifstream in(folder_ + "/server.log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

HttpReply ServerProcess::post(const std::string& path, const std::string& body,
                              const std::vector<std::string>& headers) const
{
    std::vector<std::string> all{"VeldoAuth: Basic " + credential_};
    all.insert(all.end(), headers.begin(), headers.end());
    return httpPost(port_, path, body, all);
}

} // namespace testsupport
