// Touch input and swaps: selecting a ball, dragging it onto a neighbour,
// the line counts that decide whether the swap stands, and the slide back.
#include "puzzle/Orblixgamescene.h"

#include "app/gameSound.h"
#include "engine/Actions.h"

#include <cmath>

namespace {
// Turns one touch into either a booster drag or a single swap of two neighbouring balls.
// onTouchBegan stores the selected cell S, onTouchMoved finds the neighbour D under the finger,
// and SwapBalls slides the two sprites. The board keeps both balls in their old cells until
// swapdone runs at the end of the slide, so swapLineCount works out the lines as if they had
// changed places. A swap with a line exchanges the balls and goes on to invisibleballs; any other
// slides back. The busy flag keeps touches out meanwhile.
constexpr float kSwapSeconds = 0.13f;
constexpr float kSlideBackSeconds = 0.16f;
constexpr int kHorizontal = 1, kVertical = 3;

bool inRect(const BackGroundimage* tile, int x, int y)
{
    // Both edges belong to the cell: with hitX 200, x from 200 to 300 is inside.
    return tile->hitX <= x && x <= tile->hitX + 100 && tile->hitY <= y && y <= tile->hitY + 100;
}

// Touch locations are used as whole numbers, truncated.
void touchPoint(const eng::Touch* touch, int& x, int& y)
{
    x = static_cast<int>(std::trunc(touch->getLocation().x));
    y = static_cast<int>(std::trunc(touch->getLocation().y));
}

bool insideBox(const eng::Node* icon, float halfW, float halfH, int x, int y)
{
    // The half sizes reach out from the icon's position to both sides, so a halfW of 50 accepts a
    // span of 100.
    const eng::Vec2 p = icon->getPosition();
    return std::fabs(static_cast<float>(x) - p.x) <= halfW &&
           std::fabs(static_cast<float>(y) - p.y) <= halfH;
}
} // namespace

// Where two cells both accept a point, the lower row, then the lower column wins. On false, row
// and col keep the caller's values.
bool Orblixgamescene::cellAt(int x, int y, int& row, int& col) const
{
    for (int r = 0; r < kBoardRows; ++r) {
        for (int c = 0; c < kBoardCols; ++c) {
            if (inRect(board[r][c]->tile.get(), x, y)) {
                row = r;
                col = c;
                return true;
            }
        }
    }
    return false;
}

bool Orblixgamescene::onTouchBegan(eng::Touch* touch)
{
    if (!keyTouch) cursorActive = false; // a finger or the mouse: the board cursor hides
    if (endPhase != 0 || isGameOver() || busy || optionsAnimating || turnInProgress) return true;

    stopHint();

    touchActive = true;
    quietScore = draggingDrop = draggingShovel = swapStarted = touchOnCell = false;
    brokenThisTurn = 0;
    selRow = selCol = -1;

    if (optionsOpen) {
        ShowoptionButtton3();
        optionsOpen = false;
        return true;
    }

    int x = 0, y = 0;
    touchPoint(touch, x, y);

    // Picking up a booster from its icon.
    if (dropIcon && dropCount >= 1) {
        const eng::Size s = dropIcon->getContentSize();
        if (insideBox(dropIcon.get(), 0.9f * s.width, 0.9f * s.height, x, y)) {
            dragOriginX = dropIcon->getPositionX();
            dragOriginY = dropIcon->getPositionY();
            draggedDrop = addGraphics(0, 0, "ball6.png");
            draggedDrop->setScale(1.8f);
            draggedDrop->setPosition(dragOriginX, dragOriginY);
            draggingDrop = touchOnCell = true;
            return true;
        }
    }
    if (shovelIcon && shovelCount > 0) {
        const eng::Size s = shovelIcon->getContentSize();
        if (insideBox(shovelIcon.get(), s.width / 2, s.height / 2, x, y)) {
            dragOriginX = shovelIcon->getPositionX();
            dragOriginY = shovelIcon->getPositionY();
            draggedShovel = addGraphics(0, 0, "shawel.png");
            draggedShovel->setPosition(dragOriginX, dragOriginY);
            draggingShovel = touchOnCell = true;
            return true;
        }
    }

    // Selecting a cell; holes and iced cells refuse.
    int row = 0, col = 0;
    if (cellAt(x, y, row, col)) {
        const BackGroundimage* tile = board[row][col]->tile.get();
        if (tile->hole || !tile->iceLayers.empty()) return true;
        selRow = row;
        selCol = col;
        touchOnCell = true;
    }

    // A timed level's seconds start with its first touch.
    if (!timerRunning && isSecondLimited()) startCountdown();
    return true;
}

