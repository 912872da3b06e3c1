// Level select's header: lives, the life-bonus countdown and coins with
// their add buttons, the video offer, and the notifications that change
// them (purchases, watched videos, the host's product details).
#include "ui/Orblixlevel.h"

#include "app/gameData.h"
#include "app/gameSound.h"
#include "host/javaInvoke.h"
#include "ui/LifeBonus.h"
#include "ui/PurchaseDialogs.h"
#include "ui/VideoOffer.h"

#include <string>

// Needs to run before claimBonus in init, since the timer and the lives label it updates are made
// here.
void Orblixlevel::buildHeader()
{
    const float W = static_cast<float>(screenWidth);
    const gameData* data = gameData::getData();
    addGraphics(W / 2 - 377, 0, "menutopheader.png");
    addGraphics(W / 2 - 317, 22, "heart.png")->setScale(1.4f);
    addGraphics(W / 2 + 3, 22, "coin.png")->setScale(1.4f);
    addButton(W / 2 - 105, 10, "add.png", [this](eng::Ref* s) { addLifeCallback(s); });
    addButton(W / 2 + 212, 10, "add.png", [this](eng::Ref* s) { buyCoinsCallback(s); });
    livesLabel = addBMLabel(W / 2 - 287, 43, std::to_string(data->lives), U * 0.65f);
    timerLabel = addBMLabel(W / 2 - 157, 53, "", U * 0.65f);
    coinsLabel = addBMLabel(W / 2 + 143, 53, std::to_string(data->coins), U * 0.65f);
}

// Claims with the level-select odds and restarts the count. Only init passes true; bonusTimer
// passes false, as its one-second schedule keeps running.
void Orblixlevel::claimBonus(bool startTimer)
{
    const LifeBonus::Claim claim = LifeBonus::claim(LifeBonus::kLevelSelectOdds);
    bonusRemaining = claim.remaining;
    if (claim.granted > 0 && livesLabel)
        livesLabel->setString(std::to_string(gameData::getData()->lives));
    if (startTimer) schedule([this](float dt) { bonusTimer(dt); }, kBonusTimerKey, 1.0f);
}

void Orblixlevel::bonusTimer(float dt)
{
    (void)dt;
    if (LifeBonus::tick(bonusRemaining, timerLabel)) claimBonus(false);
}

void Orblixlevel::updateInventory()
{
    gameData* data = gameData::getData();
    if (livesLabel) livesLabel->setString(std::to_string(data->lives));
    if (coinsLabel) coinsLabel->setString(std::to_string(data->coins));
}

// Refreshes the labels first, then may resume a refused choice: a level tapped with 0 lives opens
// its start dialog through playGame once a life has been bought and the buy dialog has gone.
void Orblixlevel::InventoryUpdateNotification(const eng::NotificationCenter::Object& object)
{
    (void)object;
    updateInventory();
    // Only a choice refused for lack of lives comes back by itself, and only
    // when nothing covers the screen any more.
    if (choiceStillWaits() && !dialogShown && selectedLevel != -1 &&
        gameData::getData()->lives >= 1)
        playGame();
}

// Tells whether a refused choice is still pending, and changes state while doing so. As long as
// the buy-life dialog is on screen the flag is returned untouched.
bool Orblixlevel::choiceStillWaits()
{
    // The reference kept by playGame holds the dialog alive after it has left its parent, so
    // lifeBought can still be read here.
    if (choiceLifeDialog_ && !choiceLifeDialog_->getParent()) {
        // Closed: by the purchase it was opened for, or by a "no".
        if (!choiceLifeDialog_->lifeBought) reopenAfterPurchase_ = false;
        // Letting go makes the outcome count once; the next refused choice stores its own dialog.
        choiceLifeDialog_.reset();
    }
    return reopenAfterPurchase_;
}

// The dialog is not kept in choiceLifeDialog_, unlike the one playGame opens, so a life bought
// from here does not by itself start a level.
void Orblixlevel::addLifeCallback(eng::Ref* sender)
{
    (void)sender;
    if (dialogShown) return;
    gameSound::playEffect("positive");
    PurchaseDialogs::openLifeDialog(*this);
}

void Orblixlevel::buyCoinsCallback(eng::Ref* sender)
{
    (void)sender;
    if (dialogShown) return;
    gameSound::playEffect("positive");
    PurchaseDialogs::askForCoins(*this);
}

// An empty object is passed on as an empty string.
void Orblixlevel::showBuyDialogNotification(const eng::NotificationCenter::Object& object)
{
    if (dialogShown) return; // the answer came late: a dialog is open already
    PurchaseDialogs::openCoinDialog(*this, object.value_or(""));
}

void Orblixlevel::showWheelOfFortune()
{
    videoButton = VideoOffer::addButton(*this, static_cast<float>(screenWidth) - 250, 132, 1.2f,
                                        [this](eng::Ref* s) { videoAdCallback(s); });
}

void Orblixlevel::videoAdCallback(eng::Ref* sender)
{
    (void)sender;
    // The pending launch acts as the lock against repeated taps until kLaunchDelay has passed.
    if (dialogShown || !videoButton || isScheduled(kVideoLaunchKey)) return;
    javaInvoke::SpeakOut("Watch the video to get reward!");
    showMessageBubbleBM(static_cast<float>(screenWidth / 2), static_cast<float>(screenHeight / 2),
                        "+10 Coins watch the video", U * 0.8f, 100);
    scheduleOnce([this](float dt) { launchVideoAdCallback(dt); }, kVideoLaunchKey,
                 VideoOffer::kLaunchDelay);
}

void Orblixlevel::launchVideoAdCallback(float dt)
{
    (void)dt;
    VideoOffer::launch(videoButton);
}

// Calls updateInventory directly and not InventoryUpdateNotification, so this handler itself
// resumes no refused choice.
void Orblixlevel::assignInAppAdIncentive(const eng::NotificationCenter::Object& object)
{
    if (!VideoOffer::creditScreenReward(object)) return;
    updateInventory();
}
