// Line resolution and cascades.
//
//   invisibleballs        one clearing: resolve the line, score it, start the bursts
//   CountRowWise/ColWise  which balls of a line leave, which one stays transformed,
//                         which specials in it fire
//   Changebitmap          the pivot becomes a special
//   Removeballs           a ball leaves its cell (with one ice layer)
//   BreakCol, Breakrow1, RemoveSameColoreball   the specials' clears
//   Extraactivity, Animate                      bursts, target counting, then the refill
//   CheckbreakCon         the cascade check, bottom row first, and the end of a turn
#include "puzzle/Orblixgamescene.h"

#include "app/gameSound.h"
#include "engine/Actions.h"
#include "engine/TextFormat.h"
#include "puzzle/Gamelogic.h"
#include "puzzle/LevelTarget.h"

#include <cstdio>

namespace {
constexpr float kBurstSeconds = 0.35f;
constexpr float kCircleBackSeconds = 0.2f;
const std::string kPearlPicture = "pearl1.png";
} // namespace

void Orblixgamescene::invisibleballs(int row, int col, int count)
{
    if (hintShowing && endPhase != 2) stopHint();
    // Once the level is decided nothing is cleared, except in the bonus moves;
    // the turn waits until play resumes.
    if (gameStatus != 0 && endPhase != 2) {
        clearingHeld = true;
        return;
    }

    // A clearing holds the board until the cascade check ends its turn, also
    // when it did not start with a swap (the first board's lines, a reshuffle).
    busy = true;
    iceBonus = 0;
    matchCount = count;
    int fired = 0, base = 0, code = 0;
    if (!lineHorizontal) {
        fired = CountColWise(row, col, count);
        if (fired == 1) base = 7, code = 10;
    } else {
        fired = CountRowWise(row, col, count);
        if (fired == 1) base = 5, code = 9;
    }
    const int emptied = static_cast<int>(emptiedCells.size());
    brokenThisTurn += emptied;
    matchCount = base + emptied;

    computeScore(matchCount, board[row][col]->ball->colour, code, row, col);

    if (fired == 1) {
        gameSound::playEffect("line");
    } else if (matchCount == 2 || matchCount == 3) {
        gameSound::playEffect("break");
    } else if (matchCount == 4) {
        gameSound::playEffect("4break");
    } else if (matchCount == 5) {
        gameSound::playEffect("5break");
    }
    Extraactivity(row, col);
}

int Orblixgamescene::CountRowWise(int row, int col, int count)
{
    const int C = board[row][col]->ball->colour;
    auto colourAt = [&](int c) { return board[row][c]->ball->colour; };
    matchCount = count;

    // Right end of the line.
    int right = col;
    while (right + 1 < kBoardCols && colourAt(right + 1) == C)
        ++right;

    // Trigger scan: the first row clearer fires instead; a bomb is kept for later.
    bool bomb = false;
    for (int c = right; c >= 0 && colourAt(c) == C; --c) {
        const int kind = board[row][c]->ball->kind;
        if (kind == BallKind::RowClearer) {
            Breakrow1(row);
            return 1;
        }
        if (kind == BallKind::ColourBomb) {
            bomb = true;
            break;
        }
    }

    // Removal pass, leftwards over empty cells, up to the first other colour.
    for (int c = right; c >= 0; --c) {
        if (!board[row][c]->tile->occupied) continue;
        const ballDetails* ball = board[row][c]->ball.get();
        if (ball->colour != C) break;
        if (ball->kind == BallKind::ColumnClearer) {
            BreakCol(c);
        } else {
            resolveLineBall(row, c, row, col);
        }
    }

    if (bomb) RemoveSameColoreball(C);
    return 0;
}

int Orblixgamescene::CountColWise(int row, int col, int count)
{
    const int C = board[row][col]->ball->colour;
    auto colourAt = [&](int r) { return board[r][col]->ball->colour; };
    matchCount = count;

    // Bottom end of the line.
    int bottom = row;
    while (bottom + 1 < kBoardRows && colourAt(bottom + 1) == C)
        ++bottom;

    // Trigger scan upwards: the first column clearer fires instead.
    bool bomb = false;
    for (int r = bottom; r >= 0 && colourAt(r) == C; --r) {
        const int kind = board[r][col]->ball->kind;
        if (kind == BallKind::ColumnClearer) {
            BreakCol(col);
            return 1;
        }
        if (kind == BallKind::ColourBomb) {
            bomb = true;
            break;
        }
    }

    // Removal pass upwards; it stops at a hole.
    for (int r = bottom; r >= 0; --r) {
        const BackGroundimage* tile = board[r][col]->tile.get();
        if (tile->hole) break;
        if (!tile->occupied) continue;
        const ballDetails* ball = board[r][col]->ball.get();
        if (ball->colour != C) break;
        if (ball->kind == BallKind::RowClearer) {
            Breakrow1(r);
        } else {
            resolveLineBall(r, col, row, col);
        }
    }

    if (bomb) RemoveSameColoreball(C);
    return 0;
}

