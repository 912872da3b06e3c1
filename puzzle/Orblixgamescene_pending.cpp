// Working forms of the special-bubble, booster, hint, reshuffle and
// tutorial operations that the rest of the screen calls. They keep the
// screen playable; the full forms replace this file.
#include "puzzle/Orblixgamescene.h"

#include "engine/Actions.h"
#include "engine/Random.h"
#include "puzzle/LevelTarget.h"

#include <cstdio>

namespace {
// Finds a swap that would make a line and offers it as a pulsing hint, or redistributes the balls
// when there is none. CheckPossiblemoves leaves the found pair in hintPair; starttimer1, taketime
// and scalecontinue then run as a chain of timers that pulses it. In endPhase 1 the same chain
// decides between another bonus move and the result. AgainDrawballs repeats until a move exists
// and then hands over to the cascade check. The remaining methods take target balls from the
// bottom row, adjust gameStatus for ice, and serve the tutorial and the dragged boosters.
constexpr int kHintPulseTag = 7001;
constexpr int kTutorialRefills[6] = {2, 3, 2, 1, 2, 4};
} // namespace

// ---- possible moves: every swap of two neighbours, columns first ----

namespace {
// A swap the search may offer: both cells hold a ball, neither is a hole nor iced.
bool swappable(const boardCell* cell)
{
    const BackGroundimage* t = cell->tile.get();
    return t->occupied && !t->hole && t->iceLayers.empty();
}
} // namespace

// Here a is the ball to be displaced, b a neighbour of its cell in the line, and x the ball that
// moves in. Pearls and pieces are refused as x or b, but not as a. hintPair is written only on
// success.
bool Orblixgamescene::isValidMove(ballDetails* a, ballDetails* b, BackGroundimage* aTile, int aRow,
                                  int aCol, int xRow, int xCol)
{
    boardCell* xCell = board[xRow][xCol].get();
    ballDetails* x = xCell->ball.get();
    if (xCell->tile->hole || aTile->hole) return false;
    if (x->kind == BallKind::Pearl || x->kind == BallKind::Piece) return false;
    if (b->kind == BallKind::Pearl || b->kind == BallKind::Piece) return false;
    if (b->colour != x->colour || a->colour == BallColour::None) return false;
    if (!xCell->tile->iceLayers.empty() || !aTile->iceLayers.empty()) return false;
    a->hintRow = aRow, a->hintCol = aCol;
    x->hintRow = xRow, x->hintCol = xCol;
    hintPair = {eng::RefPtr<ballDetails>(x), eng::RefPtr<ballDetails>(a)};
    return true;
}

// Tries x (at xRow, xCol) moving into a's cell.
static bool tryHint(Orblixgamescene& s, int xRow, int xCol, int aRow, int aCol)
{
    boardCell* xCell = s.board[xRow][xCol].get();
    boardCell* aCell = s.board[aRow][aCol].get();
    if (!swappable(xCell) || !swappable(aCell)) return false;
    bool horizontal = false;
    // Uses the same count as a real swap, so a hint follows the same line rules as swapdone.
    if (s.swapLineCount(xRow, xCol, aRow, aCol, horizontal) < 3) return false;
    // b: the nearest ball of x's colour beside a's cell along the line.
    const int x = xCell->ball->colour;
    const int dirs[4][2] = {{0, 1}, {0, -1}, {-1, 0}, {1, 0}};
    for (const auto& d : dirs) {
        // The first two directions run along the row and the last two along the column; only those
        // on the axis of the counted line are tried.
        if (horizontal != (d[0] == 0)) continue;
        int r = aRow + d[0], c = aCol + d[1];
        while (r >= 0 && r < kBoardRows && c >= 0 && c < kBoardCols && s.board[r][c]->tile->hole)
            r += d[0], c += d[1];
        if (r < 0 || r >= kBoardRows || c < 0 || c >= kBoardCols) continue;
        // x leaves this cell, so it cannot serve as its own neighbour in the line.
        if (r == xRow && c == xCol) continue;
        ballDetails* b = s.board[r][c]->ball.get();
        if (b->colour != x) continue;
        return s.isValidMove(aCell->ball.get(), b, aCell->tile.get(), aRow, aCol, xRow, xCol);
    }
    return false;
}

bool Orblixgamescene::checkCol()
{
    hintPair.clear();
    for (int c = 0; c < kBoardCols; ++c) {
        // Starts at kBoardRows - 2 because each step pairs r with r + 1. Both directions are
        // tried, since either ball of the pair may be the one that makes the line.
        for (int r = kBoardRows - 2; r >= 0; --r) {
            if (tryHint(*this, r, c, r + 1, c) || tryHint(*this, r + 1, c, r, c)) return true;
        }
    }
    return false;
}

