// The main menu: building it, its entry (greeting, referral offer), the
// play button and the round buttons, and the exit path of the back key.
#include "ui/OrblixMenu.h"

#include "app/Notifications.h"
#include "app/SplashScene.h"
#include "app/gameData.h"
#include "app/gameSound.h"
#include "engine/Director.h"
#include "engine/Random.h"
#include "engine/World.h"
#include "host/javaInvoke.h"
#include "online/LeaderboardScene.h"
#include "online/SupportScene.h"
#include "promo/GamesLayer.h"
#include "ui/ExitLayer.h"
#include "ui/Orblixlevel.h"
#include "ui/PurchaseDialogs.h"

namespace {

constexpr float kRoundButtonY = 900;
constexpr float kRoundButtonPitch = 120;
constexpr float kRoundButtonScale = 0.75f;

using eng::notifications;

} // namespace

// Puts the values shared by the menus of one run back to their start. With Count at 1 and isFirst
// true, the next menu greets the player and the one after it asks for a rating.
void OrblixMenu::resetStatics()
{
    Count = 1;
    isFirst = true;
    strRank.clear();
    ballList.clear();
    ballList1.clear();
}

eng::RefPtr<OrblixMenu> OrblixMenu::create()
{
    return eng::createNode<OrblixMenu>();
}

// A menu that fails to build still yields a scene, an empty one.
eng::RefPtr<eng::Scene> OrblixMenu::scene()
{
    auto scene = eng::Scene::create();
    if (auto layer = create()) scene->addChild(layer);
    return scene;
}

OrblixMenu::~OrblixMenu()
{
    if (eng::World::current()) notifications().removeAllObservers(this);
    // The run's list lets go of this menu's bubbles (a newer menu may own the others).
    std::erase_if(ballList1, [this](const eng::RefPtr<Ballinfo>& b) {
        // The menu's children are still attached here, since the base destructor runs after this
        // one, so getParent can tell its bubbles apart. Entries with no node or a detached node go
        // too; a node under another parent stays.
        return !b->node || b->node->getParent() == this || !b->node->getParent();
    });
}

bool OrblixMenu::init()
{
    if (!initBase()) return false;
    gameData* data = gameData::getData();
    observe();
    data->currentLevel = -1;

    const float W = static_cast<float>(screenWidth);
    addGraphics(0, 0, "backlevels.png");
    buildHeader();

    playButton =
        addButton(W / 2 - 272, 755, "play.png", [this](eng::Ref* sender) { playCallback(sender); });
    addGraphics(W / 2 - 326, 330, "logo.png");
    addGraphics(W / 2, 680, "veldologo.png");
    buildButtonRow();

    gameSound::loadSound();
    gameSound::musicVolume(data->musicVol);
    gameSound::effectVolume(data->effectVol);
    gameSound::playMusic(1); // plays only while music and sound are on

    // The rating request comes with the second menu of each run.
    if (Count == 2)
        javaInvoke::showAppRating("Orblix", gameData::packageID, gameData::DownloadMarket);
    // Raised after the test, so the first menu sees 1 and the second sees 2.
    ++Count;

    claimBonus(true);
    if (gameData::bAdSupported) showWheelOfFortune();
    initList();
    schedule([this](float dt) { addballs(dt); }, kAddBallsKey, kAddBallsInterval);
    schedule([this](float dt) { rotateballs(dt); }, kRotateBallsKey, 0);
    // Registered before the rank is asked for just below, so the answer finds a listener.
    notifications().addObserver(
        this, [this](const eng::NotificationCenter::Object& o) { rankUpdate1(o); },
        notify::kRankUpdate);

    // isFirst is still true while the first menu is built, because onEnterTransitionDidFinish
    // clears it later. That menu asks for the rank; later ones show the text kept in strRank.
    if (isFirst) {
        if (SplashScene::leaderboard) SplashScene::leaderboard->getMyLeaderboardRank();
    } else if (!strRank.empty() && rankLabel) {
        rankLabel->setString(strRank);
    }
    javaInvoke::showAds(1);
    return true;
}

