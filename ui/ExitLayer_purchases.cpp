// The purchase screens in their working form: a life for coins, coins from
// the host's store, drops and shovels for the puzzle screen, and the video
// button that earns coins on the failed-level screen.
#include "ui/ExitLayer.h"

#include "app/gameData.h"
#include "app/gameSound.h"
#include "engine/Actions.h"
#include "engine/World.h"
#include "host/javaInvoke.h"
#include "puzzle/Orblixgamescene.h"

#include <climits>
#include <cstdlib>

namespace {
constexpr int kLifePrice = 5;
constexpr int kStoreCoins = 100;
constexpr int kVideoCoins = 10;
constexpr float kVideoDelay = 2;
constexpr float kPulseSeconds = 2;
constexpr float kPulseScale = 1.5f;

eng::NotificationCenter& notifications()
{
    return eng::World::current()->notifications();
}

// The coins a host text reports: a whole number of at least 0; anything
// else counts as 0.
int reportedCoins(const eng::NotificationCenter::Object& object)
{
    if (!object) return 0;
    char* end = nullptr;
    const long v = std::strtol(object->c_str(), &end, 10);
    if (end == object->c_str() || v < 0) return 0;
    return v > INT_MAX ? INT_MAX : static_cast<int>(v);
}
} // namespace

// Title, the two lines of the question, yes and no, and the spoken question.
void ExitLayer::showQuestion(int type, const char* title, const std::string& first,
                             const std::string& second, const char* spoken)
{
    beginScreen(type);
    const float w = kWidth, h = kHeight;
    addBMLabel(w / 2, 80, title, U * 0.9f);
    addButton(w / 4 - 94, h - 180, "yes.png", [this](eng::Ref* s) { yesCallback(s); });
    addButton(3 * w / 4 - 94, h - 180, "no.png", [this](eng::Ref* s) { noCallback(s); });
    addBMLabel(w / 2, h / 2 - 60, first, U * 0.7f);
    addBMLabel(w / 2, h / 2 + 30, second, U * 0.7f);
    javaInvoke::SpeakOut(spoken);
}

void ExitLayer::showLifeBuyScreen()
{
    showQuestion(kBuyLife, "Buy Life", "1 Life cost 5 Coins, Do you", "want to buy life ?",
                 "Do you want to buy life ?");
}

void ExitLayer::showCoinBuyScreen()
{
    showQuestion(kBuyCoins, "Buy Coins", "100 Coins cost approximately",
                 textf("USD $0.99 %s", "Do you want to"), "Do you want to buy coins ?");
    addBMLabel(kWidth / 2, kHeight / 2 + 100, "buy coins ?", U * 0.7f);
    notifications().addObserver(
        this, [this](const eng::NotificationCenter::Object& o) { inAppRecieved(o); },
        "inapprecieved");
}

void ExitLayer::showCoinBuyScreen(const std::string& productText)
{
    (void)productText;
    showCoinBuyScreen();
}

void ExitLayer::showDropBuyScreen()
{
    showQuestion(kBuyDrops, "Buy Drops", "Buy 2 Drops for 4 Coins, Do", "you want to buy ?",
                 "Do you want to buy drops ?");
}

void ExitLayer::showShowellBuyScreen()
{
    showQuestion(kBuyShovels, "Buy Shovel", "Buy 2 Shovel for 4 Coins, Do", "you want to buy ?",
                 "Do you want to buy shovel ?");
}

void ExitLayer::purchase()
{
    gameData* data = gameData::getData();
    auto* puzzle = dynamic_cast<Orblixgamescene*>(parentLayer);
    switch (dialogType) {
    case kBuyLife:
        if (data->coins < kLifePrice) {
            showMessageBubbleBM(kWidth / 2, kHeight / 2, "Coins are not sufficient!", U * 0.9f,
                                100);
            return;
        }
        data->lives += 1;
        data->coins -= kLifePrice;
        data->save();
        notifications().postNotification("updateinventory");
        closeDialog();
        break;
    case kBuyCoins:
        // The dialog stays: the host reports the purchase with "inapprecieved".
        javaInvoke::showInAppPurchase(gameData::inAppMarket, kStoreCoins);
        break;
    case kBuyDrops:
    case kBuyShovels:
        if (puzzle) puzzle->updateDropInventory(dialogType == kBuyDrops ? 1 : 2);
        closeDialog();
        break;
    default:
        break;
    }
}

void ExitLayer::inAppRecieved(const eng::NotificationCenter::Object& object)
{
    const std::string text =
        textf("%s Coins successfully purchased", object ? object->c_str() : "");
    showMessageBubbleBM(kWidth / 2, kHeight / 2, text, U * 0.8f, 100);
    javaInvoke::SpeakOut(text.c_str());
}

void ExitLayer::showWheelOfFortune()
{
    videoButton = nullptr;
    if (!javaInvoke::isVideoAdAvailable()) return;
    videoButton =
        addButton(50, kHeight - 200, "coin2.png", [this](eng::Ref* s) { videoAdCallback(s); });
    if (!videoButton) return;
    videoButton->setScale(0.9f);
    eng::RefPtr<eng::ScaleBy> grow = eng::ScaleBy::create(kPulseSeconds, kPulseScale);
    eng::RefPtr<eng::ScaleBy> shrink = eng::ScaleBy::create(kPulseSeconds, 1 / kPulseScale);
    videoButton->runAction(eng::RepeatForever::create(eng::Sequence::create({grow, shrink})));
}

void ExitLayer::videoAdCallback(eng::Ref* sender)
{
    (void)sender;
    if (!videoButton) return;
    gameSound::playEffect("positive");
    showMessageBubbleBM(kWidth / 2, kHeight / 2, "+10 Coins watch the video", U * 0.8f, 100);
    scheduleOnce([this](float dt) { launchVideoAdCallback(dt); }, "launchVideoAdCallback",
                 kVideoDelay);
}

void ExitLayer::launchVideoAdCallback(float dt)
{
    (void)dt;
    if (videoButton) videoButton->setVisible(false);
    javaInvoke::showVideoAd(kVideoCoins);
}

void ExitLayer::assignInAppAdIncentive(const eng::NotificationCenter::Object& object)
{
    const int coins = reportedCoins(object);
    gameData* data = gameData::getData();
    data->coins = data->coins > INT_MAX - coins ? INT_MAX : data->coins + coins;
    data->save();
    showMessageBubble(kWidth / 2, kHeight / 2, textf(" %d  Bonus coins credited!", coins), U, 100);
    javaInvoke::SpeakOut("Bonus Coins credited");
}