// The pivot rule: the pivot of a line may stay behind transformed; every
// other ball of the line leaves.
void Orblixgamescene::resolveLineBall(int row, int col, int pivotRow, int pivotCol)
{
    const ballDetails* ball = board[row][col]->ball.get();
    const int n = matchCount;
    bool transform = false;
    if (row == pivotRow && col == pivotCol) {
        if (ball->kind == BallKind::Plain) {
            transform = n >= 4 || (n == 3 && isPearlLevel());
        } else if (ball->kind == BallKind::Oyster) {
            transform = n >= 3 && isPearlLevel();
        }
    }
    if (transform) {
        Changebitmap(row, col);
    } else {
        Removeballs(row, col);
    }
}

void Orblixgamescene::Changebitmap(int row, int col)
{
    ballDetails* b = board[row][col]->ball.get();
    const int n = matchCount;
    if (b->kind == BallKind::Plain && n == 4) {
        b->kind = lineHorizontal ? BallKind::RowClearer : BallKind::ColumnClearer;
    } else if (b->kind == BallKind::Plain && n >= 5) {
        b->kind = BallKind::ColourBomb;
    } else if (b->kind == BallKind::Plain && n == 3) {
        b->kind = BallKind::Oyster;
        b->colour = BallColour::OysterBase + b->colour;
    } else if (b->kind == BallKind::Oyster && n >= 3) {
        turnOysterToPearl(b);
        return;
    } else {
        return;
    }
    if (b->sprite) b->sprite->setTexture(pictureFor(b->colour, b->kind));
}

void Orblixgamescene::turnOysterToPearl(ballDetails* ball)
{
    ball->kind = BallKind::Pearl;
    ball->colour = BallColour::Pearl;
    if (ball->sprite) ball->sprite->setTexture(kPearlPicture);
}

void Orblixgamescene::Removeballs(int row, int col)
{
    BackGroundimage* tile = board[row][col]->tile.get();
    if (!tile->iceLayers.empty()) {
        tile->iceLayers.back()->removeFromParent();
        tile->iceLayers.pop_back();
        iceBonus += 1000;
        --iceTotal;
    }
    board[row][col]->ball->removed = true;
    tile->occupied = false;
    removedBalls.push_back(board[row][col]->ball);
    emptiedCells.push_back(board[row][col]->tile);
}

void Orblixgamescene::BreakCol(int col)
{
    showBreakingSpark(2, board[0][col]->tile.get(), 0, 0, "ele1.png");
    for (int r = 0; r < kBoardRows; ++r) {
        const BackGroundimage* tile = board[r][col]->tile.get();
        if (!tile->occupied || tile->hole) continue;
        ballDetails* ball = board[r][col]->ball.get();
        if (ball->kind == BallKind::Piece) continue; // pieces survive clears
        if (ball->kind == BallKind::Oyster && isPearlLevel()) {
            turnOysterToPearl(ball);
            continue;
        }
        const bool rowClearer = ball->kind == BallKind::RowClearer;
        Removeballs(r, col);
        if (rowClearer) Breakrow1(r);
    }
}

void Orblixgamescene::Breakrow1(int row)
{
    showBreakingSpark(1, board[row][0]->tile.get(), row, 0, "ele11.png");
    for (int c = kBoardCols - 1; c >= 0; --c) {
        const BackGroundimage* tile = board[row][c]->tile.get();
        if (!tile->occupied || tile->hole) continue;
        ballDetails* ball = board[row][c]->ball.get();
        if (ball->kind == BallKind::Piece) continue;
        if (ball->kind == BallKind::Oyster && isPearlLevel()) {
            turnOysterToPearl(ball);
            continue;
        }
        const bool columnClearer = ball->kind == BallKind::ColumnClearer;
        Removeballs(row, c);
        if (columnClearer) BreakCol(c);
    }
}

void Orblixgamescene::RemoveSameColoreball(int colour)
{
    gameSound::playEffect("special");
    for (int r = kBoardRows - 1; r >= 0; --r) {
        for (int c = kBoardCols - 1; c >= 0; --c) {
            const BackGroundimage* tile = board[r][c]->tile.get();
            if (tile->occupied && !tile->hole && board[r][c]->ball->colour == colour)
                Removeballs(r, c);
        }
    }
}

void Orblixgamescene::countTowardsTargets(int colour)
{
    for (const eng::RefPtr<BallTarget>& target : targets) {
        if (target->type != colour) continue;
        ++target->collected;
        showTargetProgress(target.get());
        return;
    }
}

void Orblixgamescene::showTargetProgress(BallTarget* target)
{
    if (target->label)
        target->label->setString(eng::textFormat("%d/%d", target->collected, target->needed));
    if (target->checkMark || target->collected < target->needed) return;
    eng::RefPtr<eng::Sprite> check = eng::Sprite::create("check.png");
    if (!check) check = eng::Sprite::create();
    check->setScale(0.8f);
    if (target->icon) check->setPosition(target->icon->getPosition() - eng::Vec2(35, 32));
    if (targetBar) targetBar->addChild(check);
    target->checkMark = check;
}

