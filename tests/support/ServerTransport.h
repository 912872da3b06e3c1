// Carries the game's server requests to a real orblix-server, as the host
// does: while installed, the bridge's "ExecuteRequest" calls are written as
// the raw request text (javaInvoke::getHTTPRequestData, with the server
// settings pointed at the server through ORBLIX_SERVER_HOST and
// ORBLIX_SERVER_CREDENTIAL), sent over loopback, and the reply body is
// kept. deliverReplies() hands the kept replies to the game
// (HostCallbacks::ApiHTTPResponse) in the order they came, the way a host
// calls back later on the main thread.
//
//   testsupport::ServerProcess server;
//   testsupport::ServerTransport transport(server);
//   gameData::getData()->getReferralKey("orblix");
//   transport.deliverReplies();
//
// Other host calls go to `otherCalls` when given, else get the failure
// result.
#pragma once

#include "host/javaInvoke.h"
#include "tests/support/ServerProcess.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

class ServerTransport {
public:
    explicit ServerTransport(const ServerProcess& server, javaInvoke::HostHandler otherCalls = {});
    ~ServerTransport();
    ServerTransport(const ServerTransport&) = delete;
    ServerTransport& operator=(const ServerTransport&) = delete;

    // Delivers every kept reply; returns how many.
    int deliverReplies();
    // The commands sent so far, in order.
    const std::vector<std::string>& sent() const { return sent_; }

private:
    std::optional<std::string> saved(const char* variable) const;
    std::vector<std::string> sent_;
    std::vector<std::pair<std::string, std::string>> replies_; // command, body
    std::optional<std::string> savedHost_, savedCredential_;
};

// One raw HTTP exchange on loopback: `request` as it stands, the whole raw
// reply back (headers and the body its Content-Length announces).
std::string rawExchange(int port, const std::string& request);

} // namespace testsupport
