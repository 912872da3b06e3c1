// The menu's header and its offers: lives, the life-bonus countdown and
// coins, the total score and rank, the referral button with its badge, and
// the video coin button.
#include "ui/OrblixMenu.h"

#include "app/gameData.h"
#include "app/gameSound.h"
#include "engine/Actions.h"
#include "host/ServerSettings.h"
#include "host/javaInvoke.h"
#include "ui/ExitLayer.h"
#include "ui/LifeBonus.h"
#include "ui/PurchaseDialogs.h"
#include "ui/VideoOffer.h"

#include <cstdio>

namespace {
constexpr int kReferralPulseTag = 71;
constexpr float kReferralPulseSeconds = 2;
constexpr float kReferralPulseScale = 1.2f;

// Rounds to a whole number, so 1234.6 gives "Total Score: 1235". The 64-byte buffer holds 63
// characters; the words take 13, which leaves room for 50 digits, and snprintf cuts off a longer
// number instead of overrunning.
std::string totalScoreLine(double totalScore)
{
    char line[64];
    std::snprintf(line, sizeof line, "Total Score: %.0f", totalScore);
    return line;
}
} // namespace

// Lays the header out around the screen's middle, so it stays centred at any width. The labels are
// kept in members because later updates rewrite their text in place. The countdown starts blank
// and the rank as N/A until bonusTimer and rankUpdate1 have something to show.
void OrblixMenu::buildHeader()
{
    const float W = static_cast<float>(screenWidth);
    const gameData* data = gameData::getData();
    addGraphics(W / 2 - 377, 0, "menutopheader.png");
    addGraphics(W / 2 - 332, 22, "heart.png")->setScale(1.5f);
    addGraphics(W / 2 + 3, 22, "coin.png");
    addButton(W / 2 - 105, 10, "add.png", [this](eng::Ref* s) { addLifeCallback(s); });
    addButton(W / 2 + 212, 10, "add.png", [this](eng::Ref* s) { buyCoinsCallback(s); });
    livesLabel = addBMLabel(W / 2 - 297, 43, std::to_string(data->lives), U * 0.65f);
    timerLabel = addBMLabel(W / 2 - 157, 53, "", U * 0.65f);
    coinsLabel = addBMLabel(W / 2 + 143, 53, std::to_string(data->coins), U * 0.65f);
    totalScoreLabel = addBMLabel(W / 2, 160, totalScoreLine(data->totalScore), U * 0.6f);
    rankLabel = addBMLabel(W / 2, 205, "My Rank: N/A", U * 0.55f);
}

// Reads lives, coins and total score afresh from gameData, so callers change the data first and
// then call this. The checks let it run before buildHeader has made the labels. The rank is not
// part of it: that text comes from rankUpdate1.
void OrblixMenu::updateInventory()
{
    gameData* data = gameData::getData();
    if (livesLabel) livesLabel->setString(std::to_string(data->lives));
    if (coinsLabel) coinsLabel->setString(std::to_string(data->coins));
    if (totalScoreLabel) totalScoreLabel->setString(totalScoreLine(data->totalScore));
}

void OrblixMenu::InventoryUpdateNotification(const eng::NotificationCenter::Object& object)
{
    (void)object;
    updateInventory();
}

// Refreshes the coins alone; lives and total score keep their shown text until updateInventory
// runs.
void OrblixMenu::updateInventoryNotification(const eng::NotificationCenter::Object& object)
{
    (void)object;
    if (coinsLabel) coinsLabel->setString(std::to_string(gameData::getData()->coins));
}

// Takes the life bonus that is due and restarts the count from claim.remaining. Pass true once to
// start the one-second timer; bonusTimer passes false, because the timer that called it is still
// running.
void OrblixMenu::claimBonus(bool startTimer)
{
    const LifeBonus::Claim claim = LifeBonus::claim(LifeBonus::kMenuOdds);
    bonusRemaining = claim.remaining;
    if (claim.granted > 0 && livesLabel)
        livesLabel->setString(std::to_string(gameData::getData()->lives));
    // Each claim also brings the referral button up to date, so it is rechecked whenever a
    // countdown ends.
    updateReferral();
    if (startTimer) schedule([this](float dt) { bonusTimer(dt); }, kBonusTimerKey, 1.0f);
}

// Runs once a second. When tick returns true the bonus is claimed, which also gives bonusRemaining
// its next starting value.
void OrblixMenu::bonusTimer(float dt)
{
    (void)dt;
    if (LifeBonus::tick(bonusRemaining, timerLabel)) claimBonus(false);
}

// Takes the text before the first slash as the rank and the text between the first and second as
// the count: "12/340/7" becomes "My Rank: 12 |340". An empty object leaves the label as it was.
void OrblixMenu::rankUpdate1(const eng::NotificationCenter::Object& object)
{
    if (!object) return;
    const std::string& text = *object;
    const auto slash = text.find('/');
    if (slash == std::string::npos) return; // no rank and count: the line stays
    std::string rest = text.substr(slash + 1);
    // With no second slash find gives npos, and substr then keeps the whole rest, so "12/340"
    // reads the same as "12/340/7".
    rest = rest.substr(0, rest.find('/'));
    strRank = "My Rank: " + text.substr(0, slash) + " |" + rest;
    if (rankLabel) rankLabel->setString(strRank);
}

// ---- referral ----

