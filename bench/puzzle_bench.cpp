// The puzzle screen headless: one accepted move, from the touch to the
// settled board (swap, clearings, bursts, refills, cascades).
#include "app/AppDelegate.h"
#include "app/gameData.h"
#include "engine/FileUtils.h"
#include "engine/headless/HeadlessRunner.h"
#include "puzzle/BoardLayout.h"
#include "puzzle/Orblixgamescene.h"
#include "puzzle/StartPuzzleScreen.h"

#include <benchmark/benchmark.h>

namespace {
constexpr int kLevel = 10; // a move level in the first part of the table

// No line and plenty of moves: rows alternate 3 4 3 4 3 4 / 4 3 4 3 4 3.
BoardLayout startBoard()
{
    std::string text;
    for (int r = 0; r < kBoardRows; ++r)
        text += (r % 2 == 0) ? "3 4 3 4 3 4\n" : "4 3 4 3 4 3\n";
    return *BoardLayout::parse(text);
}

eng::Vec2 cellPoint(int row, int col)
{
    return eng::Vec2(125.0f + 100.0f * col, 1280.0f - 335.0f - 100.0f * row);
}

void BM_AcceptedMoveToRest(benchmark::State& state)
{
    eng::WorldOptions options;
    options.seed = 3;
    eng::HeadlessRunner runner(options);
    runner.world().files().setSearchPaths({"gfx", "ads1"});
    eng::RefPtr<Orblixgamescene> screen =
        startPuzzleScreen(runner.director(), kLevel, startBoard());
    runner.step();
    gameData::getData()->movesLeft = 1 << 30; // never runs out
    runner.advance(0.5f);                     // the first cascade check finds the hint

    int moves = 0;
    for (auto _ : state) {
        if (screen->hintPair.size() != 2) {
            state.SkipWithError("no move on the board");
            break;
        }
        const ballDetails* from = screen->hintPair[0].get();
        const ballDetails* to = screen->hintPair[1].get();
        runner.drag(cellPoint(from->hintRow, from->hintCol), cellPoint(to->hintRow, to->hintCol),
                    1);
        runner.advanceUntil([&] { return !screen->busy; }, 60);
        ++moves;
    }
    state.counters["moves/s"] = benchmark::Counter(moves, benchmark::Counter::kIsRate);
    screen.reset();
}
BENCHMARK(BM_AcceptedMoveToRest)->Unit(benchmark::kMicrosecond);
} // namespace
