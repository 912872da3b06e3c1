// A whole board written out: what every cell holds. The puzzle screen can
// be told to start its next level on such a board instead of building one
// from the level record and random draws, which lets tests and tools show a
// rule on the smallest board that shows it.
//
// Text form, one line per row (top row first), six cells per line separated
// by spaces:
//   0..4     a plain ball of that colour
//   #        a hole
//   .        an empty tile (a cell whose ball has left, waiting for the refill)
//   suffix c column clearer, r row clearer, b colour bomb, o oyster (of that colour)
//   P        a pearl;  D0, D1  bring-down piece 0 or 1
//   trailing '*' per ice layer: "3*" one layer, "2r**" two layers
// Blank lines and text after ';' are ignored.
#pragma once

#include "puzzle/Board.h"

#include <optional>
#include <string>

struct BoardLayout {
    int colour[kBoardRows][kBoardCols] = {};
    int kind[kBoardRows][kBoardCols] = {};
    bool hole[kBoardRows][kBoardCols] = {};
    int ice[kBoardRows][kBoardCols] = {};

    // The layout written in `text`, or nothing (and the reason in `error`)
    // when it is not 8 rows of 6 valid cells.
    static std::optional<BoardLayout> parse(const std::string& text, std::string* error = nullptr);
    // The same text form; parse(toText()) gives the layout back.
    std::string toText() const;
};
