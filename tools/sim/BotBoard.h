// What a playtest bot sees: the board at rest, read from the puzzle screen,
// and the swaps the game would accept on it with what each lines up.
//
// The acceptance rule is the game's own (a swap stands when one of its two
// balls completes a line of three, holes stepped over; iced cells, holes and
// empty tiles cannot be swapped; on bring-down levels a piece never
// completes a line itself), written here from the board alone so that a bot
// never asks the game what a move would do.
#pragma once

#include "puzzle/Board.h"

#include <vector>

class Orblixgamescene;

namespace sim {

// A drag from the centre of (r1, c1) to the centre of its neighbour (r2, c2).
struct Swap {
    int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    bool operator==(const Swap&) const = default;
};

struct BoardView {
    int colour[kBoardRows][kBoardCols] = {}; // -1 for holes and empty tiles
    int kind[kBoardRows][kBoardCols] = {};
    bool hole[kBoardRows][kBoardCols] = {};
    int ice[kBoardRows][kBoardCols] = {};
    bool bringDownLevel = false;
    // Colour codes whose lines move an unfinished target on (collect
    // colours; oysters and pearls while pearls are wanted).
    bool wanted[32] = {};

    bool inside(int r, int c) const { return r >= 0 && r < kBoardRows && c >= 0 && c < kBoardCols; }
    // A cell a swap may use: a ball, no hole, no ice.
    bool swappable(int r, int c) const
    {
        return !hole[r][c] && ice[r][c] == 0 && colour[r][c] != BallColour::None;
    }
};

BoardView readBoard(const Orblixgamescene& scene);

// One half of a swap: the ball that would stand at a cell and the line it
// would complete there.
struct HalfLine {
    int length = 1;            // the game's line count (1: no line)
    bool horizontal = false;   // the direction the count was taken in
    int lowestRow = 0;         // the lowest row among the line's cells
    bool holdsSpecial = false; // a clearer or bomb among the line's balls
};

// A swap the game accepts.
struct SwapOption {
    Swap swap;
    HalfLine judged; // the line the game validates and clears first
    HalfLine other;  // the line the other ball makes, found by the cascade check
    int colour = 0;  // colour code of the judged line
};

// The line that the ball of `from` completes when it stands at `to` and the
// ball of `to` stands at `from`.
HalfLine halfLine(const BoardView& b, int fromR, int fromC, int toR, int toC);

// Every swap the game would accept, as drags in both directions, in reading
// order of the dragged cell (right, left, up, down for each).
std::vector<SwapOption> acceptedSwaps(const BoardView& b);

} // namespace sim
