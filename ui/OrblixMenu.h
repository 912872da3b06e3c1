// The main menu: the logo over a background in which coloured bubbles fall
// and bounce, a header with lives, the life-bonus countdown and coins (each
// with its add button), the total score and the player's rank, the play
// button and a row of round buttons (settings, help, social page,
// leaderboard, and with ads more games and share). It runs the life bonus
// with its own odds, offers a video for coins, shows and credits the
// referral bonus, greets the player by voice, asks for a rating with the
// second menu of a run, and leads to level select and the exit path.
//
// The code is split by concern:
//   OrblixMenu.cpp          building, the entry, the buttons, leaving
//   OrblixMenu_bubbles.cpp  the falling bubbles behind the logo
//   OrblixMenu_header.cpp   life bonus, inventory, rank, referral, video offer
#pragma once

#include "engine/NotificationCenter.h"
#include "engine/Ref.h"
#include "engine/Scene.h"
#include "ui/GraphicsBase.h"

#include <string>
#include <vector>

// One falling bubble of the menu's background.
class Ballinfo : public eng::Ref {
public:
    eng::RefPtr<eng::Sprite> node;
    int dx = 3;  // horizontal step per frame, +-3
    int dy = -3; // vertical step per frame
};

class OrblixMenu : public GraphicsBase {
public:
    static eng::RefPtr<OrblixMenu> create();
    // A new scene holding OrblixMenu::create().
    static eng::RefPtr<eng::Scene> scene();
    bool init() override;
    void onEnterTransitionDidFinish() override;
    void onKeyReleased(eng::KeyCode key) override;

    // --- falling bubbles (OrblixMenu_bubbles.cpp) ---
    void initList();
    void addballs(float dt);
    void rotateballs(float dt);

    // --- header (OrblixMenu_header.cpp) ---
    void claimBonus(bool startTimer);
    void bonusTimer(float dt);
    void updateInventory();
    void showWheelOfFortune();
    void videoAdCallback(eng::Ref* sender);
    void launchVideoAdCallback(float dt);
    void referralCallback(eng::Ref* sender);
    // Hides the badge and count of waiting referral coins (once claimed).
    void hideReferralBadge();
    // True when the referral invitation can be offered: ads on, a referral
    // key and uid from the server, and a host for the shared link.
    static bool canInvite();

    // --- buttons ---
    void playCallback(eng::Ref* sender);
    void settingsCallback(eng::Ref* sender);
    void helpCallback(eng::Ref* sender);
    void musicCallback(eng::Ref* sender); // the social page
    void leaderboardCallback(eng::Ref* sender);
    void moreGamesCallback(eng::Ref* sender);
    void soundCallback(eng::Ref* sender); // share the game
    void addLifeCallback(eng::Ref* sender);
    void buyCoinsCallback(eng::Ref* sender);
    void menuCloseCallback(eng::Ref* sender);
    // The screens the round buttons lead to, one place each.
    void openHelp();
    void openLeaderboard();
    void openMoreGames();
    void openExitList();

    // --- statics, kept from menu to menu within one run (app/RunState.h) ---
    static thread_local int Count;           // 1 at start; grows by one with every menu built
    static thread_local bool isFirst;        // true until the first menu has finished its entry
    static thread_local std::string strRank; // the last rank line received
    static thread_local std::vector<std::string> ballList;            // falling-bubble pictures
    static thread_local std::vector<eng::RefPtr<Ballinfo>> ballList1; // the bubbles now falling
    static void resetStatics();

    // --- fields, in declaration order ---
    eng::ImageButton* socialButton = nullptr;
    eng::ImageButton* shareButton = nullptr;
    eng::ImageButton* settingsButton = nullptr;
    eng::ImageButton* helpButton = nullptr;
    eng::Label* livesLabel = nullptr;
    eng::Label* timerLabel = nullptr;
    eng::Label* coinsLabel = nullptr;
    eng::Label* totalScoreLabel = nullptr;
    eng::Label* rankLabel = nullptr;
    eng::Label* referralLabel = nullptr;
    eng::Sprite* referralBadge = nullptr;
    eng::ImageButton* videoButton = nullptr;
    int bonusRemaining = 0;
    eng::ImageButton* playButton = nullptr;
    eng::ImageButton* leaderboardButton = nullptr;
    eng::ImageButton* moreGamesButton = nullptr;
    eng::ImageButton* referralButton = nullptr;

    static constexpr const char* kBonusTimerKey = "bonusTimer";
    static constexpr const char* kAddBallsKey = "addballs";
    static constexpr const char* kRotateBallsKey = "rotateballs";
    static constexpr const char* kVideoLaunchKey = "launchVideoAdCallback";
    static constexpr float kAddBallsInterval = 1.8f;

    const char* typeName() const override { return "OrblixMenu"; }
    ~OrblixMenu() override;

private:
    void buildHeader();
    void buildButtonRow();
    void observe();
    void stopObserving();
    // Stops the timers and observers and replaces the running scene with `scene`.
    void leaveFor(const eng::RefPtr<eng::Scene>& scene);
    // "updateinventory": the whole header; "inapprecieved": the coins.
    void InventoryUpdateNotification(const eng::NotificationCenter::Object& object);
    void updateInventoryNotification(const eng::NotificationCenter::Object& object);
    void rankUpdate1(const eng::NotificationCenter::Object& object);
    void referralBonus(const eng::NotificationCenter::Object& object);
    void assignInAppAdIncentive(const eng::NotificationCenter::Object& object);
    void showBuyDialogNotification(const eng::NotificationCenter::Object& object);
    // The referral button, badge and count: made once, then kept up to date.
    void updateReferral();
    void showReferralButton(bool shown);
    void openLifeDialog();
    bool entered_ = false; // the entry ran (a screen popped off the menu enters it again)
};