// The callbacks hold this menu as a plain pointer, so they must be removed before it is gone: by
// stopObserving on leaving, and by the destructor.
void OrblixMenu::observe()
{
    auto& center = notifications();
    center.addObserver(
        this, [this](const eng::NotificationCenter::Object& o) { InventoryUpdateNotification(o); },
        notify::kUpdateInventory);
    center.addObserver(
        this, [this](const eng::NotificationCenter::Object& o) { assignInAppAdIncentive(o); },
        notify::kAdReward);
    center.addObserver(
        this, [this](const eng::NotificationCenter::Object& o) { updateInventoryNotification(o); },
        notify::kInAppReceived);
    center.addObserver(
        this, [this](const eng::NotificationCenter::Object& o) { referralBonus(o); },
        notify::kReferralAvailable);
    center.addObserver(
        this, [this](const eng::NotificationCenter::Object& o) { showBuyDialogNotification(o); },
        notify::kShowBuyScreen);
}

// A name added to observe belongs in this list too. kRankUpdate is here although init registers it
// separately.
void OrblixMenu::stopObserving()
{
    auto& center = notifications();
    for (const char* name :
         {notify::kUpdateInventory, notify::kAdReward, notify::kInAppReceived,
          notify::kReferralAvailable, notify::kRankUpdate, notify::kShowBuyScreen})
        center.removeObserver(this, name);
}

void OrblixMenu::buildButtonRow()
{
    const int W = screenWidth;
    const bool ads = gameData::bAdSupported;
    // The left edge of the first button, before scaling. At W = 800 the six buttons with ads start
    // at 15 and the four without at 135, both going on in steps of 120.
    float x = static_cast<float>(ads ? (W - 600) / 2 - 60 - 25 : (W - 360) / 2 - 60 - 25);
    auto round = [&](const char* normal, const char* pressed, void (OrblixMenu::*fn)(eng::Ref*)) {
        // The callback copies this and fn and takes nothing by reference, so it stays valid after
        // buildButtonRow returns.
        eng::ImageButton* b = addButton(x, kRoundButtonY, normal, pressed,
                                        [this, fn](eng::Ref* s) { (this->*fn)(s); });
        if (b) b->setScale(kRoundButtonScale);
        // Moves on even when the button could not be made, so the others keep their places.
        x += kRoundButtonPitch;
        return b;
    };
    settingsButton = round("setting.png", "settingpress.png", &OrblixMenu::settingsCallback);
    helpButton = round("help.png", "helppress.png", &OrblixMenu::helpCallback);
    socialButton = round("fbnormal.png", "fbfocus.png", &OrblixMenu::musicCallback);
    leaderboardButton =
        round("leaderbordnor.png", "leaderbordfocus.png", &OrblixMenu::leaderboardCallback);
    if (!ads) return;
    moreGamesButton =
        round("moregamenormal.png", "moregamefocus.png", &OrblixMenu::moreGamesCallback);
    shareButton = round("sharenormal.png", "sharefocus.png", &OrblixMenu::soundCallback);
}

void OrblixMenu::onEnterTransitionDidFinish()
{
    GraphicsBase::onEnterTransitionDidFinish();
    // Lets the greeting and the offer run once per menu, however often its scene is entered.
    if (entered_) return;
    entered_ = true;
    if (isFirst) {
        javaInvoke::SpeakOut(eng::randomU32() % 5 > 2 ? "Welcome to Orblix" : "Welcome Back");
    } else if (eng::randomU32() % 7 == 1 && !dialogShown) {
        // Now and then a later menu offers the referral scheme by itself.
        const bool waiting = gameData::getData()->referralBonus >= 1;
        // Reached by a one in seven draw. A waiting bonus opens its dialog whether or not
        // canInvite holds; without one, canInvite decides.
        if (waiting || canInvite())
            PurchaseDialogs::openReferralDialog(*this, waiting ? ExitLayer::kReferralBonus
                                                               : ExitLayer::kReferralInvitation);
    }
    isFirst = false;
}

// Timers and observers go before the scene is replaced, so that none of them acts on a menu that
// is on its way out.
void OrblixMenu::leaveFor(const eng::RefPtr<eng::Scene>& scene)
{
    unschedule(kBonusTimerKey);
    stopObserving();
    unschedule(kAddBallsKey);
    unschedule(kRotateBallsKey);
    eng::Director::getInstance()->replaceScene(scene);
}

void OrblixMenu::openLifeDialog()
{
    PurchaseDialogs::openLifeDialog(*this);
}

