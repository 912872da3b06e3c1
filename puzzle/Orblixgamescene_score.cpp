// Score, limits and the level end: the points of a clearing, the moves and
// seconds left, the countdown, the decision when the limit is used up, the
// stored best ratio and the unlock, the four bonus moves and the result.
#include "puzzle/Orblixgamescene.h"

#include "app/gameData.h"
#include "engine/Actions.h"
#include "engine/KeyValueStore.h"
#include "engine/TextFormat.h"
#include "puzzle/Gamelogic.h"
#include "puzzle/LevelTarget.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {
constexpr float kU = GraphicsBase::U;
constexpr float kBonusMoveInterval = 0.08f;

} // namespace

void Orblixgamescene::computeScore(int count, int colour, int code, int row, int col)
{
    (void)colour, (void)code;
    const int n = count > 5 ? static_cast<int>(count * 0.8) : count;
    // The level factor and the points are worked out in single precision.
    float f = static_cast<float>(levelIndex) / 1.25f;
    if (f < 2) {
        f = 1.5f;
    } else if (f > 9) {
        f = static_cast<float>(levelIndex);
    }
    const int h = std::max(1, n / 2);
    const float exact = static_cast<float>(n * n * h) * f + static_cast<float>(iceBonus);
    const int points = static_cast<int>(exact);

    levelScore += points;
    updateScore(2);

    if (!quietScore) {
        const BackGroundimage* tile = board[row][col]->tile.get();
        showMessageBubbleBM(static_cast<float>(tile->hitX),
                            static_cast<float>(screenHeight - tile->hitY - 100),
                            eng::textFormat("+%d", points), 0.9f * kU, 100);
    }
}

void Orblixgamescene::updateScore(int what)
{
    gameData* data = gameData::getData();
    if (what == 1) {
        if (!Gamelogic::isMoveLimited(gameType)) return;
        if (data->movesLeft > 0) --data->movesLeft;
        if (limitLabel) limitLabel->setString(eng::textFormat("%d", data->movesLeft));
        return;
    }
    if (what == 3) {
        if (limitLabel) limitLabel->setString(eng::textFormat("%d", data->timeLeft));
        return;
    }
    if (targetLabel) targetLabel->setString(eng::textFormat("%d", targetScore));
    if (scoreLabel) scoreLabel->setString(eng::textFormat("%d", levelScore));
    if (progressBar) {
        // Full at 2.5 times the target.
        double p = levelScore * 100.0 / (targetScore * 2.5);
        if (p > 100) p = 100;
        progressBar->runAction(eng::ProgressTo::create(0.3f, static_cast<float>(p)));
    }
}

void Orblixgamescene::updateTimeCallback(float dt)
{
    (void)dt;
    if (gameStatus != 0) return;
    gameData* data = gameData::getData();
    if (data->timeLeft > 0) {
        --data->timeLeft;
        updateScore(3);
    }
    if (data->timeLeft <= 0) {
        unschedule(kCountdownKey);
        scheduleOnce([this](float d) { showResultCallback(d); }, kLevelEndKey, 0.3f);
    }
}

bool Orblixgamescene::isGameOver() const
{
    const gameData* data = gameData::getData();
    return Gamelogic::isMoveLimited(gameType) ? data->movesLeft <= 0 : data->timeLeft <= 0;
}

void Orblixgamescene::showResultCallback(float dt)
{
    (void)dt;
    // During the bonus moves: the next one.
    if (endPhase == 2) {
        schedule([this](float d) { autoBreakCallback(d); }, kBonusMoveKey, kBonusMoveInterval);
        if (bonusMoveCount == 4 && winBonus >= 1)
            showMessageBubbleBMLong(static_cast<float>(screenWidth) / 2,
                                    static_cast<float>(screenHeight) / 2,
                                    eng::textFormat("Bonus Points: %d", winBonus), kU, 100);
        return;
    }

    winBonus = 0;
    gameData* data = gameData::getData();
    const int limit = Gamelogic::isMoveLimited(gameType) ? data->movesLeft : data->timeLeft;
    if (limit > 0) return;
    // A check left over from the turn before sees the moves a new turn just
    // used up: the level is decided when that turn settles, with all its
    // points. (Seconds that run out mid-turn decide at once.)
    if (Gamelogic::isMoveLimited(gameType) && turnInProgress) return;

    gameStatus = levelScore < targetScore ? 2 : 1;
    if (gameStatus == 1 && !Gamelogic::isScoreOnly(gameType)) {
        for (const eng::RefPtr<BallTarget>& t : targets)
            if (t->collected < t->needed) gameStatus = 2;
    }
    checkferozensttus();

    if (gameStatus == 1) {
        winBonus = calculateWinBonus();
        levelScore += winBonus;
        updateScore(2);
        showMessageBubbleBMLong(static_cast<float>(screenWidth) / 2,
                                static_cast<float>(screenHeight) / 2, "Bubble Collapsed!",
                                1.15f * kU, 100);

        // The best ratio of the level, kept when the new one is not higher.
        // The ratio, the total score and the unlocked level go to disk in
        // one transaction: a crash leaves all of the win or none of it.
        const float ratio = static_cast<float>(levelScore) / static_cast<float>(targetScore);
        const std::string key = eng::textFormat("level%d", data->currentLevel);
        eng::KeyValueStore* store = eng::KeyValueStore::getInstance();
        eng::KeyValueStore::Batch win(*store);
        const float best = gameData::levelRatio(data->currentLevel);
        if (ratio > best) {
            store->setFloatForKey(key, ratio);
            data->totalScore += levelScore - static_cast<double>(best) * targetScore;
        }
        // The last level unlocks nothing: there is no level after it.
        if (data->currentLevel == data->level && data->level < Gamelogic::kLevelCount - 1)
            ++data->level;
        data->save();
    }

    if (gameStatus == 1 || gameStatus == 2) {
        hintShowing = false;
        if (gameStatus == 1) {
            endPhase = 1;
            schedule([this](float d) { autoBreakCallback(d); }, kBonusMoveKey, kBonusMoveInterval);
        } else {
            fillResultValues(false, resultValues.data());
            openResultDialog(2, resultValues.data(), isSecondLimited() ? 2 : 1);
            stopHintAnimation();
        }
    }
}

