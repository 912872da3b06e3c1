// The level-result dialog: "Game Over" with the stars of a completed level,
// or what a failed level missed and the offer to buy moves or seconds.
#include "ui/ExitLayer.h"

#include "app/Notifications.h"
#include "app/gameData.h"
#include "engine/Actions.h"
#include "engine/KeyValueStore.h"
#include "engine/World.h"
#include "host/javaInvoke.h"
#include "puzzle/Gamelogic.h"
#include "puzzle/LevelTarget.h"
#include "puzzle/Orblixgamescene.h"

namespace {
constexpr float kU = GraphicsBase::U;
constexpr float kStarY = 565;
constexpr float kStarPitch = 95;
// Each star starts large and shrinks to its final size within kStarSeconds.
constexpr float kStarStartScale = 3.5f;
constexpr float kStarEndScale = 1.25f;
constexpr float kStarSeconds = 1;
constexpr float kFailedLineGap = 100;

// One picture serves all earned stars of a result, so the colour tells the count as well: red for
// 1, yellow for 2, green otherwise.
const char* starPicture(int stars)
{
    return stars == 1 ? "st_red.png" : stars == 2 ? "st_yellow.png" : "st_green.png";
}

const char* mark(bool reached)
{
    return reached ? "check.png" : "cross.png";
}

// The goal of the level just played. Reading a goal resets the record's
// moves and seconds to the level's limit; the level is not restarted by
// opening its result, so they are put back.
eng::RefPtr<LevelTarget> playedGoal()
{
    gameData* data = gameData::getData();
    const int moves = data->movesLeft, seconds = data->timeLeft;
    eng::RefPtr<LevelTarget> goal = Orblixgamescene::getLevelTarget(data->currentLevel);
    // buyMovesCallback() later sets only one of the two, so the other has to be what the player
    // really had left.
    data->movesLeft = moves;
    data->timeLeft = seconds;
    return goal;
}

} // namespace

