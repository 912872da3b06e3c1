/*
 * Scans the board once and returns one fixed text per broken rule, however many cells break it.
 * checkInvariants gathers flags and the ice sum cell by cell, then adds the tests that need the
 * whole scene: lines through lineLeft, the turn's state and the targets. An empty result means
 * that each rule within the given scope held.
 */
#include "tools/sim/SimGameInvariants.h"

#include "puzzle/LevelTarget.h"
#include "puzzle/Orblixgamescene.h"

#include <cmath>

namespace sim {
namespace {

bool present(const boardCell* cell)
{
    return cell->tile->occupied && !cell->tile->hole;
}

// A run of three the cascade check would clear: equal colour codes side by
// side or one above the other, not across a hole, not starting at a piece.
bool lineLeft(const Orblixgamescene& s)
{
    // Judges only the first cell of a run. The other two go through same, which ignores the kind,
    // so a piece may stand second or third.
    auto blocked = [&](int r, int c) {
        const boardCell* cell = s.getCell(r, c);
        return cell->tile->hole || !present(cell) || cell->ball->kind == BallKind::Piece;
    };
    auto same = [&](int r, int c, int colour) {
        const boardCell* cell = s.getCell(r, c);
        return !cell->tile->hole && present(cell) && cell->ball->colour == colour;
    };
    // A run is found from its left end or from its highest row index, so a sideways run on six
    // columns starts at column 3 at the latest.
    for (int r = 0; r < kBoardRows; ++r) {
        for (int c = 0; c < kBoardCols; ++c) {
            if (blocked(r, c)) continue;
            const int colour = s.getCell(r, c)->ball->colour;
            if (c + 2 < kBoardCols && same(r, c + 1, colour) && same(r, c + 2, colour)) return true;
            if (r >= 2 && same(r - 1, c, colour) && same(r - 2, c, colour)) return true;
        }
    }
    return false;
}

} // namespace

std::vector<std::string> checkInvariants(const Orblixgamescene& s, InvariantScope scope)
{
    std::vector<std::string> failed;
    bool inHole = false, empty = false, offCell = false, iceOver = false;
    int iceLayers = 0;
    for (int r = 0; r < kBoardRows; ++r) {
        for (int c = 0; c < kBoardCols; ++c) {
            const boardCell* cell = s.getCell(r, c);
            const BackGroundimage* tile = cell->tile.get();
            const int layers = static_cast<int>(tile->iceLayers.size());
            // Added before the hole test, so layers on a hole enter the sum as well.
            iceLayers += layers;
            iceOver = iceOver || layers > 2;
            if (tile->hole) {
                inHole = inHole || tile->occupied || cell->ball->colour != BallColour::None ||
                         layers > 0;
                continue;
            }
            const ballDetails* ball = cell->ball.get();
            // Skipping the rest keeps a missing ball from also being reported as a misplaced
            // picture.
            if (!tile->occupied || ball->removed || ball->colour == BallColour::None) {
                empty = true;
                continue;
            }
            const eng::Vec2 at = s.cellCentre(r, c);
            // A missing picture counts as off its cell. Otherwise each axis may differ by up to
            // 0.5: for a centre at 100, 100.4 passes and 100.6 fails.
            if (!ball->sprite || std::fabs(ball->sprite->getPositionX() - at.x) > 0.5f ||
                std::fabs(ball->sprite->getPositionY() - at.y) > 0.5f)
                offCell = true;
        }
    }
    if (inHole) failed.push_back("ball in a hole");
    if (empty) failed.push_back("empty cell");
    if (scope.undecided && lineLeft(s)) failed.push_back("line left");
    if (scope.released &&
        (s.busy || s.turnInProgress || s.falling || s.swapInFlight || s.pendingFalls != 0 ||
         !s.removedBalls.empty() || !s.emptiedCells.empty()))
        failed.push_back("busy not released");
    for (const eng::RefPtr<BallTarget>& t : s.targets) {
        if (!BallColour::isPiece(t->type)) continue; // collect and pearl targets count on
        // Keeps collected <= spawned <= needed. With 3 needed and 2 spawned, 2 collected passes
        // and 3 fails.
        if (t->collected > t->spawned || t->collected > t->needed || t->spawned > t->needed) {
            failed.push_back("bring-down overcount");
            break;
        }
    }
    // The bots never use the shovel, the one thing that takes ice off
    // without counting it down, so the layers must add up.
    if (s.iceTotal < 0 || iceOver || iceLayers != s.iceTotal) failed.push_back("ice");
    if (offCell) failed.push_back("picture off its cell");
    return failed;
}

} // namespace sim