void Orblixgamescene::fillResultValues(bool won, int values[5]) const
{
    values[0] = levelScore;
    if (won) {
        values[1] = winBonus;
        values[2] = values[3] = values[4] = 0;
        return;
    }
    for (int i = 0; i < 3; ++i)
        values[1 + i] =
            i < static_cast<int>(targets.size()) ? targets[static_cast<size_t>(i)]->collected : 0;
    int iced = 0;
    for (const auto& row : board)
        for (const auto& cell : row)
            if (!cell->tile->iceLayers.empty()) ++iced;
    values[4] = iced;
}

int Orblixgamescene::calculateWinBonus() const
{
    static constexpr int kColourWorth[BallColour::PlainCount] = {3, 6, 10, 15, 12};
    int sum = 0;
    for (const auto& row : board) {
        for (const auto& cell : row) {
            if (cell->tile->hole || !cell->tile->occupied) continue;
            const ballDetails* ball = cell->ball.get();
            if (BallColour::isPlain(ball->colour)) sum += kColourWorth[ball->colour];
            if (ball->kind == BallKind::ColumnClearer) sum += 50;
            if (ball->kind == BallKind::RowClearer) sum += 65;
            if (ball->kind == BallKind::ColourBomb) sum += 100;
        }
    }
    return static_cast<int>(sum * (levelIndex + 1) * 1.5);
}

void Orblixgamescene::autoBreakCallback(float dt)
{
    (void)dt;
    unschedule(kBonusMoveKey);

    // A win decided while a turn still runs (the seconds ran out in a
    // cascade): the bonus moves begin, so that its clearings go on, and the
    // turn's end calls the next bonus move.
    if (busy) {
        endPhase = 2;
        if (clearingHeld) scheduleCascadeCheck(0.25f);
        return;
    }

    ++bonusMoveCount;
    if (bonusMoveCount < 5) {
        endPhase = 2;
        hintShowing = falling = false;
        swapStarted = true;
        stopHintAnimation();
        // A touch may have emptied the hint pair since the last settled turn.
        if (hintPair.size() != 2) CheckPossiblemoves();
        if (hintPair.size() == 2) {
            const ballDetails* from = hintPair[0].get();
            const ballDetails* to = hintPair[1].get();
            selRow = from->hintRow, selCol = from->hintCol;
            dstRow = to->hintRow, dstCol = to->hintCol;
            hintPair.clear();
            SwapBalls(selRow, selCol, dstRow, dstCol, selRow == dstRow ? 1 : 3);
            if (busy) return; // the move runs; the end of its turn calls the next one
        }
    }
    // Four bonus moves played, or no move left to play: the result.
    endPhase = 3;
    schedule([this](float d) { showResultCallback1(d); }, kResultDialogKey, kBonusMoveInterval);
}

void Orblixgamescene::showResultCallback1(float dt)
{
    (void)dt;
    unschedule(kResultDialogKey);
    fillResultValues(true, resultValues.data());
    openResultDialog(1, resultValues.data(), 1);
}

void Orblixgamescene::resumeAfterInApp()
{
    gameStatus = 0;
    falling = optionsAnimating = turnInProgress = swapStarted = draggingShovel = false;
    gameType = Gamelogic::record(levelIndex)[0];
    if (isSecondLimited()) startCountdown();
    scheduleCascadeCheck(0.5f);
}

void Orblixgamescene::InventoryUpdateNotification(const eng::NotificationCenter::Object& sender)
{
    (void)sender;
    const gameData* data = gameData::getData();
    if (limitLabel)
        limitLabel->setString(
            eng::textFormat("%d", isSecondLimited() ? data->timeLeft : data->movesLeft));
}
