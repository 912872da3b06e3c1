// The two boosters, dragged from their icons and let go over the board: the
// drop bursts a 3 x 3 block of bubbles, the shovel digs the ice out of one
// cell. Both are bought in packs from the add buttons beside their icons.
#include "puzzle/Orblixgamescene.h"

#include "app/gameData.h"
#include "puzzle/Boosters.h"
#include "ui/ExitLayer.h"

#include <cmath>
#include <cstdio>

namespace {
// Booster kinds of updateDropInventory.
constexpr int kDrops = 1, kShovels = 2;

std::string countText(int count)
{
    char text[32];
    std::snprintf(text, sizeof text, "X %d", count);
    return text;
}

// The cell under a screen point, as touches find it (truncated to whole units).
bool cellUnder(const Orblixgamescene& s, float x, float y, int& row, int& col)
{
    return s.cellAt(static_cast<int>(std::trunc(x)), static_cast<int>(std::trunc(y)), row, col);
}

// A dragged booster that is not spent goes back to its icon and away.
void putBack(eng::RefPtr<eng::Sprite>& dragged, float x, float y)
{
    if (!dragged) return;
    dragged->setPosition(x, y);
    dragged->removeFromParent();
    dragged = nullptr;
}

void takeAway(eng::RefPtr<eng::Sprite>& dragged)
{
    if (dragged) dragged->removeFromParent();
    dragged = nullptr;
}

// The purchase dialog of one booster kind over the puzzle screen.
void openPurchaseDialog(Orblixgamescene& screen, int kind)
{
    eng::RefPtr<ExitLayer> dialog = ExitLayer::create();
    if (!dialog) return;
    if (kind == kDrops) {
        dialog->showDropBuyScreen();
    } else {
        dialog->showShowellBuyScreen();
    }
    screen.showDialogAtCenter(dialog);
}
} // namespace

void Orblixgamescene::performShavelelOperation(float x, float y)
{
    busy = true;
    int row = -1, col = -1;
    BackGroundimage* tile =
        cellUnder(*this, x, y, row, col) ? board[row][col]->tile.get() : nullptr;
    if (tile && !tile->iceLayers.empty()) {
        // Every layer goes; the bubble stays and nothing scores.
        iceTotal -= static_cast<int>(tile->iceLayers.size());
        for (const eng::RefPtr<eng::Sprite>& layer : tile->iceLayers)
            layer->removeFromParent();
        tile->iceLayers.clear();
        --shovelCount;
        if (shovelLabel) shovelLabel->setString(countText(shovelCount));
        takeAway(draggedShovel);
        if (shovelCount == 0 && shovelAddButton) shovelAddButton->setVisible(true);
    } else {
        putBack(draggedShovel, dragOriginX, dragOriginY);
    }
    busy = false;
}

void Orblixgamescene::performSpecialBallOperation(float x, float y)
{
    dstRow = dstCol = -1;
    busy = true;
    if (!cellUnder(*this, x, y, dstRow, dstCol)) {
        dstRow = dstCol = -1;
        putBack(draggedDrop, dragOriginX, dragOriginY);
        busy = false;
        return;
    }

    // The drop's turn holds the board as a move's does: its bursts, refill
    // and cascades run to the end, and the cascade check releases the board.
    turnInProgress = true;

    // The 3 x 3 block, row above first, each row from the right; holes and
    // iced cells keep their bubbles.
    removedBalls.clear();
    emptiedCells.clear();
    for (int r = dstRow - 1; r <= dstRow + 1; ++r) {
        if (r < 0 || r >= kBoardRows) continue;
        for (int c = dstCol + 1; c >= dstCol - 1; --c) {
            if (c < 0 || c >= kBoardCols) continue;
            const BackGroundimage* tile = board[r][c]->tile.get();
            if (tile->hole || !tile->iceLayers.empty() || !tile->occupied) continue;
            Removeballs(r, c);
        }
    }

    takeAway(draggedDrop);
    --dropCount;
    if (dropLabel) dropLabel->setString(countText(dropCount));
    if (dropCount == 0 && dropAddButton) dropAddButton->setVisible(true);

    // Bursts, targets, refill and cascades as after a move; the block itself
    // scores nothing and no move is used.
    Extraactivity(dstRow, dstCol);
}

void Orblixgamescene::showelBuyCallback(eng::Ref* sender)
{
    (void)sender;
    if (gameData::getData()->coins < kBoosterPackPrice) {
        showMessageBubble(static_cast<float>(screenWidth) / 2, static_cast<float>(screenHeight) / 2,
                          "Coins are not sufficient", 1.4f * GraphicsBase::U, 100);
        return;
    }
    openPurchaseDialog(*this, kShovels);
}

void Orblixgamescene::dropBuyCallback(eng::Ref* sender)
{
    (void)sender;
    if (gameData::getData()->coins < kBoosterPackPrice) {
        showMessageBubble(static_cast<float>(screenWidth) / 2, static_cast<float>(screenHeight) / 2,
                          "Coins are not sufficient", 1.4f * GraphicsBase::U, 100);
        return;
    }
    openPurchaseDialog(*this, kDrops);
}

void Orblixgamescene::updateDropInventory(int kind)
{
    const bool drops = kind == kDrops;
    eng::ImageButton* add = drops ? dropAddButton.get() : shovelAddButton.get();
    if (!add) return;
    gameData* data = gameData::getData();
    // Coins never go below zero: a purchase the balance cannot pay buys nothing.
    if (data->coins < kBoosterPackPrice) return;
    add->setVisible(false);
    int& count = drops ? dropCount : shovelCount;
    count += kBoosterPackSize;
    data->coins -= kBoosterPackPrice;
    data->save();
    eng::Label* label = drops ? dropLabel.get() : shovelLabel.get();
    if (label) label->setString(countText(count));
}
