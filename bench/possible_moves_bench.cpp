// The possible-move search on a full board (48 balls, no holes, no ice),
// as the puzzle screen runs it after every settled turn: on a board with
// moves (the search ends at the first swap it finds) and on a board with
// none (every pattern is walked to its end).
#include "app/AppDelegate.h"
#include "app/gameData.h"
#include "engine/FileUtils.h"
#include "engine/headless/HeadlessRunner.h"
#include "puzzle/BoardLayout.h"
#include "puzzle/Orblixgamescene.h"
#include "puzzle/StartPuzzleScreen.h"

#include <benchmark/benchmark.h>

namespace {
constexpr int kLevel = 1; // a move level without holes or ice

// No line and no swap that would make one.
const char* const kNoMoveBoard = "0 0 4 3 0 4\n"
                                 "0 3 4 0 3 1\n"
                                 "3 2 1 2 4 2\n"
                                 "1 4 0 4 3 3\n"
                                 "1 3 0 0 1 1\n"
                                 "3 2 2 3 1 0\n"
                                 "4 2 3 0 2 3\n"
                                 "0 3 1 4 4 1\n";

// No line; only the last pattern (row run ends walking right to left) finds a swap.
const char* const kLastPatternBoard = "0 0 4 3 4 4\n"
                                      "0 3 4 0 3 1\n"
                                      "3 2 1 2 4 2\n"
                                      "1 4 0 4 3 3\n"
                                      "1 3 0 0 1 1\n"
                                      "3 2 2 3 1 0\n"
                                      "4 2 3 0 2 3\n"
                                      "0 3 1 4 4 1\n";

class Screen {
public:
    explicit Screen(const char* board)
    {
        options_.seed = 5;
        runner_ = std::make_unique<eng::HeadlessRunner>(options_);
        runner_->world().files().setSearchPaths({"gfx", "ads1"});
        screen = startPuzzleScreen(runner_->director(), kLevel);
        runner_->step();
        // The colours are written after the start, which reshuffles a board
        // without moves.
        if (board) {
            const BoardLayout layout = *BoardLayout::parse(board);
            for (int r = 0; r < kBoardRows; ++r)
                for (int c = 0; c < kBoardCols; ++c)
                    screen->getCell(r, c)->ball->colour = layout.colour[r][c];
        }
    }
    ~Screen() { screen.reset(); }
    eng::RefPtr<Orblixgamescene> screen;

private:
    eng::WorldOptions options_;
    std::unique_ptr<eng::HeadlessRunner> runner_;
};

void runSearch(benchmark::State& state, const char* board, bool expected)
{
    Screen s(board);
    for (auto _ : state) {
        const bool found = s.screen->CheckPossiblemoves();
        benchmark::DoNotOptimize(found);
        if (found != expected) {
            state.SkipWithError("the board's moves are not what the benchmark expects");
            break;
        }
    }
}

void BM_CheckPossiblemovesBuiltBoard(benchmark::State& state)
{
    runSearch(state, nullptr, true); // the level's own first board
}
void BM_CheckPossiblemovesLastPattern(benchmark::State& state)
{
    runSearch(state, kLastPatternBoard, true);
}
void BM_CheckPossiblemovesNoMove(benchmark::State& state)
{
    runSearch(state, kNoMoveBoard, false);
}

BENCHMARK(BM_CheckPossiblemovesBuiltBoard)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_CheckPossiblemovesLastPattern)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_CheckPossiblemovesNoMove)->Repetitions(5)->ReportAggregatesOnly(true);
} // namespace
