// Keyboard and controller play on the board: the cursor, picking a bubble
// up and swapping it. Every key acts through the touch handlers, at the
// drawn centre of the cell, so a key move obeys every rule a drag does
// (busy board, holes and ice, the options menu, the countdown's start).
#include "puzzle/Orblixgamescene.h"

#include "engine/EventDispatcher.h"
#include "engine/KeyFocus.h"
#include "engine/World.h"

#include <algorithm>

namespace {
// Above the board and its effects, below every dialog (dialogZOrder).
constexpr int kCursorOrder = 450;
} // namespace

void Orblixgamescene::setUpKeyboardPlay()
{
    setOwnsArrowKeys(true);
    boardCursor = BoardCursor::create();
    boardCursor->setShownWhen([this] { return boardCursorShown(); });
    addChild(boardCursor, kCursorOrder);
    placeBoardCursor();
}

bool Orblixgamescene::boardCursorShown() const
{
    if (!cursorActive || dialogShown || endPhase != 0) return false;
    eng::World* world = eng::World::current();
    return !world || world->events().keyFocus().focused() == nullptr;
}

bool Orblixgamescene::isKeyPicked() const
{
    // A finger, the level's end or the swap itself ends the pick.
    return keyPicked && touchOnCell && !swapStarted && selRow == cursorRow && selCol == cursorCol &&
           endPhase == 0;
}

void Orblixgamescene::placeBoardCursor()
{
    if (!boardCursor || !boardLayer) return;
    const eng::Vec2 centre =
        convertToNodeSpace(boardLayer->convertToWorldSpace(cellCentre(cursorRow, cursorCol)));
    boardCursor->setPosition(centre - eng::Vec2(50, 50));
    boardCursor->setPicked(isKeyPicked());
}

eng::Touch Orblixgamescene::keyTouchAt(int row, int col) const
{
    const eng::Vec2 p = boardLayer->convertToWorldSpace(cellCentre(row, col));
    eng::Touch touch;
    touch.setTouchInfo(-1, p, p, p);
    return touch;
}

void Orblixgamescene::onKeyPressed(eng::KeyCode key)
{
    using eng::KeyCode;
    if (dialogShown || !boardLayer) return; // the dialog's keys, not the board's
    int dRow = 0, dCol = 0;
    switch (key) {
    case KeyCode::Left:
        dCol = -1;
        break;
    case KeyCode::Right:
        dCol = 1;
        break;
    case KeyCode::Up:
        dRow = -1;
        break;
    case KeyCode::Down:
        dRow = 1;
        break;
    case KeyCode::Enter:
    case KeyCode::Space:
        break;
    default:
        return;
    }
    const bool wasShown = boardCursorShown();
    cursorActive = true;
    if (!wasShown && !isKeyPicked()) {
        // The first key only shows where the cursor is.
        keyPicked = false;
        placeBoardCursor();
        return;
    }
    keyTouch = true;
    if (dRow == 0 && dCol == 0) {
        if (isKeyPicked()) {
            // Put down where it was picked up.
            eng::Touch at = keyTouchAt(cursorRow, cursorCol);
            onTouchEnded(&at);
            keyPicked = false;
        } else {
            eng::Touch at = keyTouchAt(cursorRow, cursorCol);
            // Set again only by a touch the handler takes (a busy board ignores it).
            touchActive = false;
            onTouchBegan(&at);
            keyPicked = touchActive && selRow == cursorRow && selCol == cursorCol && touchOnCell;
        }
    } else if (isKeyPicked()) {
        const int row = cursorRow + dRow, col = cursorCol + dCol;
        if (row >= 0 && row < kBoardRows && col >= 0 && col < kBoardCols) {
            eng::Touch to = keyTouchAt(row, col);
            onTouchMoved(&to);
            onTouchEnded(&to);
            keyPicked = false;
            // The cursor follows the bubble it moved.
            if (swapStarted) cursorRow = row, cursorCol = col;
        }
    } else {
        keyPicked = false;
        cursorRow = std::clamp(cursorRow + dRow, 0, kBoardRows - 1);
        cursorCol = std::clamp(cursorCol + dCol, 0, kBoardCols - 1);
    }
    keyTouch = false;
    placeBoardCursor();
}