void Orblixgamescene::Extraactivity(int row, int col)
{
    (void)row, (void)col;
    if (tutorialStep != -1 && handSprite && handSprite->isVisible()) handSprite->setVisible(false);

    DrawBreakingStar();
    burstCount = 0;

    int bursts = 0;
    for (size_t i = emptiedCells.size(); i-- > 0;) {
        BackGroundimage* tile = emptiedCells[i].get();
        ballDetails* ball = removedBalls[i].get();
        if (tile->hole || ball->colour == BallColour::None) continue;
        ++bursts;
        if (ball->sprite) {
            ball->sprite->runAction(eng::Sequence::create(
                {eng::ScaleTo::create(kBurstSeconds, 0.5f),
                 eng::CallFuncN::create([this](eng::Node* n) { Animate(n); })}));
        } else {
            Animate(nullptr);
        }
        sendStarsToTile(static_cast<int>(i), tile);
        if (tile->circleSprite) {
            tile->circleSprite->setVisible(true);
            tile->circleSprite->runAction(eng::ScaleTo::create(kBurstSeconds, 2.0f));
        }
        countTowardsTargets(ball->colour);
    }

    // A clearing that took nothing off the board (a line across a hole whose
    // pivot was transformed) still hands over to the cascade check, so that
    // every turn settles.
    if (bursts == 0) {
        if (removedBalls.empty()) {
            scheduleCascadeCheck(0.25f);
        } else {
            finishBurst();
        }
    }
}

void Orblixgamescene::Animate(eng::Node* node)
{
    (void)node;
    ++burstCount;
    if (burstCount == static_cast<int>(removedBalls.size())) finishBurst();
}

void Orblixgamescene::finishBurst()
{
    while (!removedBalls.empty()) {
        ballDetails* ball = removedBalls.back().get();
        if (ball->sprite) {
            eng::RefPtr<eng::Sprite> sprite = std::move(ball->sprite);
            sprite->removeFromParent();
            spritePool_.push_back(std::move(sprite));
        }
        BackGroundimage* tile = emptiedCells.back().get();
        if (tile->circleSprite) {
            tile->circleSprite->setVisible(false);
            tile->circleSprite->runAction(eng::ScaleTo::create(kCircleBackSeconds, 1.0f));
        }
        removedBalls.pop_back();
        emptiedCells.pop_back();
    }
    Setballs();
}

void Orblixgamescene::CheckbreakCon(float dt)
{
    (void)dt;
    // A check due while a swap, a burst or a refill is under way (the one
    // the level start schedules, met by a quick first move) waits: the
    // board holds balls that have left, and their line would count twice.
    if (swapInFlight || !removedBalls.empty() || pendingFalls > 0) return;
    unschedule(kCascadeCheckKey);
    clearingHeld = false;

    auto blocked = [&](int r, int c) {
        return board[r][c]->tile->hole || board[r][c]->ball->kind == BallKind::Piece;
    };
    auto colourAt = [&](int r, int c) { return board[r][c]->ball->colour; };

    // The next line, bottom row first: horizontal runs, then vertical ones.
    for (int row = kBoardRows - 1; row >= 0; --row) {
        for (int s = 0; s <= kBoardCols - 3; ++s) {
            if (blocked(row, s)) continue;
            int len = 1;
            while (s + len < kBoardCols && !board[row][s + len]->tile->hole &&
                   colourAt(row, s + len) == colourAt(row, s))
                ++len;
            if (len >= 3) {
                lineHorizontal = true;
                invisibleballs(row, s, len);
                return;
            }
        }
        for (int c = 0; c < kBoardCols; ++c) {
            if (blocked(row, c)) continue;
            int len = 1;
            while (row - len >= 0 && !board[row - len][c]->tile->hole &&
                   colourAt(row - len, c) == colourAt(row, c))
                ++len;
            if (len >= 3) {
                lineHorizontal = false;
                invisibleballs(row, c, len);
                return;
            }
        }
    }

    // No line left.
    if (isBringDownLevel() && checkbottomline() == 1) {
        scheduleOnce([this](float) { Setballs(); }, kBottomRefillKey, 0.06f);
        return;
    }
    if (CheckPossiblemoves()) {
        // No praise (and no draw for it) during the bonus moves.
        if (levelScore > 0 && endPhase != 2) showCheerUpMessage(brokenThisTurn);
        if (gameStatus == 0 || endPhase == 2)
            scheduleOnce([this](float d) { showResultCallback(d); }, kLevelEndKey, 0.3f);
        starttimer1();
        if (tutorialStep != -1 && handSprite) {
            ++tutorialStep;
            if (!handSprite->isVisible() && tutorialStep < 7)
                scheduleOnce([this](float d) { showhandsprite(d); }, kTutorialHandKey, 0.9f);
        }
        turnInProgress = falling = busy = false;
        return;
    }
    if (endPhase == 2) {
        AgainDrawballs();
    } else {
        showNoMovesNotice();
    }
}