bool OrblixMenu::canInvite()
{
    const gameData* data = gameData::getData();
    // The first three conditions are those updateReferral needs to build the button; the share
    // host is the extra one an invitation needs.
    return gameData::bAdSupported && !data->referralKey.empty() && !data->referralUid.empty() &&
           !ServerSettings::shareHost().empty();
}

// Builds the button, badge and count on the first call that finds ads supported and both referral
// values present, then reuses them. With a bonus of 1 or more the badge shows the number; below
// that the badge goes and the button stays only if an invitation can be opened.
void OrblixMenu::updateReferral()
{
    gameData* data = gameData::getData();
    if (!gameData::bAdSupported || data->referralKey.empty() || data->referralUid.empty()) return;
    if (!referralButton) {
        referralButton =
            addButton(-5, 150, "referralbonus.png", [this](eng::Ref* s) { referralCallback(s); });
        if (referralButton) referralButton->setScale(0.45f);
        referralBadge = addGraphics(110, 225, "chatnoti.png");
        if (referralBadge) referralBadge->setScale(2.1f);
        // The inner cast drops the fraction to get a whole font size: a U of 45 would give 22, not
        // 22.5.
        referralLabel =
            addLabel(123, 235, "0", fontName, static_cast<float>(static_cast<int>(U * 0.5f)));
        showReferralButton(true);
    }
    if (data->referralBonus < 1) {
        // Ask once a run whether referrals have earned coins since.
        if (isFirst) data->getReferralBonus("orblix", data->referralUid);
        hideReferralBadge();
        // Shown only when a tap can open the invitation (the scheme on, a link to share).
        showReferralButton(data->bonusType != 0 && canInvite());
        return;
    }
    if (referralLabel) {
        referralLabel->setString(std::to_string(data->referralBonus));
        referralLabel->setVisible(true);
    }
    if (referralBadge) referralBadge->setVisible(true);
    showReferralButton(true);
}

// Can be called repeatedly with the same value. Hiding also stops the pulse, and showing starts
// one only if none is running.
void OrblixMenu::showReferralButton(bool shown)
{
    if (!referralButton) return;
    if (!shown) {
        referralButton->stopActionByTag(kReferralPulseTag);
        referralButton->setVisible(false);
        return;
    }
    referralButton->setVisible(true);
    // A second pulse on top of the first would multiply the scales, so a running one is left
    // alone.
    if (referralButton->getActionByTag(kReferralPulseTag)) return;
    eng::RefPtr<eng::ScaleBy> grow =
        eng::ScaleBy::create(kReferralPulseSeconds, kReferralPulseScale);
    // The shrink is the exact inverse of the growth, so each four-second round ends where it
    // began: 0.45 grows to 0.54 and returns to 0.45.
    eng::RefPtr<eng::ScaleBy> shrink =
        eng::ScaleBy::create(kReferralPulseSeconds, 1 / kReferralPulseScale);
    eng::RefPtr<eng::Action> pulse =
        eng::RepeatForever::create(eng::Sequence::create({grow, shrink}));
    // The tag is what the checks above find the pulse by; without it the pulse could be neither
    // stopped nor recognised.
    pulse->setTag(kReferralPulseTag);
    referralButton->runAction(pulse);
}

void OrblixMenu::hideReferralBadge()
{
    if (referralBadge) referralBadge->setVisible(false);
    if (referralLabel) referralLabel->setVisible(false);
}

// Ignored until updateReferral has built the badge, so this notification never creates the button
// itself.
void OrblixMenu::referralBonus(const eng::NotificationCenter::Object& object)
{
    (void)object;
    if (!referralBadge) return;
    updateReferral();
}

// A waiting bonus comes before the invitation. If neither applies, the tap only plays its sound.
void OrblixMenu::referralCallback(eng::Ref* sender)
{
    (void)sender;
    if (dialogShown) return;
    gameSound::playEffect("positive");
    if (gameData::getData()->referralBonus > 0) {
        PurchaseDialogs::openReferralDialog(*this, ExitLayer::kReferralBonus);
    } else if (canInvite()) {
        PurchaseDialogs::openReferralDialog(*this, ExitLayer::kReferralInvitation);
    }
}

// ---- video offer ----

void OrblixMenu::showWheelOfFortune()
{
    videoButton = VideoOffer::addButton(*this, static_cast<float>(screenWidth) - 250, 262, 1.2f,
                                        [this](eng::Ref* s) { videoAdCallback(s); });
}

void OrblixMenu::videoAdCallback(eng::Ref* sender)
{
    (void)sender;
    // A launch already scheduled blocks further taps, so quick repeated taps show one message and
    // start one launch.
    if (dialogShown || !videoButton || isScheduled(kVideoLaunchKey)) return;
    gameSound::playEffect("positive");
    showMessageBubble(static_cast<float>(screenWidth / 2), static_cast<float>(screenHeight / 2),
                      "+10 Coins watching this small video", U * 1.2f, 100);
    scheduleOnce([this](float dt) { launchVideoAdCallback(dt); }, kVideoLaunchKey,
                 VideoOffer::kLaunchDelay);
}

void OrblixMenu::launchVideoAdCallback(float dt)
{
    (void)dt;
    VideoOffer::launch(videoButton);
}

// If creditScreenReward returns false the labels are left alone; otherwise they are reread from
// gameData.
void OrblixMenu::assignInAppAdIncentive(const eng::NotificationCenter::Object& object)
{
    if (!VideoOffer::creditScreenReward(object)) return;
    updateInventory();
}
