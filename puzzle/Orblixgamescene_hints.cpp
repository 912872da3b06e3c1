// Possible moves, the hint and the reshuffle.
//
//   CheckPossiblemoves, checkCol, checkRow, isValidMove   the search (see PossibleMoves.h)
//   starttimer1, taketime, scalecontinue                   the hint: 2 s of quiet, then a pulse
//   showNoMovesNotice, scriptmove                          the "No possible moves" bar
//   AgainDrawballs, taketimeforrearrenge                   the reshuffle and its retry
#include "puzzle/Orblixgamescene.h"

#include "engine/Actions.h"
#include "engine/Random.h"
#include "puzzle/PossibleMoves.h"

namespace {
constexpr int kHintPulseTag = 7001;
constexpr int kNoMovesBarTag = 2; // the bar whose leaving reshuffles
constexpr float kHintDelay = 2.0f, kBonusHintDelay = 0.15f;
constexpr float kPulseInterval = 0.4f, kBonusPulseInterval = 0.08f;
constexpr float kShuffleMoveSeconds = 0.95f;
constexpr float kShuffleRetry = 1.62f, kShuffleSettle = 1.52f;
} // namespace

// ---- the search ----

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

namespace {
// The swap the search found, recorded as the hint pair by isValidMove.
bool takeMove(Orblixgamescene& s, const HintMove& m)
{
    boardCell* aCell = s.board[m.aRow][m.aCol].get();
    return s.isValidMove(aCell->ball.get(), s.board[m.bRow][m.bCol]->ball.get(), aCell->tile.get(),
                         m.aRow, m.aCol, m.xRow, m.xCol);
}
} // namespace

bool Orblixgamescene::checkCol()
{
    hintPair.clear();
    HintMove m;
    return findColumnMove(snapshotBoard(board), m) && takeMove(*this, m);
}

bool Orblixgamescene::checkRow()
{
    hintPair.clear();
    HintMove m;
    return findRowMove(snapshotBoard(board), m) && takeMove(*this, m);
}

bool Orblixgamescene::CheckPossiblemoves()
{
    // One copy of the board serves both halves.
    const MoveGrid grid = snapshotBoard(board);
    HintMove m;
    hintPair.clear();
    if (findColumnMove(grid, m)) return takeMove(*this, m);
    if (findRowMove(grid, m)) return takeMove(*this, m);
    return false;
}

// ---- the hint ----

void Orblixgamescene::stopHintAnimation()
{
    unschedule(kHintTimerKey);
    unschedule(kHintPulseKey);
    for (const eng::RefPtr<ballDetails>& ball : hintPair) {
        if (!ball->sprite) continue;
        ball->sprite->stopActionByTag(kHintPulseTag);
        ball->sprite->setScale(1);
    }
}

void Orblixgamescene::stopHint()
{
    hintShowing = false;
    stopHintAnimation();
    hintPair.clear();
}

void Orblixgamescene::starttimer1()
{
    if (hintShowing) {
        // The pair of a hint that is showing is forgotten with it.
        stopHint();
    }
    // The quiet time counts from now, also when a count is already running.
    unschedule(kHintTimerKey);
    scheduleOnce([this](float dt) { taketime(dt); }, kHintTimerKey,
                 endPhase == 2 ? kBonusHintDelay : kHintDelay);
}

void Orblixgamescene::taketime(float dt)
{
    (void)dt;
    schedule([this](float d) { scalecontinue(d); }, kHintPulseKey,
             endPhase == 2 ? kBonusPulseInterval : kPulseInterval);
    hintShowing = true;
}

void Orblixgamescene::scalecontinue(float dt)
{
    (void)dt;
    if (!hintShowing) return;
    if (endPhase == 1) {
        // A win waits for the hint: the bonus moves play the pair it shows.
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
        pulse->setTag(kHintPulseTag);
        ball->sprite->runAction(pulse);
    }
}

// ---- no move left ----

void Orblixgamescene::showNoMovesNotice()
{
    // A bar still up (the goal notice of a quick first turn) makes way at once.
    unschedule(Orblixgamescene::kTutorialNoticeKey);
    for (eng::Node* old :
         {static_cast<eng::Node*>(messageBar.get()), static_cast<eng::Node*>(messageLine1.get()),
          static_cast<eng::Node*>(messageLine2.get())})
        if (old) old->removeFromParent();

    const float h = static_cast<float>(screenHeight);
    messageBar = addGraphics(0, h / 2 - 50, "bit1.png");
    messageBar->setTag(kNoMovesBarTag);
    const float b = messageBar->getPositionY();
    messageLine1 = addBMLabel(static_cast<float>(screenWidth) / 2, b + 60, "No possible moves",
                              0.65f * GraphicsBase::U);
    messageLine2 = addBMLabel(static_cast<float>(screenWidth) / 2, b + 120,
                              "Bubbles waiting for auto refresh", 0.65f * GraphicsBase::U);
    scheduleOnce([this](float d) { scriptmove(d); }, Orblixgamescene::kTutorialNoticeKey, 0.8f);
}

void Orblixgamescene::scriptmove(float dt)
{
    (void)dt;
    if (!messageBar) return;
    const bool reshuffle = messageBar->getTag() == kNoMovesBarTag;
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
    if (reshuffle) AgainDrawballs();
}

// ---- the reshuffle ----

void Orblixgamescene::AgainDrawballs()
{
    // The pool: every ball on the board, rows from the top, columns from the right.
    auto holdsBall = [this](int r, int c) {
        const BackGroundimage* t = board[r][c]->tile.get();
        return !t->hole && t->occupied;
    };
    shufflePool.clear();
    for (int r = 0; r < kBoardRows; ++r)
        for (int c = kBoardCols - 1; c >= 0; --c)
            if (holdsBall(r, c)) shufflePool.push_back(board[r][c]->ball);

    // Dealt back in reading order; ice stays with its cell.
    for (int r = 0; r < kBoardRows; ++r) {
        for (int c = 0; c < kBoardCols; ++c) {
            if (!holdsBall(r, c) || shufflePool.empty()) continue;
            const size_t i = eng::randomU32() % shufflePool.size();
            board[r][c]->ball = shufflePool[i];
            shufflePool.erase(shufflePool.begin() + static_cast<long>(i));
            if (board[r][c]->ball->sprite)
                board[r][c]->ball->sprite->runAction(
                    eng::MoveTo::create(kShuffleMoveSeconds, cellCentre(r, c)));
        }
    }

    if (CheckPossiblemoves()) {
        // The cascade check clears any line the shuffle made and ends the turn.
        scheduleCascadeCheck(kShuffleSettle);
        return;
    }
    // No move in this arrangement. Where some arrangement of these balls has
    // one, shuffle again. Where none can (a board crowded with pearls, which
    // never make a hinted move), shuffling alone would go on for ever: a
    // line the shuffle made (of pearls) goes to the cascade check instead,
    // whose clearing and refill bring new balls.
    const MoveGrid grid = snapshotBoard(board);
    if (!someArrangementHasMove(grid) && hasClearableLine(grid)) {
        scheduleCascadeCheck(kShuffleSettle);
        return;
    }
    schedule([this](float d) { taketimeforrearrenge(d); }, kReshuffleRetryKey, kShuffleRetry);
}

void Orblixgamescene::taketimeforrearrenge(float dt)
{
    (void)dt;
    unschedule(kReshuffleRetryKey);
    AgainDrawballs();
}
