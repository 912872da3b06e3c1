// Load on a running server: many clients at once, each with a device and
// a player of its own, sending a mix of score posts, rank queries and coin
// exchanges over keep-alive connections, and timing every request.
//
// With `retryDropped` a request that gets no reply (the server was killed)
// is sent again, with the same body and request id, until it gets one; the
// run remembers what succeeded so that the database can be checked after.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace serverload {

struct LoadOptions {
    std::string host = "127.0.0.1";
    const std::atomic<int>* port = nullptr; // read before every request
    std::string credential;
    int clients = 64;
    double seconds = 30;
    bool retryDropped = false;
    std::uint32_t seed = 1;
};

struct LoadReport {
    std::int64_t requests = 0; // answered requests
    std::int64_t failed = 0;   // no reply (when not retried), HTTP error or a failure reply
    std::int64_t resent = 0;   // requests sent again after getting no reply
    double seconds = 0;
    double p50Ms = 0, p99Ms = 0;
    std::string firstFailure;
    // What got "success": the last score posted per device, and the ids of
    // the exchanges.
    std::map<std::string, double> lastScore;
    std::set<std::string> exchanges;

    double perSecond() const { return seconds > 0 ? requests / seconds : 0; }
};

// Makes the devices and players (one of each per client); returns false
// (and `error`) when the server refused.
struct LoadPlayers {
    std::vector<std::string> devices, players;
};
bool preparePlayers(const LoadOptions& options, LoadPlayers& players, std::string& error);

// Runs the mix for options.seconds. `stop`, when given, ends it early.
LoadReport runLoad(const LoadOptions& options, const LoadPlayers& players);

// The database after a run: every success is there, no exchange applied
// twice or lost, the ledger adds up and the storage is intact. Returns the
// problems found.
std::vector<std::string> verifyAfterLoad(const std::string& databaseUrl, const LoadReport& report);

} // namespace serverload
