// Requests that no host could carry (no platform host in the process, or
// its method could not be called) are answered like a server that cannot
// be reached: a failure reply body reaches the game through the host's own
// reply call-back, on a later frame, so every waiting screen shows its
// error line instead of waiting for ever.
#pragma once

#include <string>

namespace UnsentRequests {

// The reply body every unsent request gets: the one the desktop host gives
// when the connection to the server is refused.
inline constexpr const char* kFailureBody =
    R"({"status":"failure","error":"Could not connect to the game server"})";

// Queues the failure reply for `command` on the current world: it is
// delivered by HostCallbacks::ApiHTTPResponse in the first frame after this
// one, never from inside the call that sent the request. Without a current
// world nothing is queued.
void answerLater(const std::string& command);

} // namespace UnsentRequests
