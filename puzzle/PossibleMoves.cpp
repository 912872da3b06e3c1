#include "puzzle/PossibleMoves.h"

#include <initializer_list>

namespace {
constexpr int kUp = -MoveGrid::kStride, kDown = MoveGrid::kStride, kLeft = -1, kRight = 1;

inline int rowOf(int i)
{
    return i / MoveGrid::kStride - 1;
}
inline int colOf(int i)
{
    return i % MoveGrid::kStride - 1;
}

// Tries the candidates x of a, in order; fills `found` with the first accepted.
inline bool tryCandidates(const MoveGrid& g, int a, int b, std::initializer_list<int> xs,
                          HintMove& found)
{
    for (int x : xs) {
        if (!g.accepts(a, b, x)) continue;
        found.aRow = rowOf(a), found.aCol = colOf(a);
        found.bRow = rowOf(b), found.bCol = colOf(b);
        found.xRow = rowOf(x), found.xCol = colOf(x);
        return true;
    }
    return false;
}

// Walks `count` cells from `first` in steps of `step` and tries every run
// end met. At a run end a, b is the cell before it; the candidates are a's
// side neighbours (`side` before `-side`) and the cell beyond a.
bool walkRunEnds(const MoveGrid& g, int first, int step, int count, int side, HintMove& found)
{
    int prev = g.colour(first);
    int run = 1;
    for (int n = 1, a = first + step; n < count; ++n, a += step) {
        const int v = g.colour(a);
        if (v == prev && v != -1) {
            ++run;
            continue;
        }
        if (run >= 2 && tryCandidates(g, a, a - step, {a + side, a - side, a + step}, found))
            return true;
        prev = v;
        run = 1;
    }
    return false;
}
} // namespace

MoveGrid::MoveGrid()
{
    colour_.fill(BallColour::None);
    flags_.fill(kHole);
}

MoveGrid snapshotBoard(const BoardCells& board)
{
    MoveGrid g;
    for (int r = 0; r < kBoardRows; ++r) {
        for (int c = 0; c < kBoardCols; ++c) {
            const boardCell* cell = board[r][c].get();
            const BackGroundimage* t = cell->tile.get();
            const ballDetails* b = cell->ball.get();
            g.set(r, c, b->colour, b->kind, t->hole, !t->iceLayers.empty());
        }
    }
    return g;
}

bool findColumnMove(const MoveGrid& g, HintMove& found)
{
    // 1. Gaps: rows r and r + 2 match, r + 1 differs; x from either side of r + 1.
    for (int c = 0; c < kBoardCols; ++c) {
        for (int r = kBoardRows - 3; r >= 0; --r) {
            const int top = MoveGrid::index(r, c), a = top + kDown, b = a + kDown;
            const int v = g.colour(top);
            if (v == -1 || g.colour(b) != v || g.colour(a) == v || g.colour(a) == -1) continue;
            if (tryCandidates(g, a, b, {a + kLeft, a + kRight}, found)) return true;
        }
    }
    // 2. Run ends walking up each column from the bottom row.
    for (int c = 0; c < kBoardCols; ++c)
        if (walkRunEnds(g, MoveGrid::index(kBoardRows - 1, c), kUp, kBoardRows, kRight, found))
            return true;
    // 3. Run ends walking down each column from the top row.
    for (int c = 0; c < kBoardCols; ++c)
        if (walkRunEnds(g, MoveGrid::index(0, c), kDown, kBoardRows, kRight, found)) return true;
    return false;
}

bool findRowMove(const MoveGrid& g, HintMove& found)
{
    // 4. Gaps: columns c - 2 and c match, c - 1 differs; x from below, then above.
    for (int r = kBoardRows - 1; r >= 0; --r) {
        for (int c = 2; c < kBoardCols; ++c) {
            const int right = MoveGrid::index(r, c), a = right + kLeft, b = a + kLeft;
            const int v = g.colour(right);
            if (v == -1 || g.colour(b) != v || g.colour(a) == v || g.colour(a) == -1) continue;
            if (tryCandidates(g, a, b, {a + kDown, a + kUp}, found)) return true;
        }
    }
    // 5. Run ends walking each row left to right, bottom row first.
    for (int r = kBoardRows - 1; r >= 0; --r)
        if (walkRunEnds(g, MoveGrid::index(r, 0), kRight, kBoardCols, kDown, found)) return true;
    // 6. Run ends walking each row right to left, bottom row first.
    for (int r = kBoardRows - 1; r >= 0; --r)
        if (walkRunEnds(g, MoveGrid::index(r, kBoardCols - 1), kLeft, kBoardCols, kDown, found))
            return true;
    return false;
}

bool hasRunEndShape(const MoveGrid& g)
{
    for (int r = 0; r < kBoardRows; ++r) {
        for (int c = 0; c < kBoardCols; ++c) {
            const int a = MoveGrid::index(r, c);
            if (!g.movable(a)) continue;
            for (int d : {kUp, kDown, kLeft, kRight}) {
                // a + 2d is read only when a + d is a board cell: it is at most the border.
                if (!g.tiled(a + d) || !g.tiled(a + 2 * d)) continue;
                for (int e : {kUp, kDown, kLeft, kRight})
                    if (e != d && g.movable(a + e)) return true;
            }
        }
    }
    return false;
}

bool someArrangementHasMove(const MoveGrid& g)
{
    // Balls per colour code (codes run from 0 to 21).
    int perCode[32] = {};
    int balls = 0;
    for (int r = 0; r < kBoardRows; ++r) {
        for (int c = 0; c < kBoardCols; ++c) {
            const int i = MoveGrid::index(r, c);
            if (!g.tiled(i) || g.colour(i) < 0 || g.colour(i) >= 32) continue;
            ++perCode[g.colour(i)];
            ++balls;
        }
    }
    bool three = false;
    for (int code = 0; code < 32 && !three; ++code) {
        const bool hintable = code < BallColour::Pearl; // plain colours and oysters
        three = hintable && perCode[code] >= 3 && balls > perCode[code];
    }
    return three && hasRunEndShape(g);
}

bool hasClearableLine(const MoveGrid& g)
{
    for (int r = kBoardRows - 1; r >= 0; --r) {
        for (int s = 0; s <= kBoardCols - 3; ++s) {
            const int first = MoveGrid::index(r, s);
            if (!g.tiled(first) || (g.flags(first) & MoveGrid::kPiece) || g.colour(first) == -1)
                continue;
            int len = 1;
            while (s + len < kBoardCols && g.tiled(first + len) &&
                   g.colour(first + len) == g.colour(first))
                ++len;
            if (len >= 3) return true;
        }
        for (int c = 0; c < kBoardCols; ++c) {
            const int first = MoveGrid::index(r, c);
            if (!g.tiled(first) || (g.flags(first) & MoveGrid::kPiece) || g.colour(first) == -1)
                continue;
            int len = 1;
            while (r - len >= 0 && g.tiled(first + len * kUp) &&
                   g.colour(first + len * kUp) == g.colour(first))
                ++len;
            if (len >= 3) return true;
        }
    }
    return false;
}
