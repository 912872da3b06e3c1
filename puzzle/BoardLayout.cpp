/*
 * Converts a board between its text form and the BoardLayout arrays. parse() cuts comments, splits
 * each line into tokens and lets parseCell() store them one by one; the first bad token or wrong
 * count ends the parse with a reason and no layout. toText() picks each token from the hole flag,
 * then the colour, then the kind. A new cell form therefore has to be added on both sides to
 * survive a round trip.
 */
#include "puzzle/BoardLayout.h"

#include <sstream>
#include <vector>

namespace {
// Returns false so that a caller can report and leave in one statement; a null `error` drops the
// reason.
bool fail(std::string* error, const std::string& why)
{
    if (error) *error = why;
    return false;
}

// One cell token into the layout; false (and why) when it is not valid.
bool parseCell(const std::string& token, BoardLayout& out, int r, int c, std::string* error)
{
    std::string body = token;
    int ice = 0;
    // Stars come off the end first, so the forms below are matched without them: "2r**" leaves
    // "2r" and ice 2. A lone "*" leaves an empty body, which is refused further down.
    while (!body.empty() && body.back() == '*') {
        ++ice;
        body.pop_back();
    }
    const std::string where = " at row " + std::to_string(r) + ", column " + std::to_string(c);
    if (ice > 2) return fail(error, "more than two ice layers" + where);
    out.ice[r][c] = ice;
    out.kind[r][c] = BallKind::Plain;

    if (body == "#") {
        if (ice) return fail(error, "a hole cannot hold ice" + where);
        out.hole[r][c] = true;
        out.colour[r][c] = BallColour::None;
        return true;
    }
    // Unlike a hole, an empty tile may carry ice: ".*" stores one layer and no colour.
    if (body == ".") {
        out.colour[r][c] = BallColour::None;
        return true;
    }
    if (body == "P") {
        out.colour[r][c] = BallColour::Pearl;
        out.kind[r][c] = BallKind::Pearl;
        return true;
    }
    if (body == "D0" || body == "D1") {
        out.colour[r][c] = BallColour::PieceBase + (body[1] - '0');
        out.kind[r][c] = BallKind::Piece;
        return true;
    }
    if (body.empty() || body[0] < '0' || body[0] > '4' || body.size() > 2)
        return fail(error, "unknown cell '" + token + "'" + where);
    const int colour = body[0] - '0';
    out.colour[r][c] = colour;
    if (body.size() == 2) {
        switch (body[1]) {
        case 'c':
            out.kind[r][c] = BallKind::ColumnClearer;
            break;
        case 'r':
            out.kind[r][c] = BallKind::RowClearer;
            break;
        case 'b':
            out.kind[r][c] = BallKind::ColourBomb;
            break;
        case 'o':
            out.kind[r][c] = BallKind::Oyster;
            // An oyster has its own colour code, so it does not match plain balls of its colour:
            // "3o" stores 6 + 3 = 9. The other suffixes keep the plain code.
            out.colour[r][c] = BallColour::OysterBase + colour;
            break;
        default:
            return fail(error, "unknown cell '" + token + "'" + where);
        }
    }
    return true;
}
} // namespace

std::optional<BoardLayout> BoardLayout::parse(const std::string& text, std::string* error)
{
    // Every hole flag starts false, and parseCell() relies on that, since it only ever sets the
    // flag.
    BoardLayout out;
    std::istringstream lines(text);
    std::string line;
    int r = 0;
    while (std::getline(lines, line)) {
        line = line.substr(0, line.find(';'));
        std::istringstream cells(line);
        std::vector<std::string> tokens;
        for (std::string t; cells >> t;)
            tokens.push_back(t);
        // A skipped line does not advance r, so rows named in error messages are board rows
        // counted from 0, not text lines.
        if (tokens.empty()) continue;
        // Checked before any cell is stored, because r indexes arrays of 8 rows.
        if (r >= kBoardRows) {
            fail(error, "more than 8 rows");
            return std::nullopt;
        }
        if (tokens.size() != static_cast<size_t>(kBoardCols)) {
            fail(error, "row " + std::to_string(r) + " has " + std::to_string(tokens.size()) +
                            " cells, not 6");
            return std::nullopt;
        }
        for (int c = 0; c < kBoardCols; ++c)
            if (!parseCell(tokens[static_cast<size_t>(c)], out, r, c, error)) return std::nullopt;
        ++r;
    }
    if (r != kBoardRows) {
        fail(error, "only " + std::to_string(r) + " rows, not 8");
        return std::nullopt;
    }
    return out;
}

std::string BoardLayout::toText() const
{
    std::string text;
    for (int r = 0; r < kBoardRows; ++r) {
        for (int c = 0; c < kBoardCols; ++c) {
            if (c) text += ' ';
            if (hole[r][c]) {
                text += '#';
                continue;
            }
            const int k = kind[r][c];
            // The colour is tested before the kind: an empty tile has kind Plain and would
            // otherwise be written as "-1".
            if (colour[r][c] == BallColour::None) {
                text += '.';
            } else if (k == BallKind::Pearl) {
                text += 'P';
            } else if (k == BallKind::Piece) {
                text += 'D';
                text += std::to_string(colour[r][c] - BallColour::PieceBase);
            } else if (k == BallKind::Oyster) {
                text += std::to_string(colour[r][c] - BallColour::OysterBase);
                text += 'o';
            } else {
                text += std::to_string(colour[r][c]);
                if (k == BallKind::ColumnClearer) text += 'c';
                if (k == BallKind::RowClearer) text += 'r';
                if (k == BallKind::ColourBomb) text += 'b';
            }
            text.append(static_cast<size_t>(ice[r][c]), '*');
        }
        text += '\n';
    }
    return text;
}
