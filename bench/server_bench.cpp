// The game server under load: 64 clients at once on loopback, each with a
// device and a player, posting scores, asking for ranks and lists and
// exchanging coins for 30 s against an orblix-server on SQLite. Reports
// requests per second, the latency median and 99th percentile, and the
// failed requests (which must be none).
#include "server/load/LoadRun.h"
#include "server/load/ServerChild.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

void BM_ServerLoadMix(benchmark::State& state)
{
    std::error_code ec;
    const fs::path bin = fs::read_symlink("/proc/self/exe", ec).parent_path();
    std::string folder = (fs::temp_directory_path() / "orblix-bench-server-XXXXXX").string();
    if (!::mkdtemp(folder.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string credential = "QmVuY2hDcmVkMTIz";
    std::ofstream(folder + "/credential") << credential << "\n";
    serverload::ServerChild server((bin / "orblix-server").string(),
                                   {"--listen", "127.0.0.1:0", "--db",
                                    "sqlite:" + folder + "/server.sqlite", "--credential-file",
                                    folder + "/credential", "--signups-per-address", "100000000"},
                                   folder, folder + "/server.log");
    if (!server.start()) {
        state.SkipWithError("orblix-server did not start");
        return;
    }
    std::atomic<int> port{server.port()};
    serverload::LoadOptions options;
    options.port = &port;
    options.credential = credential;
    options.clients = static_cast<int>(state.range(0));
    options.seconds = static_cast<double>(state.range(1));
    serverload::LoadPlayers players;
    std::string error;
    if (!serverload::preparePlayers(options, players, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    serverload::LoadReport report;
    for (auto _ : state) {
        report = serverload::runLoad(options, players);
        state.SetIterationTime(report.seconds);
    }
    server.stop();
    fs::remove_all(folder, ec);
    state.counters["requests_per_s"] = report.perSecond();
    state.counters["p50_ms"] = report.p50Ms;
    state.counters["p99_ms"] = report.p99Ms;
    state.counters["failed"] = static_cast<double>(report.failed);
    if (report.failed > 0) state.SkipWithError(report.firstFailure.c_str());
}

} // namespace

BENCHMARK(BM_ServerLoadMix)
    ->Args({64, 30})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