void Orblixgamescene::onTouchMoved(eng::Touch* touch)
{
    if (endPhase != 0 || !touchOnCell || swapStarted || isGameOver() || busy) return;

    if (draggingDrop || draggingShovel) {
        eng::Sprite* dragged = draggingDrop ? draggedDrop.get() : draggedShovel.get();
        if (dragged) dragged->setPosition(touch->getLocation());
        return;
    }
    if (selRow < 0) return;

    int x = 0, y = 0;
    touchPoint(touch, x, y);
    // Right, left, above, below: a diagonal drag that reaches a side
    // neighbour swaps sideways.
    int row = -1, col = -1, direction = 0;
    // The bounds test must come before the board access in each branch, because S may lie on the
    // edge of the board.
    if (selCol < kBoardCols - 1 && inRect(board[selRow][selCol + 1]->tile.get(), x, y)) {
        row = selRow, col = selCol + 1, direction = kHorizontal;
    } else if (selCol > 0 && inRect(board[selRow][selCol - 1]->tile.get(), x, y)) {
        row = selRow, col = selCol - 1, direction = kHorizontal;
    } else if (selRow > 0 && inRect(board[selRow - 1][selCol]->tile.get(), x, y)) {
        row = selRow - 1, col = selCol, direction = kVertical;
    } else if (selRow < kBoardRows - 1 && inRect(board[selRow + 1][selCol]->tile.get(), x, y)) {
        row = selRow + 1, col = selCol, direction = kVertical;
    }
    if (direction == 0) return;

    dstRow = row;
    dstCol = col;
    swapStarted = true;
    SwapBalls(selRow, selCol, dstRow, dstCol, direction);
}

void Orblixgamescene::onTouchEnded(eng::Touch* touch)
{
    if (endPhase != 0 || isGameOver() || busy || !touchOnCell) {
        // A booster still held when the level ended goes back unspent
        // instead of staying on the screen.
        for (eng::RefPtr<eng::Sprite>* dragged : {&draggedDrop, &draggedShovel}) {
            if (*dragged) (*dragged)->removeFromParent();
            *dragged = nullptr;
        }
        return;
    }
    touchActive = false;
    const eng::Vec2 p = touch->getLocation();
    if (draggingShovel) {
        performShavelelOperation(p.x, p.y);
    } else if (draggingDrop) {
        performSpecialBallOperation(p.x, p.y);
    }
}

// Moves the sprites only. The callback hangs on the second sprite alone, which is enough because
// both slides take kSwapSeconds.
void Orblixgamescene::SwapBalls(int row1, int col1, int row2, int col2, int direction)
{
    if (gameStatus != 0 && endPhase != 2) return;
    busy = true;
    movedSincePiece = true;

    BackGroundimage* a = board[row1][col1]->tile.get();
    BackGroundimage* b = board[row2][col2]->tile.get();
    auto refuses = [](const BackGroundimage* t) {
        return !t->occupied || t->hole || !t->iceLayers.empty();
    };
    // An empty cell, a hole or ice on either side refuses the swap. busy has to be released here,
    // since no callback will follow to do it.
    if (refuses(a) || refuses(b)) {
        busy = false;
        return;
    }

    // swapdone receives no cells and reads S, D and the direction from these fields.
    selRow = row1, selCol = col1, dstRow = row2, dstCol = col2;
    swapDirection = direction;
    // While this is set, CheckbreakCon puts off its check, so a cascade cannot start under a
    // sliding pair.
    swapInFlight = true;
    board[row1][col1]->ball->sprite->runAction(
        eng::MoveTo::create(kSwapSeconds, cellCentre(row2, col2)));
    board[row2][col2]->ball->sprite->runAction(
        eng::Sequence::create({eng::MoveTo::create(kSwapSeconds, cellCentre(row1, col1)),
                               eng::CallFuncN::create([this](eng::Node* n) { swapdone(n); })}));
}

