/*
 * Copies the puzzle screen into plain arrays and works out from them alone which swaps would
 * stand. The search tries each swappable cell with its four neighbours and measures two lines per
 * pair, one for each ball at its new place. Nothing is moved while measuring: the exchange is
 * imagined by substituting one cell's colour, so the view stays unchanged throughout.
 */
#include "tools/sim/BotBoard.h"

#include "puzzle/LevelTarget.h"
#include "puzzle/Orblixgamescene.h"

#include <algorithm>

namespace sim {

BoardView readBoard(const Orblixgamescene& scene)
{
    BoardView b;
    for (int r = 0; r < kBoardRows; ++r) {
        for (int c = 0; c < kBoardCols; ++c) {
            const boardCell* cell = scene.getCell(r, c);
            const BackGroundimage* tile = cell->tile.get();
            b.hole[r][c] = tile->hole;
            b.ice[r][c] = static_cast<int>(tile->iceLayers.size());
            // The ball is read only where one is present, and other cells get neutral values.
            const bool present = tile->occupied && !tile->hole;
            b.colour[r][c] = present ? cell->ball->colour : BallColour::None;
            b.kind[r][c] = present ? cell->ball->kind : BallKind::Plain;
        }
    }
    b.bringDownLevel = scene.isBringDownLevel();
    for (const eng::RefPtr<BallTarget>& t : scene.targets) {
        // Finished targets mark no colours, so `wanted` shrinks as the level goes on.
        if (t->collected >= t->needed || t->type < 0) continue;
        // A pearl target also marks the oyster codes of all plain colours.
        if (t->type == BallColour::Pearl) {
            b.wanted[BallColour::Pearl] = true;
            for (int c = 0; c < BallColour::PlainCount; ++c)
                b.wanted[BallColour::OysterBase + c] = true;
        } else if (t->type < BallColour::PieceBase) {
            b.wanted[t->type] = true;
        }
    }
    return b;
}

HalfLine halfLine(const BoardView& b, int fromR, int fromC, int toR, int toC)
{
    HalfLine line;
    line.lowestRow = toR;
    const int x = b.colour[fromR][fromC];
    const int other = b.colour[toR][toC];
    // Exchanging equal colours changes nothing, so the length stays 1 and no line is reported.
    if (x == other) return line;

    // The cell the ball leaves holds the other ball once they have changed places.
    auto colourAt = [&](int r, int c) {
        return (r == fromR && c == fromC) ? other : b.colour[r][c];
    };
    auto isSpecial = [](int kind) {
        return kind == BallKind::ColumnClearer || kind == BallKind::RowClearer ||
               kind == BallKind::ColourBomb;
    };
    auto count = [&](bool horizontal) {
        HalfLine h;
        h.horizontal = horizontal;
        h.lowestRow = toR;
        h.holdsSpecial = isSpecial(b.kind[fromR][fromC]);
        const int steps[2][2] = {{horizontal ? 0 : -1, horizontal ? 1 : 0},
                                 {horizontal ? 0 : 1, horizontal ? -1 : 0}};
        for (const auto& d : steps) {
            for (int r = toR + d[0], c = toC + d[1]; b.inside(r, c); r += d[0], c += d[1]) {
                // Holes add no length but do not end the run: a ball landing in column 2 with its
                // colour in 3 and 5 and a hole at 4 counts 3.
                if (b.hole[r][c]) continue; // a hole is stepped over
                if (colourAt(r, c) != x) break;
                ++h.length;
                h.lowestRow = std::max(h.lowestRow, r);
                h.holdsSpecial = h.holdsSpecial || isSpecial(b.kind[r][c]);
            }
        }
        return h;
    };

    // A horizontal line wins even when the vertical one is longer. The vertical count is returned
    // whatever its length, so callers must test for 3 themselves.
    line = count(true);
    if (line.length >= 3) return line;
    return count(false);
}

std::vector<SwapOption> acceptedSwaps(const BoardView& b)
{
    static constexpr int kDirs[4][2] = {{0, 1}, {0, -1}, {-1, 0}, {1, 0}};
    std::vector<SwapOption> out;
    for (int r = 0; r < kBoardRows; ++r) {
        for (int c = 0; c < kBoardCols; ++c) {
            if (!b.swappable(r, c)) continue;
            for (const auto& d : kDirs) {
                const int nr = r + d[0], nc = c + d[1];
                if (!b.inside(nr, nc) || !b.swappable(nr, nc)) continue;
                // The dragged ball's line at the destination first, then the other's.
                const HalfLine atDst = halfLine(b, r, c, nr, nc);
                const HalfLine atSrc = halfLine(b, nr, nc, r, c);
                const bool lineAtDst = atDst.length >= 3;
                // The dragged ball's line takes precedence. If only the displaced ball lines up,
                // its line is judged, and the kind and colour below are read from its cell too.
                const HalfLine& judged = lineAtDst ? atDst : atSrc;
                if (judged.length < 3) continue;
                const int completingKind = lineAtDst ? b.kind[r][c] : b.kind[nr][nc];
                // Only the ball completing the judged line is tested, so a piece may still be the
                // partner that merely changes places.
                if (b.bringDownLevel && completingKind == BallKind::Piece) continue;
                SwapOption o;
                o.swap = {r, c, nr, nc};
                o.judged = judged;
                // This half may be shorter than three, so its length has to be checked before use.
                o.other = lineAtDst ? atSrc : atDst;
                o.colour = lineAtDst ? b.colour[r][c] : b.colour[nr][nc];
                out.push_back(o);
            }
        }
    }
    return out;
}

} // namespace sim
