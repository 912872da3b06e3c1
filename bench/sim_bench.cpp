// The simulator: whole games played by the hint bot on a mid-table level,
// counted in moves per second (the level start and the bonus moves
// included).
#include "tools/sim/SimGame.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

constexpr int kMidTableLevel = 145; // collect 30 of three colours in 20 moves

void BM_HintBotGames(benchmark::State& state)
{
    const int level = static_cast<int>(state.range(0));
    uint64_t seed = 1;
    int64_t moves = 0, games = 0;
    for (auto _ : state) {
        sim::GameConfig config;
        config.level = level;
        config.seed = seed++;
        config.bot = "hint";
        config.draw = state.range(1) != 0;
        const sim::GameResult result = sim::playGame(config);
        if (result.invariantViolations != 0 || !result.finished) {
            state.SkipWithError("the game broke a rule or did not finish");
            break;
        }
        moves += result.moves + static_cast<int64_t>(result.bonusMoves.size());
        ++games;
    }
    state.counters["moves/s"] =
        benchmark::Counter(static_cast<double>(moves), benchmark::Counter::kIsRate);
    state.counters["moves/game"] =
        benchmark::Counter(games ? static_cast<double>(moves) / static_cast<double>(games) : 0);
}
// draw:1 also draws every frame into the null renderer, as the game's frames do.
BENCHMARK(BM_HintBotGames)
    ->ArgNames({"level", "draw"})
    ->Args({kMidTableLevel, 0})
    ->Args({kMidTableLevel, 1})
    ->Unit(benchmark::kMillisecond);

} // namespace
