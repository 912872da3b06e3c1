// The simulator: whole games played by the hint bot on a mid-table level,
// counted in moves per second (the level start and the bonus moves
// included), and one hint move on that level's own board resolved to rest.
#include "app/AppDelegate.h"
#include "app/gameData.h"
#include "engine/FileUtils.h"
#include "engine/Scene.h"
#include "engine/headless/HeadlessRunner.h"
#include "puzzle/Orblixgamescene.h"
#include "tools/sim/BotBoard.h"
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

// One move of the hint pair (the first accepted swap when the pair is
// empty), from the touch to the settled board, the level's limit lifted.
void BM_HintMoveToRest(benchmark::State& state)
{
    eng::WorldOptions options;
    options.seed = 5;
    eng::HeadlessRunner runner(options);
    runner.setDrawing(state.range(1) != 0);
    runner.world().files().setSearchPaths({"gfx", "ads1"});
    resetRunState();
    gameData::getData()->currentLevel = static_cast<int>(state.range(0));
    eng::RefPtr<Orblixgamescene> screen = Orblixgamescene::create();
    eng::RefPtr<eng::Scene> scene = eng::Scene::create();
    scene->addChild(screen);
    runner.director().runWithScene(scene);
    runner.step();
    auto limitless = [] {
        gameData::getData()->movesLeft = 1 << 30;
        gameData::getData()->timeLeft = 1 << 30;
    };
    auto settled = [&] {
        return !screen->busy && !screen->swapInFlight && screen->removedBalls.empty() &&
               screen->pendingFalls == 0 &&
               !screen->isScheduled(Orblixgamescene::kCascadeCheckKey) &&
               !screen->isScheduled(Orblixgamescene::kLevelEndKey);
    };
    limitless();
    runner.advanceUntil(settled, 60);
    auto point = [](int r, int c) {
        return eng::Vec2(125.0f + 100.0f * static_cast<float>(c),
                         1280.0f - 335.0f - 100.0f * static_cast<float>(r));
    };
    int64_t moves = 0;
    for (auto _ : state) {
        sim::Swap s;
        if (screen->hintPair.size() == 2) {
            s = {screen->hintPair[0]->hintRow, screen->hintPair[0]->hintCol,
                 screen->hintPair[1]->hintRow, screen->hintPair[1]->hintCol};
        } else {
            const std::vector<sim::SwapOption> options =
                sim::acceptedSwaps(sim::readBoard(*screen));
            if (options.empty()) {
                state.SkipWithError("no move on the board");
                break;
            }
            s = options.front().swap;
        }
        runner.drag(point(s.r1, s.c1), point(s.r2, s.c2), 1);
        if (!runner.advanceUntil(settled, 60)) {
            state.SkipWithError("the move did not settle");
            break;
        }
        limitless();
        ++moves;
    }
    state.counters["moves/s"] =
        benchmark::Counter(static_cast<double>(moves), benchmark::Counter::kIsRate);
    runner.director().end();
    runner.director().applyPendingSceneChanges();
    screen.reset();
    scene.reset();
    resetRunState();
}
BENCHMARK(BM_HintMoveToRest)
    ->ArgNames({"level", "draw"})
    ->Args({kMidTableLevel, 0})
    ->Args({kMidTableLevel, 1})
    ->Unit(benchmark::kMicrosecond);

} // namespace
