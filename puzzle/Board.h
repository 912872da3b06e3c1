// The board records of the puzzle screen: a cell's tile and the ball that
// stands on it, and the codes that name a ball's colour and kind.
//
// The board is 8 rows by 6 columns, row 0 at the top, column 0 at the left.
// Tiles never move; ball records move from cell to cell with their balls.
#pragma once

#include "engine/Ref.h"
#include "engine/Sprite.h"

#include <vector>

constexpr int kBoardRows = 8;
constexpr int kBoardCols = 6;
constexpr int kCellSize = 100;

// Colour codes: two balls match when their codes are equal.
struct BallColour {
    static constexpr int None = -1;      // a hole, or a fresh record
    static constexpr int PlainCount = 5; // plain colours 0 to 4
    static constexpr int OysterBase = 6; // oyster of plain colour c: 6 + c
    static constexpr int Pearl = 15;
    static constexpr int PieceBase = 20; // bring-down piece k: 20 + k

    static constexpr bool isPlain(int code) { return code >= 0 && code < PlainCount; }
    static constexpr bool isPiece(int code) { return code >= PieceBase; }
};

// A ball's role besides its colour.
struct BallKind {
    static constexpr int Plain = 0;
    static constexpr int ColumnClearer = 1; // left by a vertical line of 4
    static constexpr int RowClearer = 2;    // left by a horizontal line of 4
    static constexpr int ColourBomb = 3;    // left by a line of 5 or more
    static constexpr int Oyster = 4;        // a line of 3 on a pearl level
    static constexpr int Pearl = 5;         // an oyster in a line, or reached by a clear
    static constexpr int Piece = 6;         // bring-down piece
};

// The tile of one cell; fixed for the level.
class BackGroundimage : public eng::Ref {
public:
    static eng::RefPtr<BackGroundimage> create() { return eng::makeRef<BackGroundimage>(); }

    bool occupied = false; // holds a ball that counts as present; never set on a hole
    int hitX = 0;          // left edge of the touch rectangle, screen coordinates (y up)
    int hitY = 0;          // bottom edge of the touch rectangle
    int centreY = 0;       // the cell centre's y inside the board layer
    eng::RefPtr<eng::Sprite> tileSprite;             // "backimage.png"; none for a hole
    eng::RefPtr<eng::Sprite> circleSprite;           // "backcircle.png", shown during a burst
    std::vector<eng::RefPtr<eng::Sprite>> iceLayers; // one picture per layer, top last
    bool hole = false;
};

// One ball.
class ballDetails : public eng::Ref {
public:
    static eng::RefPtr<ballDetails> create() { return eng::makeRef<ballDetails>(); }

    int colour = BallColour::None;
    int id = 0;
    int kind = BallKind::Plain;
    eng::RefPtr<eng::Sprite> sprite;
    int hintRow = -1, hintCol = -1; // where it stood when it joined the hint pair
    bool removed = false;           // off the board, waiting for its burst to end
};

// A cell: its tile and the ball record it holds. A cell emptied by gravity
// keeps a stale reference to the record that left it until the refill gives
// it a new one; only the tile's `occupied` says whether a ball is there.
class boardCell : public eng::Ref {
public:
    static eng::RefPtr<boardCell> create() { return eng::makeRef<boardCell>(); }
    boardCell() : tile(BackGroundimage::create()), ball(ballDetails::create()) {}

    eng::RefPtr<BackGroundimage> tile;
    eng::RefPtr<ballDetails> ball;
};
