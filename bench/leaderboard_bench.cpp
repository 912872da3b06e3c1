// The leaderboards with many players on one orblix-server over SQLite:
// the database is seeded with that many players (all in the all-time
// list, a tenth in the day's, three tenths in the week's), then 8 clients
// run the game's read-mostly mix (20 % posts, 40 % ranks, 40 % lists) for
// 10 s. Reports the median and 99th percentile per command.
#include "server/load/MixRun.h"
#include "server/load/Seed.h"
#include "server/load/ServerChild.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

void BM_LeaderboardAtScale(benchmark::State& state)
{
    std::error_code ec;
    const fs::path bin = fs::read_symlink("/proc/self/exe", ec).parent_path();
    std::string folder = (fs::temp_directory_path() / "orblix-bench-ranks-XXXXXX").string();
    if (!::mkdtemp(folder.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    serverload::SeedOptions seed;
    seed.databaseUrl = "sqlite:" + folder + "/server.sqlite";
    seed.players = state.range(0);
    seed.now = static_cast<std::int64_t>(std::time(nullptr));
    std::string error;
    if (!serverload::seedPlayers(seed, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const std::string credential = "QmVuY2hDcmVkMTIz";
    std::ofstream(folder + "/credential") << credential << "\n";
    serverload::ServerChild server((bin / "orblix-server").string(),
                                   {"--listen", "127.0.0.1:0", "--db", seed.databaseUrl,
                                    "--credential-file", folder + "/credential"},
                                   folder, folder + "/server.log");
    if (!server.start()) {
        state.SkipWithError("orblix-server did not start");
        return;
    }
    serverload::MixOptions options;
    options.port = server.port();
    options.credential = credential;
    options.players = seed.players;
    options.clients = 8;
    options.seconds = 10;
    serverload::MixReport report;
    for (auto _ : state) {
        report = serverload::runMix(options);
        state.SetIterationTime(report.seconds);
    }
    server.stop();
    fs::remove_all(folder, ec);
    state.counters["requests_per_s"] = report.perSecond();
    std::int64_t failed = 0;
    for (const auto& [name, s] : report.commands) {
        state.counters[name + "_p50_ms"] = s.p50Ms;
        state.counters[name + "_p99_ms"] = s.p99Ms;
        failed += s.refused + s.noReply;
    }
    state.counters["failed"] = static_cast<double>(failed);
    if (failed > 0) state.SkipWithError("some requests failed");
}

} // namespace

BENCHMARK(BM_LeaderboardAtScale)
    ->Arg(1'000'000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
