// The call-backs every dialog screen shares; dialogType decides what OK and
// Yes do.
#include "ui/ExitLayer.h"

#include "app/Notifications.h"
#include "app/gameData.h"
#include "app/gameSound.h"
#include "engine/Director.h"
#include "engine/KeyValueStore.h"
#include "engine/World.h"
#include "host/javaInvoke.h"
#include "puzzle/Orblixgamescene.h"
#include "ui/Orblixlevel.h"

namespace {
// These amounts are assigned to the record, not added to it. The texts of the failed-level screen
// state the same numbers and have to change with them.
constexpr int kExtraMoves = 5;
constexpr int kExtraSeconds = 10;
constexpr int kContinuePrice = 5; // coins for either

using eng::notifications;

// Replaces the whole scene, so callers do not close their dialog first; they only have to take off
// the observers that must not hear anything more.
void toLevelSelect()
{
    eng::Director::getInstance()->replaceScene(Orblixlevel::scene());
}
} // namespace

void ExitLayer::noCallback(eng::Ref* sender)
{
    (void)sender;
    gameSound::playEffect("negative");
    closeDialog();
}

void ExitLayer::okCallback(eng::Ref* sender)
{
    (void)sender;
    uncoverParent();
    gameSound::playEffect("positive");
    // The value 3 also means buying a life. The two never meet because the button decides: OK
    // reads 3 as settings, while yesCallback() reads it as the life purchase.
    if (dialogType == kSettings) {
        gameData* data = gameData::getData();
        eng::KeyValueStore* store = eng::KeyValueStore::getInstance();
        eng::KeyValueStore::Batch settings(*store); // the volumes and the record, as one
        // Without a slider the old volume stays in the record, and it is still stored and applied
        // below.
        if (musicSlider) data->musicVol = musicSlider->getValue();
        if (effectSlider) data->effectVol = effectSlider->getValue();
        store->setFloatForKey("musicvol", data->musicVol);
        store->setFloatForKey("effectvol", data->effectVol);
        gameSound::musicVolume(data->musicVol);
        gameSound::effectVolume(data->effectVol);
        data->save();
        closeDialog(); // the positive click was the answer: no second click
        return;
    }
    // A result screen: back to level select.
    if (parentLayer) notifications().removeObserver(parentLayer, notify::kUpdateInventory);
    notifications().removeObserver(this, notify::kAdReward);
    toLevelSelect();
}

void ExitLayer::yesCallback(eng::Ref* sender)
{
    (void)sender;
    gameSound::playEffect("positive");
    switch (dialogType) {
    // The quit question arrives here as well, since it shares its type with the failed level.
    case kCompleted:
    case kFailed:
        uncoverParent();
        if (parentLayer) notifications().removeObserver(parentLayer, notify::kUpdateInventory);
        toLevelSelect();
        break;
    case kBuyLife:
    case kBuyCoins:
    case kBuyDrops:
    case kBuyShovels:
        // A purchase dialog may stay open (too few coins, the coin store):
        // the screen under it stays covered until it closes.
        purchase();
        break;
    default:
        break;
    }
}

void ExitLayer::playCallback(eng::Ref* sender)
{
    (void)sender;
    gameSound::playEffect("positive");
    gameData* data = gameData::getData();
    // The life is taken and saved before the puzzle scene is made, so the record on disk already
    // counts this attempt.
    data->lives -= 1;
    data->save();
    if (parentLayer) {
        // The parent is about to go with its scene; it must not be called for any of these while
        // the puzzle takes over.
        for (const char* name : {notify::kUpdateInventory, notify::kAdReward,
                                 notify::kInAppReceived, notify::kShowBuyScreen})
            notifications().removeObserver(parentLayer, name);
    }
    eng::RefPtr<eng::Scene> scene = eng::Scene::create();
    if (eng::RefPtr<Orblixgamescene> puzzle = Orblixgamescene::create()) scene->addChild(puzzle);
    eng::Director::getInstance()->replaceScene(scene);
}

void ExitLayer::buyMovesCallback(eng::Ref* sender)
{
    gameSound::playEffect("positive");
    gameData* data = gameData::getData();
    // The price may use up the last coins: 5 coins buy and leave 0. With 4 the dialog stays open
    // and nothing in the record changes.
    if (data->coins < kContinuePrice) {
        showMessageBubbleBM(kWidth / 2, kHeight / 2, "Coins are not sufficient!", U * 0.9f, 100);
        javaInvoke::SpeakOut("Coins are not sufficient!, buy coins before you proceed!");
        return;
    }
    const auto* button = dynamic_cast<eng::Node*>(sender);
    // The tag is the limitKind that getPopupScreenLayer() put on the buy button: 1 sells moves,
    // and any other value, or a sender that is no node, sells seconds.
    if (button && button->getTag() == 1) {
        data->movesLeft = kExtraMoves;
    } else {
        data->timeLeft = kExtraSeconds;
    }
    // Paid and saved before the puzzle resumes, so the level goes on with a record that already
    // holds both the extra and its price.
    data->coins -= kContinuePrice;
    data->save();
    if (auto* puzzle = dynamic_cast<Orblixgamescene*>(parentLayer)) {
        // The puzzle forgets its result dialog: the level goes on.
        if (puzzle->resultDialog.get() == this) puzzle->resultDialog = nullptr;
        puzzle->resumeAfterInApp();
    }
    // Sent after the payment, so a listener that reads the record finds the new number of coins.
    notifications().postNotification(notify::kUpdateInventory);
    closeDialog();
}