bool Orblixgamescene::checkRow()
{
    hintPair.clear();
    for (int r = kBoardRows - 1; r >= 0; --r) {
        for (int c = 0; c < kBoardCols - 1; ++c) {
            if (tryHint(*this, r, c, r, c + 1) || tryHint(*this, r, c + 1, r, c)) return true;
        }
    }
    return false;
}

// The order matters: checkRow empties hintPair at its start, so it may run only when checkCol has
// found nothing.
bool Orblixgamescene::CheckPossiblemoves()
{
    return checkCol() || checkRow();
}

// ---- hint timer and pulse ----

void Orblixgamescene::stopHintAnimation()
{
    unschedule(kHintTimerKey);
    unschedule(kHintPulseKey);
    for (const eng::RefPtr<ballDetails>& ball : hintPair) {
        if (!ball->sprite) continue;
        ball->sprite->stopActionByTag(kHintPulseTag);
        // A pulse stopped halfway leaves the ball shrunk, down to 0.7, so the scale is put back.
        ball->sprite->setScale(1);
    }
}

void Orblixgamescene::stopHint()
{
    hintShowing = false;
    // Must come before the clear, because the sprites to reset are reached through hintPair.
    stopHintAnimation();
    hintPair.clear();
}

void Orblixgamescene::starttimer1()
{
    if (hintShowing) {
        hintShowing = false;
        stopHintAnimation();
        hintPair.clear();
    }
    scheduleOnce([this](float dt) { taketime(dt); }, kHintTimerKey, endPhase == 2 ? 0.15f : 2.0f);
}

void Orblixgamescene::taketime(float dt)
{
    (void)dt;
    // Outside the bonus moves the 0.4 s interval equals one pulse, 0.2 s down and 0.2 s up, so the
    // pulses follow one another without overlap.
    schedule([this](float d) { scalecontinue(d); }, kHintPulseKey, endPhase == 2 ? 0.08f : 0.4f);
    hintShowing = true;
}

void Orblixgamescene::scalecontinue(float dt)
{
    (void)dt;
    if (!hintShowing) return;
    if (endPhase == 1) {
        // With a bonusMoveCount of 4 and a pair at hand another bonus move is scheduled; at 5, or
        // without a pair, endPhase becomes 3 and the result follows.
        if (bonusMoveCount < 5 && hintPair.size() == 2) {
            schedule([this](float d) { autoBreakCallback(d); }, kBonusMoveKey, 0.08f);
        } else {
            endPhase = 3;
            schedule([this](float d) { showResultCallback1(d); }, kResultDialogKey, 0.08f);
        }
        return;
    }
    for (const eng::RefPtr<ballDetails>& ball : hintPair) {
        if (!ball->sprite) continue;
        eng::RefPtr<eng::Action> pulse = eng::Sequence::create(
            {eng::ScaleTo::create(0.2f, 0.7f), eng::ScaleTo::create(0.2f, 1.0f)});
        // The tag lets stopHintAnimation end the pulse without touching the sprite's other
        // actions.
        pulse->setTag(kHintPulseTag);
        ball->sprite->runAction(pulse);
    }
}

// ---- reshuffle ----

void Orblixgamescene::showNoMovesNotice()
{
    const float h = static_cast<float>(screenHeight);
    messageBar = addGraphics(0, h / 2 - 50, "bit1.png");
    // Tag 2 marks the notice that leads to a reshuffle; scriptmove reads it 0.8 s later and calls
    // AgainDrawballs only for this tag.
    messageBar->setTag(2);
    const float b = messageBar->getPositionY();
    messageLine1 = addBMLabel(static_cast<float>(screenWidth) / 2, b + 60, "No possible moves",
                              0.65f * GraphicsBase::U);
    messageLine2 = addBMLabel(static_cast<float>(screenWidth) / 2, b + 120,
                              "Bubbles waiting for auto refresh", 0.65f * GraphicsBase::U);
    scheduleOnce([this](float d) { scriptmove(d); }, "scriptmove", 0.8f);
}

void Orblixgamescene::scriptmove(float dt)
{
    (void)dt;
    if (!messageBar) return;
    const bool reshuffle = messageBar->getTag() == 2;
    messageBar->runAction(
        eng::Sequence::create({eng::MoveTo::create(0.9f, eng::Vec2(messageBar->getPositionX(), 0)),
                               eng::RemoveSelf::create()}));
    if (messageLine1)
        messageLine1->runAction(eng::Sequence::create(
            {eng::MoveTo::create(0.9f, eng::Vec2(messageLine1->getPositionX(), -60)),
             eng::RemoveSelf::create()}));
    if (messageLine2)
        messageLine2->runAction(eng::Sequence::create(
            {eng::MoveTo::create(0.9f, eng::Vec2(messageLine2->getPositionX(), -120)),
             eng::RemoveSelf::create()}));
    // The reshuffle does not wait for the notice: the balls start moving while the bar and its
    // lines are still sliding out.
    if (reshuffle) AgainDrawballs();
}

