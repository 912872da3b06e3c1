/*
 * Runs a server child inside one folder and sends it single HTTP requests over loopback. The
 * constructor settles the folder first, as the default database path, the credential file and the
 * log all lie in it, and then starts the child. With defaults set, the credential is read back
 * only after that start. Stopping or killing the child leaves the folder and credential in place,
 * so a later start() goes on with the same data.
 */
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

// One send may take only part of the data, so the loop goes on from the count already sent.
// MSG_NOSIGNAL makes a closed connection an error return instead of a SIGPIPE that could end the
// test program.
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
    // mkdtemp writes the chosen name over the X's in this same buffer.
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
        // 256 is a multiple of 64, so each character is equally likely: bytes 5, 69, 133 and 197
        // all give F.
        credential += kAlphabet[b % 64];
    }
    return credential;
}

} // namespace

HttpReply httpRequest(int port, const std::string& method, const std::string& path,
                      const std::string& body, const std::vector<std::string>& headers)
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
    // Asking for a close lets the read loop below take the end of the stream as the end of the
    // reply.
    std::string request = method + " " + path +
                          " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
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
    // Without a full header block the status stays 0, which callers read as no reply.
    if (raw.rfind("HTTP/1.1 ", 0) != 0 || headerEnd == std::string::npos) return reply;
    // The prefix "HTTP/1.1 " has 9 characters, so the status digits begin at index 9.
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
        // The unnamed stream closes at the end of this statement, so the file is complete before
        // start() passes its path on.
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
    // The child must end first, or it could still be writing in the folder while it is removed.
    stop();
    if (ownFolder_) {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
}

bool ServerProcess::start(const std::vector<std::string>& moreArgs)
{
    // A running child is kept as it is, and moreArgs has no effect then.
    if (running()) return true;
    // Port 0 lets the system pick a free port, so a restart may change it: ask port() again after
    // each start.
    std::vector<std::string> args{"--listen", "127.0.0.1:0"};
    if (!config_.defaults)
        args.insert(args.end(), {"--db", database_, "--credential-file", folder_ + "/credential",
                                 "--outbox", outbox()});
    args.insert(args.end(), config_.args.begin(), config_.args.end());
    args.insert(args.end(), moreArgs.begin(), moreArgs.end());
    child_ = std::make_unique<serverload::ServerChild>(
        std::string(ORBLIX_BIN_DIR) + "/orblix-server", args, folder_, folder_ + "/server.log");
    return child_->start();
}

int ServerProcess::stop()
{
    return child_ ? child_->stop() : -1;
}

void ServerProcess::kill9()
{
    if (child_) child_->kill9();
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
    // The caller's headers are added after the credential line and do not replace it.
    std::vector<std::string> all{"VeldoAuth: Basic " + credential_};
    all.insert(all.end(), headers.begin(), headers.end());
    return httpPost(port(), path, body, all);
}

} // namespace testsupport
