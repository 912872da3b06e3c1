// The game's read-mostly mix against a server (or a proxy in front of
// several) holding seeded players: posts, ranks and lists on the seeded
// devices, and, when asked, a few sign-ups and logins. Every request is
// timed and counted per command.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace serverload {

struct MixOptions {
    std::string host = "127.0.0.1";
    int port = 0;
    std::string credential;
    int clients = 16;
    double seconds = 10;
    std::int64_t players = 0; // seeded players 0 .. players-1
    std::uint32_t seed = 1;   // the seed the players were made with
    // Shares of the mix, in per cent; what is left goes to the lists.
    int postShare = 20, rankShare = 40;
    // Sign-ups and logins per thousand requests.
    int accountsPerMille = 0;
    const std::atomic<bool>* stop = nullptr; // ends the run early when set
};

struct CommandStats {
    std::int64_t answered = 0, succeeded = 0;
    std::int64_t refused = 0; // a failure reply: HTTP status and "error" text
    std::int64_t noReply = 0; // the connection failed or timed out
    double p50Ms = 0, p99Ms = 0, maxMs = 0;
    std::string firstFailure;
};

struct MixReport {
    std::map<std::string, CommandStats> commands;
    double seconds = 0;
    std::int64_t requests = 0, succeeded = 0;
    // The highest score answered with success per device (scores a device
    // posts only grow).
    std::map<std::string, double> acknowledged;
    double perSecond() const { return seconds > 0 ? succeeded / seconds : 0; }
};

MixReport runMix(const MixOptions& options);
// One line per command: count, failures, p50 and p99.
std::string describe(const MixReport& report);

} // namespace serverload
