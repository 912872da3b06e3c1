// orblix-mix: seeds a server database with many players, and runs the
// game's read-mostly mix against a server or a proxy, per command.
//
//   orblix-mix seed --db URL --players N [--seed S] [--time-offset SECONDS]
//   orblix-mix run --port P --credential-file F --players N [--clients C]
//                  [--seconds S] [--seed S] [--accounts PER_MILLE]
//                  [--verify-db URL]
#include "server/Sql.h"
#include "server/load/MixRun.h"
#include "server/load/Seed.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <string>

namespace {

int usage()
{
    std::fputs("usage: orblix-mix seed --db URL --players N [--seed S] [--time-offset SECONDS]\n"
               "       orblix-mix run --port P --credential-file F --players N [--clients C]\n"
               "                      [--seconds S] [--seed S] [--accounts PER_MILLE]\n"
               "                      [--verify-db URL]\n",
               stderr);
    return 2;
}

// Every score answered with success is in the database (or a later one).
int verify(const std::string& url, const serverload::MixReport& report)
{
    auto database = server::openDatabase(url);
    auto db = database->connect();
    std::size_t missing = 0;
    for (const auto& [did, score] : report.acknowledged) {
        const auto rows = db->run(
            "SELECT score FROM scores WHERE game = 'qorlix' AND period = 'all' AND did = ?", {did});
        if (rows.empty() || rows[0].real(0) < score) {
            if (missing++ < 5)
                std::printf("lost: device %s was answered success for %.0f\n", did.c_str(), score);
        }
    }
    std::printf("verified %zu acknowledged posts: %zu lost\n", report.acknowledged.size(), missing);
    return missing == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) return usage();
    const std::string verb = argv[1];
    std::map<std::string, std::string> args;
    for (int i = 2; i + 1 < argc; i += 2) {
        if (std::string(argv[i]).rfind("--", 0) != 0) return usage();
        args[argv[i] + 2] = argv[i + 1];
    }
    auto number = [&](const char* name, long long fallback) {
        const auto it = args.find(name);
        return it == args.end() ? fallback : std::atoll(it->second.c_str());
    };
    if (verb == "seed") {
        if (!args.count("db")) return usage();
        serverload::SeedOptions options;
        options.databaseUrl = args["db"];
        options.players = number("players", 0);
        options.seed = static_cast<std::uint32_t>(number("seed", 1));
        options.now = static_cast<std::int64_t>(std::time(nullptr)) + number("time-offset", 0);
        const auto start = std::chrono::steady_clock::now();
        std::string error;
        if (!serverload::seedPlayers(options, error)) {
            std::fprintf(stderr, "orblix-mix: seeding failed: %s\n", error.c_str());
            return 1;
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("seeded %lld players in %.1f s (%.0f players/s)\n",
                    static_cast<long long>(options.players), seconds, options.players / seconds);
        return 0;
    }
    if (verb == "run") {
        serverload::MixOptions options;
        options.port = static_cast<int>(number("port", 0));
        std::ifstream(args["credential-file"]) >> options.credential;
        options.players = number("players", 0);
        options.clients = static_cast<int>(number("clients", 16));
        options.seconds = static_cast<double>(number("seconds", 10));
        options.seed = static_cast<std::uint32_t>(number("seed", 1));
        options.accountsPerMille = static_cast<int>(number("accounts", 0));
        if (options.port <= 0 || options.players <= 0 || options.credential.empty()) return usage();
        const serverload::MixReport report = serverload::runMix(options);
        std::fputs(serverload::describe(report).c_str(), stdout);
        if (args.count("verify-db")) return verify(args["verify-db"], report);
        return 0;
    }
    return usage();
}