void Orblixgamescene::AgainDrawballs()
{
    // The pool takes one ball from each cell that is not a hole, and the second pass draws without
    // putting back. The numbers therefore match: every such cell gets exactly one ball, and none
    // is lost or doubled. Tiles and ice stay in place.
    shufflePool.clear();
    for (int r = 0; r < kBoardRows; ++r)
        for (int c = kBoardCols - 1; c >= 0; --c)
            if (!board[r][c]->tile->hole) shufflePool.push_back(board[r][c]->ball);
    for (int r = 0; r < kBoardRows; ++r) {
        for (int c = 0; c < kBoardCols; ++c) {
            if (board[r][c]->tile->hole || shufflePool.empty()) continue;
            // With 60 balls left the index runs from 0 to 59; the erase below shortens the range
            // by one for the next cell.
            const size_t i = eng::randomU32() % shufflePool.size();
            board[r][c]->ball = shufflePool[i];
            shufflePool.erase(shufflePool.begin() + static_cast<long>(i));
            if (board[r][c]->ball->sprite)
                board[r][c]->ball->sprite->runAction(eng::MoveTo::create(0.95f, cellCentre(r, c)));
        }
    }
    // Both delays outlast the 0.95 s slide, so the balls have arrived before the next shuffle or
    // the cascade check. That check also clears lines the shuffle happened to make.
    if (!CheckPossiblemoves()) {
        schedule([this](float d) { taketimeforrearrenge(d); }, kReshuffleRetryKey, 1.62f);
    } else {
        scheduleCascadeCheck(1.52f);
    }
}

void Orblixgamescene::taketimeforrearrenge(float dt)
{
    (void)dt;
    // Has to come first: AgainDrawballs may schedule a new retry under the same key, which a later
    // unschedule would cancel.
    unschedule(kReshuffleRetryKey);
    AgainDrawballs();
}

// ---- tutorial ----

void Orblixgamescene::Showhelpinghand() {}

void Orblixgamescene::swapdone5(eng::Node* node)
{
    (void)node;
}

// CheckbreakCon schedules this after a settled turn, to bring back the hand that Extraactivity
// hid.
void Orblixgamescene::showhandsprite(float dt)
{
    (void)dt;
    if (handSprite) handSprite->setVisible(true);
}

int Orblixgamescene::setballremainingball()
{
    // The counter moves on with every call: the first gives 2, the sixth 4, and from the seventh
    // on the result is 0.
    const int i = scriptedRefills++;
    return i < 6 ? kTutorialRefills[i] : 0;
}

// ---- special bubbles and boosters ----

int Orblixgamescene::checkbottomline()
{
    // A flag, not a count: CheckbreakCon needs to know only whether a refill is due. Three balls
    // taken still return 1.
    int taken = 0;
    const int row = kBoardRows - 1;
    for (int c = kBoardCols - 1; c >= 0; --c) {
        boardCell* cell = board[row][c].get();
        if (cell->tile->hole || !cell->tile->occupied) continue;
        for (const eng::RefPtr<BallTarget>& target : targets) {
            // The match is by colour, not by kind, and the break below lets a ball count for the
            // first matching target only.
            if (cell->ball->colour != target->type) continue;
            if (cell->ball->sprite) cell->ball->sprite->removeFromParent();
            cell->ball->sprite = nullptr;
            // The emptied cell is skipped by the occupied test above, so the same ball cannot be
            // counted again before the refill.
            cell->tile->occupied = false;
            cell->ball->removed = true;
            ++target->collected;
            showTargetProgress(target.get());
            taken = 1;
            break;
        }
    }
    return taken;
}

void Orblixgamescene::checkferozensttus()
{
    // Only status 1 is reconsidered: it becomes 2 if a single tile still has an ice layer. Other
    // values pass through unchanged.
    if (gameStatus != 1) return;
    for (const auto& row : board)
        for (const auto& cell : row)
            if (!cell->tile->iceLayers.empty()) gameStatus = 2;
}

void Orblixgamescene::performShavelelOperation(float x, float y)
{
    (void)x, (void)y;
    // Ends the drag. Clearing the reference as well keeps onTouchEnded from removing the same
    // sprite a second time.
    if (draggedShovel) draggedShovel->removeFromParent();
    draggedShovel = nullptr;
}

void Orblixgamescene::performSpecialBallOperation(float x, float y)
{
    (void)x, (void)y;
    if (draggedDrop) draggedDrop->removeFromParent();
    draggedDrop = nullptr;
}

void Orblixgamescene::showelBuyCallback(eng::Ref* sender)
{
    (void)sender;
}

void Orblixgamescene::dropBuyCallback(eng::Ref* sender)
{
    (void)sender;
}

void Orblixgamescene::updateDropInventory(int kind)
{
    (void)kind;
}