// results needs five entries for a failed level: [0] the score, [1] to [3] the counts, [4] the
// cells still iced. A completed level does not read it. No parent is passed in, so parentLayer has
// to be set elsewhere before buyMovesCallback() can reach the puzzle.
void ExitLayer::getPopupScreenLayer(int type, float score, float target, const int* results,
                                    int limitKind)
{
    beginScreen(type);
    const float w = kWidth, h = kHeight;
    gameData* data = gameData::getData();
    addBMLabel(w / 2, 80, "Game Over", kU);

    if (type == kCompleted) {
        addButton(w / 2 - 71, h - 180, "ok.png", [this](eng::Ref* s) { okCallback(s); });

        // The best ratio of the level is kept; a lower one never replaces it.
        const float ratio = target > 0 ? score / target : 0;
        eng::KeyValueStore* store = eng::KeyValueStore::getInstance();
        const std::string key = textf("level%d", data->currentLevel);
        // With 1.8 stored, a replay at 1.6 changes nothing and one at 2.6 replaces it. The key
        // uses the level index, not the number the player sees: index 4 is "level4".
        if (ratio > gameData::levelRatio(data->currentLevel)) store->setFloatForKey(key, ratio);

        const int stars = starsForRatio(ratio);
        // The row starts at 223 for one star and at 273 otherwise; with the pitch of 95 the latter
        // gives 273, 368 and 463.
        const float left = stars == 1 ? w / 2 - 162 : w / 2 - 112;
        for (int i = 0; i < 3; ++i) {
            // Earned stars come first and black ones fill the row: a ratio of 2.0 gives two yellow
            // stars and a black one.
            eng::Sprite* star = addGraphics(left + kStarPitch * static_cast<float>(i), kStarY,
                                            i < stars ? starPicture(stars) : "st_blk.png");
            star->setScale(kStarStartScale);
            star->runAction(eng::ScaleTo::create(kStarSeconds, kStarEndScale));
        }

        addBMLabel(w / 2, h / 2 - 60, "Level completed", kU * 0.7f);
        addBMLabel(w / 2, h / 2 + 20, "successfully!", kU * 0.7f);
        addBMLabel(w / 2, h / 2 - 170, textf("Level: %d", data->currentLevel + 1), kU * 0.9f);
        javaInvoke::SpeakOut(
            textf("Level: %d Completed successfully", data->currentLevel + 1).c_str());
        return;
    }

    // Closing a failed level goes through okCallback(), which returns to level select;
    // noCallback() would only uncover a puzzle that has already ended.
    if (eng::ImageButton* close =
            addButton(w - 92, 0, "closebutton.png", [this](eng::Ref* s) { okCallback(s); }))
        close->setScale(1.2f);

    // The goal must come through playedGoal(): a direct read would refill the moves and seconds of
    // the level just lost.
    const eng::RefPtr<LevelTarget> goal = playedGoal();
    const bool collects = !Gamelogic::isScoreOnly(goal->gameType) && !goal->targets.empty();
    const int frozen = goal->iceCount;
    float y = h / 2 - 50;
    if (collects && frozen > 0) {
        y = h / 2 - 80;
    } else if (collects || frozen > 0) {
        y = h / 2 - 40;
    }

    // The fraction is dropped for both the text and the mark, so the two agree; a score equal to
    // the target counts as reached.
    const int targetScore = static_cast<int>(target);
    addBMLabel(w / 2, y, textf("Target:  %d/ %d", results[0], targetScore), kU * 0.65f);
    addGraphics(w / 2 - 230, y - 30, mark(targetScore <= results[0]));

    float line = y;
    if (collects) {
        line = y + kFailedLineGap;
        const size_t n = goal->targets.size();
        // With the step of 220 below, three targets stand at 60, 280 and 500, and two at 180 and
        // 400.
        float x = n == 3 ? 60.0f : n == 2 ? 180.0f : 270.0f;
        // The limit of 3 protects the layout of results: a fourth target would read results[4],
        // the ice count, as its own.
        for (size_t i = 0; i < n && i < 3; ++i) {
            const BallTarget& t = *goal->targets[i];
            const int collected = results[1 + i];
            addGraphics(x, line - 50, targetPicture(goal->gameType, t, i));
            addBMLabel(x + 150, line, textf(" %d/%d", collected, t.needed), kU * 0.6f);
            addGraphics(x, line - 30, mark(collected >= t.needed));
            x += 220;
        }
    }
    if (frozen > 0) {
        line += kFailedLineGap;
        addGraphics(270, line - 50, "backimage1.png");
        // results[4] is what remains, so the text shows the difference: 12 iced cells with 3 left
        // read " 9/12". The check mark needs 0 left.
        addBMLabel(420, line, textf(" %d/%d", frozen - results[4], frozen), kU * 0.65f);
        addGraphics(250, line - 30, mark(results[4] == 0));
    }

    addBMLabel(w / 2, h / 2 + 220,
               limitKind == 1 ? "Buy 5 Moves for 5 Coins to" : "Buy 10 ticks for 5 Coins to",
               kU * 0.65f);
    addBMLabel(w / 2, h / 2 + 310, "complete level", kU * 0.65f);
    if (eng::ImageButton* buy = addButton(w - 230, h / 2 + 270, "buy.png",
                                          [this](eng::Ref* s) { buyMovesCallback(s); }))
        buy->setTag(limitKind);

    const std::string failed = textf("Level: %d    Failed", data->currentLevel + 1);
    addBMLabel(w / 2, h / 2 - 190, failed, kU * 0.9f);

    // A video reward arrives while this dialog is open, and its coins can then pay for the moves
    // or seconds. closeDialog() and okCallback() take this observer off again, and the destructor
    // clears whatever is left.
    eng::World::current()->notifications().addObserver(
        this, [this](const eng::NotificationCenter::Object& o) { assignInAppAdIncentive(o); },
        notify::kAdReward);
    // Sets videoButton, without which videoAdCallback() does nothing.
    showWheelOfFortune();
    javaInvoke::SpeakOut(failed.c_str());
}