// Returns the length of the line that S's ball would make at D, without changing the board or the
// selection, so the hint search can use it too. The result may be below 3.
int Orblixgamescene::swapLineCount(int sRow, int sCol, int dRow, int dCol, bool& horizontal) const
{
    // The ball of S (colour x) will stand at D; the ball of D (colour other) at S.
    const int x = board[sRow][sCol]->ball->colour;
    const int other = board[dRow][dCol]->ball->colour;
    horizontal = false;
    // Exchanging equal colours changes nothing, so an existing line must not make the swap count.
    if (x == other) return 1;

    // S counts with the colour of the ball moving into it, so that only lines
    // the swap really makes are counted; holes are stepped over.
    auto matches = [&](int r, int c) {
        // Example: S in column 2 and D in column 3 of a row, with colour x in columns 4 and 5. The
        // walk right finds 2, the walk left stops at S, which now counts as the other colour, and
        // the result is 3. With its old colour S would make it 4.
        const int colour = (r == sRow && c == sCol) ? other : board[r][c]->ball->colour;
        return colour == x;
    };
    auto walk = [&](int dr, int dc) {
        int n = 0;
        for (int r = dRow + dr, c = dCol + dc; r >= 0 && r < kBoardRows && c >= 0 && c < kBoardCols;
             r += dr, c += dc) {
            if (board[r][c]->tile->hole) continue;
            if (!matches(r, c)) break;
            ++n;
        }
        return n;
    };

    int count = 1 + walk(0, 1) + walk(0, -1);
    // A horizontal line wins over a vertical one; the vertical length is returned only when the
    // row gives fewer than 3.
    if (count >= 3) {
        horizontal = true;
        return count;
    }
    return 1 + walk(-1, 0) + walk(1, 0);
}

int Orblixgamescene::CountSameColoreBall()
{
    matchCount = swapLineCount(selRow, selCol, dstRow, dstCol, lineHorizontal);
    return matchCount;
}

// The same count with the roles exchanged: D's ball arriving at S. It overwrites matchCount and
// lineHorizontal, so swapdone calls it only after the first count has failed.
int Orblixgamescene::CountSameColoreball1()
{
    matchCount = swapLineCount(dstRow, dstCol, selRow, selCol, lineHorizontal);
    return matchCount;
}

void Orblixgamescene::swapdone(eng::Node* node)
{
    (void)node;
    swapInFlight = false;
    // The line of S's ball at D first; otherwise D's ball at S.
    matchCount = 1;
    bool lineAtD = CountSameColoreBall() >= 3;
    if (!lineAtD) {
        matchCount = 1;
        CountSameColoreball1();
    }

    // A bring-down piece never completes a line itself.
    if (isBringDownLevel()) {
        // The balls have not been exchanged yet, so the ball that completes a line at D is still
        // found at S, and the other way round.
        const ballDetails* completing =
            lineAtD ? board[selRow][selCol]->ball.get() : board[dstRow][dstCol]->ball.get();
        if (completing->kind == BallKind::Piece) matchCount = 0;
    }

    // The board was never changed, so a rejected swap only has to send each sprite back to its own
    // cell.
    if (matchCount < 3) {
        gameSound::playEffect("wrongmove");
        board[selRow][selCol]->ball->sprite->runAction(
            eng::MoveTo::create(kSlideBackSeconds, cellCentre(selRow, selCol)));
        board[dstRow][dstCol]->ball->sprite->runAction(
            eng::MoveTo::create(kSlideBackSeconds, cellCentre(dstRow, dstCol)));
        busy = false;
        // A rejected swap during the bonus moves must not end them.
        if (endPhase == 2) {
            schedule([this](float dt) { autoBreakCallback(dt); }, kBonusMoveKey, 0.08f);
        }
        return;
    }

    // Only the balls change cells; tiles with their ice stay. This must precede invisibleballs,
    // which takes the line's colour from the ball now standing at the pivot.
    if (swapDirection == kHorizontal) {
        Moveballright();
    } else {
        Moveballupdown();
    }
    turnInProgress = true;
    updateScore(1);
    // One line is resolved here. If the other ball made a line as well, that is left to the
    // cascade check.
    if (lineAtD) {
        invisibleballs(dstRow, dstCol, matchCount);
    } else {
        invisibleballs(selRow, selCol, matchCount);
    }
}

void Orblixgamescene::Moveballright()
{
    std::swap(board[selRow][selCol]->ball, board[dstRow][dstCol]->ball);
}

void Orblixgamescene::Moveballupdown()
{
    std::swap(board[selRow][selCol]->ball, board[dstRow][dstCol]->ball);
}
