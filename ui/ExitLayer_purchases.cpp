// The purchase screens: a life for coins, coins from the host's store,
// drops and shovels for the puzzle screen, and the video button that earns
// coins on the failed-level screen.
#include "ui/ExitLayer.h"

#include "app/HostAmount.h"
#include "app/Notifications.h"
#include "app/gameData.h"
#include "app/gameSound.h"
#include "engine/World.h"
#include "host/javaInvoke.h"
#include "puzzle/Orblixgamescene.h"
#include "ui/PurchaseDialogs.h"
#include "ui/VideoOffer.h"

namespace {
constexpr int kLifePrice = 5;
constexpr int kStoreCoins = 100;
constexpr const char* kLaunchKey = "launchVideoAdCallback";

using eng::notifications;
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
    // A store that names its own price: the host's price in place of the
    // approximate one (kept when the host has none).
    std::string price = "USD $0.99";
    if (gameData::inAppMarket == PurchaseDialogs::kDetailsFirstMarket) {
        const std::string hostPrice = javaInvoke::getPrice();
        if (!hostPrice.empty()) price = hostPrice;
    }
    showQuestion(kBuyCoins, "Buy Coins", "100 Coins cost approximately",
                 textf("%s %s", price.c_str(), "Do you want to"), "Do you want to buy coins ?");
    addBMLabel(kWidth / 2, kHeight / 2 + 100, "buy coins ?", U * 0.7f);
    notifications().addObserver(
        this, [this](const eng::NotificationCenter::Object& o) { inAppRecieved(o); },
        notify::kInAppReceived);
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
    case kBuyLife: {
        if (data->coins < kLifePrice) {
            showMessageBubbleBM(kWidth / 2, kHeight / 2, "Coins are not sufficient!", U * 0.9f,
                                100);
            return;
        }
        data->lives += 1;
        data->coins -= kLifePrice;
        data->save();
        lifeBought = true;
        // Closed first: the screens that hear of the new life find it uncovered.
        const eng::RefPtr<ExitLayer> keep(this);
        closeDialog();
        notifications().postNotification(notify::kUpdateInventory);
        break;
    }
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
    const int coins = hostAmount(object);
    if (coins <= 0) return; // nothing was bought
    const std::string text = textf("%d Coins successfully purchased", coins);
    showMessageBubbleBM(kWidth / 2, kHeight / 2, text, U * 0.8f, 100);
    javaInvoke::SpeakOut(text.c_str());
}

void ExitLayer::showWheelOfFortune()
{
    videoButton = VideoOffer::addButton(*this, 50, kHeight - 200, 0.9f,
                                        [this](eng::Ref* s) { videoAdCallback(s); });
}

void ExitLayer::videoAdCallback(eng::Ref* sender)
{
    (void)sender;
    if (!videoButton || isScheduled(kLaunchKey)) return; // one video at a time
    gameSound::playEffect("positive");
    showMessageBubbleBM(kWidth / 2, kHeight / 2, "+10 Coins watch the video", U * 0.8f, 100);
    scheduleOnce([this](float dt) { launchVideoAdCallback(dt); }, kLaunchKey,
                 VideoOffer::kLaunchDelay);
}

void ExitLayer::launchVideoAdCallback(float dt)
{
    (void)dt;
    VideoOffer::launch(videoButton);
}

void ExitLayer::assignInAppAdIncentive(const eng::NotificationCenter::Object& object)
{
    const int coins = hostAmount(object);
    if (coins <= 0) return; // no reward was earned
    VideoOffer::creditCoins(coins);
    showMessageBubble(kWidth / 2, kHeight / 2, textf(" %d  Bonus coins credited!", coins), U, 100);
    javaInvoke::SpeakOut("Bonus Coins credited");
}
