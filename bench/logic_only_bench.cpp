// The yardstick for the simulator's speed: a plain match-three board of the
// same size with nothing but the rules (no scene, no actions, no drawing,
// no timers). A move is found by trying every swap, played, and resolved
// with its cascades (lines of three or more cleared, columns dropped, new
// bubbles from a seeded generator); a board without a move is dealt again.
// The simulator's figures are given as a share of this one's, measured in
// the same run, so that they compare across machines and loads.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <random>

namespace {

constexpr int kRows = 8, kCols = 6, kColours = 5;

class PlainBoard {
public:
    explicit PlainBoard(uint32_t seed) : random_(seed) { deal(); }

    // Plays the first swap that makes a line; false when none does.
    bool playMove()
    {
        for (int r = 0; r < kRows; ++r) {
            for (int c = 0; c < kCols; ++c) {
                if (c + 1 < kCols && trySwap(r, c, r, c + 1)) return true;
                if (r + 1 < kRows && trySwap(r, c, r + 1, c)) return true;
            }
        }
        deal();
        return false;
    }

    int score() const { return score_; }

private:
    using Grid = std::array<std::array<int, kCols>, kRows>;

    int fresh() { return static_cast<int>(random_() % kColours); }

    void deal()
    {
        do {
            for (auto& row : cell_)
                for (int& v : row)
                    v = fresh();
        } while (markLines());
    }

    bool trySwap(int r1, int c1, int r2, int c2)
    {
        std::swap(cell_[r1][c1], cell_[r2][c2]);
        if (!markLines()) {
            std::swap(cell_[r1][c1], cell_[r2][c2]);
            return false;
        }
        do {
            clearMarked();
        } while (markLines());
        return true;
    }

    // Marks every cell in a horizontal or vertical run of three or more.
    bool markLines()
    {
        bool any = false;
        for (auto& row : marked_)
            row.fill(0);
        for (int r = 0; r < kRows; ++r) {
            for (int c = 0; c + 2 < kCols; ++c) {
                const int v = cell_[r][c];
                if (cell_[r][c + 1] == v && cell_[r][c + 2] == v)
                    marked_[r][c] = marked_[r][c + 1] = marked_[r][c + 2] = 1, any = true;
            }
        }
        for (int c = 0; c < kCols; ++c) {
            for (int r = 0; r + 2 < kRows; ++r) {
                const int v = cell_[r][c];
                if (cell_[r + 1][c] == v && cell_[r + 2][c] == v)
                    marked_[r][c] = marked_[r + 1][c] = marked_[r + 2][c] = 1, any = true;
            }
        }
        return any;
    }

    // Drops every column over its cleared cells and fills the top.
    void clearMarked()
    {
        for (int c = 0; c < kCols; ++c) {
            int write = kRows - 1;
            for (int r = kRows - 1; r >= 0; --r) {
                if (marked_[r][c]) {
                    score_ += 10;
                    continue;
                }
                cell_[write--][c] = cell_[r][c];
            }
            while (write >= 0)
                cell_[write--][c] = fresh();
        }
    }

    std::mt19937 random_;
    Grid cell_{}, marked_{};
    int score_ = 0;
};

void BM_LogicOnlyBaseline(benchmark::State& state)
{
    PlainBoard board(7);
    int64_t moves = 0;
    for (auto _ : state) {
        if (board.playMove()) ++moves;
    }
    benchmark::DoNotOptimize(board.score());
    state.counters["moves/s"] =
        benchmark::Counter(static_cast<double>(moves), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LogicOnlyBaseline)->Unit(benchmark::kMicrosecond);

} // namespace
