// The player models' games: every model over a spread of the level table
// (every 29th level, as the tuner and the curve check play them), counted
// in games and moves per second on one thread.
#include "tools/sim/LevelRuns.h"
#include "tools/sim/PlayerModel.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void BM_PlayerModelGames(benchmark::State& state)
{
    const std::string model = sim::playerModels()[static_cast<size_t>(state.range(0))].name;
    uint64_t seed = 1;
    int64_t games = 0, moves = 0;
    for (auto _ : state) {
        for (int level = 1; level < 291; level += 29) {
            const sim::RunOutcome o = sim::playTask({level, seed, model, nullptr});
            benchmark::DoNotOptimize(o.won);
            moves += o.moves;
            ++games;
        }
        ++seed;
    }
    state.SetLabel(model);
    state.counters["games/s"] =
        benchmark::Counter(static_cast<double>(games), benchmark::Counter::kIsRate);
    state.counters["moves/s"] =
        benchmark::Counter(static_cast<double>(moves), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlayerModelGames)
    ->ArgNames({"model"})
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond);

} // namespace
