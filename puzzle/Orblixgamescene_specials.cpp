// The level features beyond plain matching that the settled board is
// checked for: bring-down pieces that reached the bottom row, and ice left
// at the level's end. (Oysters, pearls and the clearers are made and fired
// by the line resolution.)
#include "puzzle/Orblixgamescene.h"

#include "puzzle/LevelTarget.h"

int Orblixgamescene::checkbottomline()
{
    int taken = 0;
    const int row = kBoardRows - 1;
    for (int c = kBoardCols - 1; c >= 0; --c) {
        boardCell* cell = board[row][c].get();
        // Only a ball standing in the cell counts (an emptied cell keeps the
        // record that left it).
        if (cell->tile->hole || !cell->tile->occupied) continue;
        for (const eng::RefPtr<BallTarget>& target : targets) {
            if (cell->ball->colour != target->type) continue;
            // Collected at once, without a burst; the refill fills the cell.
            if (cell->ball->sprite) {
                eng::RefPtr<eng::Sprite> sprite = std::move(cell->ball->sprite);
                sprite->removeFromParent();
                spritePool_.push_back(std::move(sprite));
            }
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
    if (gameStatus != 1) return;
    for (const auto& row : board)
        for (const auto& cell : row)
            if (!cell->tile->iceLayers.empty()) gameStatus = 2;
}
