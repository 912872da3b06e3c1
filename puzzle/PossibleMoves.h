// The possible-move search on a compact copy of the board.
//
// After every settled turn the puzzle screen asks for one swap that would
// complete a line; the swap found is the hint, and the move the bonus moves
// play after a win, so the search keeps a fixed order of patterns and cells:
//
//   column half   1. gaps in a column (c 0..5, top row of the gap 5..0)
//                 2. run ends walking each column up from row 7
//                 3. run ends walking each column down from row 0
//   row half      4. gaps in a row (rows 7..0, c 2..5)
//                 5. run ends walking each row left to right (rows 7..0)
//                 6. run ends walking each row right to left (rows 7..0)
//
// A gap is two equal codes with another code (not -1) between them; a run
// end is the first cell after two or more equal codes. At a gap or a run end
// `a` is the cell a ball moves into, `b` the line's ball beside it, and the
// candidates `x` are tried in a fixed order; the first x that may move into
// a (both cells without hole or ice, x and b neither pearl nor piece, x of
// b's code, a holding a ball) ends the search. Holes end runs: a hole's code
// is -1.
//
// The copy keeps two bytes per cell (the colour code and what the tile and
// ball allow) on a grid with a border of one cell, so that the neighbours of
// any board cell can be read without bounds checks; the border reads as a hole.
#pragma once

#include "puzzle/Board.h"

#include <array>
#include <cstdint>

class MoveGrid {
public:
    static constexpr int kStride = kBoardCols + 2;
    static constexpr int kCells = (kBoardRows + 2) * kStride;
    static constexpr int index(int row, int col) { return (row + 1) * kStride + col + 1; }

    // What a cell's tile and ball allow.
    static constexpr uint8_t kHole = 1;     // also the border
    static constexpr uint8_t kIce = 2;      // the tile has ice
    static constexpr uint8_t kLineKind = 4; // neither pearl nor bring-down piece
    static constexpr uint8_t kPiece = 8;    // a bring-down piece

    // A grid of holes; set() fills the board cells.
    MoveGrid();
    // One board cell: the ball's colour code and kind, the tile's hole and ice.
    void set(int row, int col, int colour, int kind, bool hole, bool iced)
    {
        const int i = index(row, col);
        colour_[i] = static_cast<int8_t>(colour);
        flags_[i] = static_cast<uint8_t>(
            (hole ? kHole : 0) | (iced ? kIce : 0) | (kind == BallKind::Piece ? kPiece : 0) |
            (kind != BallKind::Pearl && kind != BallKind::Piece ? kLineKind : 0));
    }

    // The colour code the patterns compare (-1 for holes and the border).
    int colour(int i) const { return colour_[i]; }
    uint8_t flags(int i) const { return flags_[i]; }
    // The cell has a tile (it is not a hole, nor the border).
    bool tiled(int i) const { return (flags_[i] & kHole) == 0; }
    // The cell has a tile without ice: its ball may be swapped.
    bool movable(int i) const { return (flags_[i] & (kHole | kIce)) == 0; }

    // The search's test: x may move into a and then stands beside b, of b's
    // code (a and x without hole or ice, a holding a ball, x and b of a kind
    // that forms hinted lines).
    bool accepts(int a, int b, int x) const
    {
        return movable(a) && colour_[a] != BallColour::None && movable(x) &&
               (flags_[x] & flags_[b] & kLineKind) && colour_[x] == colour_[b];
    }

private:
    std::array<int8_t, kCells> colour_;
    std::array<uint8_t, kCells> flags_;
};

// The swap found: x moves into a; b is the line's ball beside a.
struct HintMove {
    int aRow = -1, aCol = -1;
    int bRow = -1, bCol = -1;
    int xRow = -1, xCol = -1;
};

using BoardCells = std::array<std::array<eng::RefPtr<boardCell>, kBoardCols>, kBoardRows>;

// The copy of a board as it stands.
MoveGrid snapshotBoard(const BoardCells& board);

// The two halves of the search; true and the swap when one is found.
bool findColumnMove(const MoveGrid& grid, HintMove& found);
bool findRowMove(const MoveGrid& grid, HintMove& found);
inline bool findMove(const MoveGrid& grid, HintMove& found)
{
    return findColumnMove(grid, found) || findRowMove(grid, found);
}

// Whether some arrangement of the grid's balls over its cells (ice and holes
// staying where they are) would let the search find a move: three balls of
// one code that may form a hinted line, a ball of another code, and four
// cells in the shape of a run end (two line cells and a, in a straight line
// without holes, and x beside a; a and x free of ice).
bool someArrangementHasMove(const MoveGrid& grid);
// Whether the grid's cells allow that shape at all.
bool hasRunEndShape(const MoveGrid& grid);
// Whether the board holds a line the cascade check would clear: three or
// more equal codes in a row or column without a hole, not starting at a
// bring-down piece.
bool hasClearableLine(const MoveGrid& grid);
