// orblix-load: starts an orblix-server of its own (SQLite in a temporary
// folder unless --db says otherwise) and puts load on it: clients at once,
// each posting scores, asking for ranks and lists and exchanging coins.
// Prints requests per second and the latency median and 99th percentile.
//
// With --kill-rounds N the server is killed with SIGKILL N times during
// the load and started again each time; clients send unanswered requests
// again. Afterwards every request answered with success must be in the
// database, no exchange may be applied twice or lost, and the database
// must pass its integrity and ledger checks.
//
// Exits 0 when no request failed and (with --kill-rounds) nothing was lost.
#include "server/load/LoadRun.h"
#include "server/load/ServerChild.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

struct Settings {
    std::string server;
    std::string db;
    int clients = 64;
    double seconds = 30;
    int killRounds = 0;
    double roundSeconds = 0.5;
    bool keep = false;
};

const char* kUsage =
    "Usage: orblix-load [--clients N] [--seconds S] [--kill-rounds N [--round-seconds S]]\n"
    "                   [--db URL] [--server PATH] [--keep]\n"
    "Puts load on an orblix-server of its own and reports requests per second and\n"
    "latency. --kill-rounds kills the server N times during the load (S seconds apart,\n"
    "default 0.5) and checks afterwards that nothing answered with success was lost.\n"
    "--server is the server program (default: orblix-server beside this program);\n"
    "--keep leaves the temporary folder (database, log) in place.\n";

std::string besideMe(const std::string& name)
{
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return (self.parent_path() / name).string();
}

bool parse(int argc, char** argv, Settings& s)
{
    s.server = besideMe("orblix-server");
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--clients" && hasValue) {
            s.clients = std::atoi(argv[++i]);
        } else if (arg == "--seconds" && hasValue) {
            s.seconds = std::atof(argv[++i]);
        } else if (arg == "--kill-rounds" && hasValue) {
            s.killRounds = std::atoi(argv[++i]);
        } else if (arg == "--round-seconds" && hasValue) {
            s.roundSeconds = std::atof(argv[++i]);
        } else if (arg == "--db" && hasValue) {
            s.db = argv[++i];
        } else if (arg == "--server" && hasValue) {
            s.server = argv[++i];
        } else if (arg == "--keep") {
            s.keep = true;
        } else {
            return false;
        }
    }
    return s.clients >= 1 && s.clients <= 1024 && s.seconds > 0 && s.killRounds >= 0 &&
           s.roundSeconds > 0;
}

} // namespace

int main(int argc, char** argv)
{
    Settings s;
    if (!parse(argc, argv, s)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::string folder = (fs::temp_directory_path() / "orblix-load-XXXXXX").string();
    if (!::mkdtemp(folder.data())) return 1;
    const std::string db = s.db.empty() ? "sqlite:" + folder + "/server.sqlite" : s.db;
    const std::string credential = "TG9hZFRlc3RLZXkx"; // this run's own server only
    std::ofstream(folder + "/credential") << credential << "\n";
    std::vector<std::string> args{"--listen", "127.0.0.1:0",       "--db",
                                  db,         "--credential-file", folder + "/credential"};
    // Every client signs up from this one address.
    args.insert(args.end(), {"--signups-per-address", "100000000"});
    serverload::ServerChild server(s.server, args, folder, folder + "/server.log");
    if (!server.start()) {
        std::fprintf(stderr, "orblix-load: the server did not start; see %s/server.log\n",
                     folder.c_str());
        return 1;
    }
    // Restarts keep the port, so clients find the server again.
    const int port = server.port();
    args[1] = "127.0.0.1:" + std::to_string(port);
    std::atomic<int> portNow{port};

    serverload::LoadOptions options;
    options.port = &portNow;
    options.credential = credential;
    options.clients = s.clients;
    options.seconds = std::max(s.seconds, s.killRounds * s.roundSeconds + 1.0);
    options.retryDropped = s.killRounds > 0;
    serverload::LoadPlayers players;
    std::string error;
    if (!serverload::preparePlayers(options, players, error)) {
        std::fprintf(stderr, "orblix-load: %s\n", error.c_str());
        return 1;
    }

    int kills = 0;
    std::thread killer([&] {
        for (int round = 0; round < s.killRounds; ++round) {
            std::this_thread::sleep_for(std::chrono::duration<double>(s.roundSeconds));
            server.kill9();
            ++kills;
            if (!server.start(args)) {
                std::fprintf(stderr, "orblix-load: the server did not start again after kill %d\n",
                             kills);
                return;
            }
        }
    });
    const serverload::LoadReport report = serverload::runLoad(options, players);
    killer.join();
    const int stopped = server.stop();

    std::printf("clients %d, %.1f s: %lld requests, %.0f requests/s, p50 %.2f ms, p99 %.2f ms, "
                "%lld failed\n",
                s.clients, report.seconds, static_cast<long long>(report.requests),
                report.perSecond(), report.p50Ms, report.p99Ms,
                static_cast<long long>(report.failed));
    bool good = report.failed == 0 && stopped == 0;
    if (!report.firstFailure.empty())
        std::printf("first failure: %s\n", report.firstFailure.c_str());
    if (s.killRounds > 0) {
        const auto problems = serverload::verifyAfterLoad(db, report);
        std::printf("killed %d times, %lld requests sent again; %zu scores and %zu exchanges "
                    "answered with success checked: %s\n",
                    kills, static_cast<long long>(report.resent), report.lastScore.size(),
                    report.exchanges.size(), problems.empty() ? "all there" : "PROBLEMS");
        for (const auto& p : problems)
            std::printf("  %s\n", p.c_str());
        good = good && problems.empty() && kills == s.killRounds;
    }
    if (!s.keep && good) {
        std::error_code ec;
        fs::remove_all(folder, ec);
    } else {
        std::printf("server folder: %s\n", folder.c_str());
    }
    return good ? 0 : 1;
}