void OrblixMenu::playCallback(eng::Ref* sender)
{
    (void)sender;
    if (dialogShown) return;
    gameSound::playEffect("positive");
    // Without a life the press leads to the life dialog, and the menu stays with its timers and
    // observers in place.
    if (gameData::getData()->lives <= 0) {
        openLifeDialog();
        return;
    }
    leaveFor(Orblixlevel::scene());
}

void OrblixMenu::settingsCallback(eng::Ref* sender)
{
    (void)sender;
    if (dialogShown) return;
    gameSound::playEffect("positive");
    eng::RefPtr<ExitLayer> dialog = ExitLayer::create();
    if (!dialog) return;
    // Builds the content first; showDialogAtCenter then reads the dialog's size and adds it on
    // top.
    dialog->getSettingsScreenLayer(this, ExitLayer::kSettings);
    showDialogAtCenter(dialog);
}

void OrblixMenu::helpCallback(eng::Ref* sender)
{
    (void)sender;
    if (dialogShown) return;
    gameSound::playEffect("positive");
    openHelp();
}

void OrblixMenu::musicCallback(eng::Ref* sender)
{
    (void)sender;
    if (dialogShown) return;
    gameSound::playEffect("positive");
    javaInvoke::showFB();
}

void OrblixMenu::leaderboardCallback(eng::Ref* sender)
{
    (void)sender;
    openLeaderboard();
}

void OrblixMenu::moreGamesCallback(eng::Ref* sender)
{
    (void)sender;
    if (dialogShown) return;
    gameSound::playEffect("positive");
    openMoreGames();
}

void OrblixMenu::soundCallback(eng::Ref* sender)
{
    (void)sender;
    if (dialogShown) return;
    gameSound::playEffect("positive");
    javaInvoke::showAppSharing("Orblix", gameData::packageID, gameData::DownloadMarket);
}

void OrblixMenu::addLifeCallback(eng::Ref* sender)
{
    (void)sender;
    if (dialogShown) return;
    gameSound::playEffect("positive");
    openLifeDialog();
}

void OrblixMenu::buyCoinsCallback(eng::Ref* sender)
{
    (void)sender;
    if (dialogShown) return;
    gameSound::playEffect("positive");
    PurchaseDialogs::askForCoins(*this);
}

// Runs on kShowBuyScreen, which can arrive after the player has opened something else, so
// dialogShown is tested again here. A message without text passes an empty string.
void OrblixMenu::showBuyDialogNotification(const eng::NotificationCenter::Object& object)
{
    if (dialogShown) return; // the answer came late: a dialog is open already
    PurchaseDialogs::openCoinDialog(*this, object.value_or(""));
}

// Pushed, not replaced: the menu stays underneath with its timers and observers, unlike after
// leaveFor.
void OrblixMenu::openHelp()
{
    eng::Director::getInstance()->pushScene(SupportScene::scene());
}

void OrblixMenu::openLeaderboard()
{
    // Set before the board is created, so the static is in place during its set-up.
    LeaderboardScene::UIType = 0;
    eng::RefPtr<eng::Scene> scene = eng::Scene::create();
    if (eng::RefPtr<LeaderboardScene> board = LeaderboardScene::create()) scene->addChild(board);
    eng::Director::getInstance()->pushScene(scene);
}

void OrblixMenu::openMoreGames()
{
    eng::Director::getInstance()->pushScene(GamesLayer::scene(false));
}

void OrblixMenu::openExitList()
{
    // The player leaves from the list: the menu stops listening and counting.
    stopObserving();
    // The two ball timers are left scheduled, in contrast to leaveFor.
    unschedule(kBonusTimerKey);
    eng::Director::getInstance()->pushScene(GamesLayer::scene(true));
}

// With ads the exit goes through the games list; without them the host is called, and the menu
// keeps listening and counting.
void OrblixMenu::menuCloseCallback(eng::Ref* sender)
{
    (void)sender;
    if (!gameData::bAdSupported) {
        javaInvoke::showExitAd();
        return;
    }
    openExitList();
}

void OrblixMenu::onKeyReleased(eng::KeyCode key)
{
    if (key != eng::KeyCode::Back && key != eng::KeyCode::Escape) return;
    // An open dialog keeps the key from closing the menu beneath it.
    if (dialogShown) return;
    menuCloseCallback(this);
}
