/*
 * Performs each ExecuteRequest call at once over a loopback socket, inside the bridge handler, and
 * queues the parsed reply. The game sees nothing until deliverReplies() runs, so the test decides
 * when replies arrive. The environment variables and the handler belong to the whole process: the
 * constructor saves the old variables, and the destructor restores them and clears the handler.
 */
#include "tests/support/ServerTransport.h"

#include "host/HostCallbacks.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

namespace testsupport {

std::string rawExchange(int port, const std::string& request)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return {};
    timeval tv{20, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string raw;
    // A failed connect or a partly sent request skips the reading and gives an empty string.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
            static_cast<ssize_t>(request.size())) {
        char buf[65536];
        // The connection stays open (HTTP/1.1): read until the announced
        // body is in.
        for (;;) {
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) break;
            raw.append(buf, static_cast<std::size_t>(n));
            const auto end = raw.find("\r\n\r\n");
            const auto length = raw.find("Content-Length: ");
            // The number starts 16 characters on, after "Content-Length: ". With the blank line at
            // 100 and a length of 20, reading stops at 124 bytes. The test length < end ignores
            // the same words inside a body.
            if (end != std::string::npos && length != std::string::npos && length < end &&
                raw.size() >= end + 4 + std::strtoul(raw.c_str() + length + 16, nullptr, 10))
                break;
        }
    }
    ::close(fd);
    return raw;
}

std::optional<std::string> ServerTransport::saved(const char* variable) const
{
    const char* value = std::getenv(variable);
    // An unset variable stays distinct from an empty one, so the destructor knows whether to set
    // or unset it.
    return value ? std::optional<std::string>(value) : std::nullopt;
}

ServerTransport::ServerTransport(const ServerProcess& server, javaInvoke::HostHandler otherCalls)
    : savedHost_(saved("ORBLIX_SERVER_HOST")), savedCredential_(saved("ORBLIX_SERVER_CREDENTIAL"))
{
    ::setenv("ORBLIX_SERVER_HOST", ("127.0.0.1:" + std::to_string(server.port())).c_str(), 1);
    ::setenv("ORBLIX_SERVER_CREDENTIAL", server.credential().c_str(), 1);
    // The port is taken once, so a server restarted on another port needs a new transport.
    const int port = server.port();
    javaInvoke::setHostHandler([this, port, otherCalls](
                                   const javaInvoke::HostCall& call) -> std::optional<std::string> {
        if (call.method == "ExecuteRequest" && call.args.size() == 3) {
            // Host order: path, body, command.
            const std::string& path = call.args[0];
            const std::string& body = call.args[1];
            const std::string& command = call.args[2];
            sent_.push_back(command);
            const std::string raw = rawExchange(port, javaInvoke::getHTTPRequestData(path, body));
            replies_.emplace_back(command, javaInvoke::parseHTTPData(raw));
            // The empty string marks the call as handled; the reply itself waits in replies_.
            return std::string();
        }
        return otherCalls ? otherCalls(call) : std::nullopt;
    });
}

ServerTransport::~ServerTransport()
{
    javaInvoke::setHostHandler({});
    auto restore = [](const char* variable, const std::optional<std::string>& value) {
        if (value) {
            ::setenv(variable, value->c_str(), 1);
        } else {
            ::unsetenv(variable);
        }
    };
    restore("ORBLIX_SERVER_HOST", savedHost_);
    restore("ORBLIX_SERVER_CREDENTIAL", savedCredential_);
}

int ServerTransport::deliverReplies()
{
    int delivered = 0;
    // A reply may lead the game to send the next request: deliver those too.
    while (!replies_.empty()) {
        // The batch is moved out first because a callback can append to replies_, which could
        // invalidate the iterators of a loop over it. The loop ends when a round of replies leads
        // to no new request.
        auto batch = std::move(replies_);
        replies_.clear();
        for (const auto& [command, body] : batch) {
            HostCallbacks::ApiHTTPResponse(command, body);
            ++delivered;
        }
    }
    return delivered;
}

} // namespace testsupport
