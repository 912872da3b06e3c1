// The online screen class: the leaderboard (a score-submission screen and
// the ranking lists, chosen by tabs), chosen by UIType before create(), and
// the hidden background instance the splash keeps for the run (UIType 3)
// for device registration, the rank and the score upload.
//
// Replies: every instance that observes "httpresponse" sees every reply and
// picks out its own commands (requestResponse). In background mode replies
// change stored data only and touch no widget.
//
// Lists: each list tab has its own table, its own rows, its own rank and
// loading labels. Requests of one command cannot be told apart by their
// replies, so list replies are matched to the tabs that asked, in the order
// they asked.
//
// The code is split by concern:
//   LeaderboardScene.cpp          creation, the tabbed frame, the screen
//                                 switcher, the reply dispatcher, Close
//   LeaderboardScene_widgets.cpp  the widget builders every online screen shares
//   LeaderboardScene_lists.cpp    the ranking lists: table, rows, list requests, list replies
//   LeaderboardScene_submit.cpp   the submission screen and its buttons, the login replies
//   LeaderboardScene_scores.cpp   score requests, background work, backup payload,
//                                 restore and the score replies
//   LeaderboardScene_store.cpp    the coin store (UIType 1) and its replies
//   LeaderboardScene_challenges.cpp  the challenge screen (UIType 2)
#pragma once

#include "engine/Button.h"
#include "engine/EditBox.h"
#include "engine/Label.h"
#include "engine/NotificationCenter.h"
#include "engine/Scene.h"
#include "engine/TableView.h"
#include "host/ReplyEnvelope.h"
#include "online/score.h"
#include "ui/GraphicsBase.h"

#include <deque>
#include <map>
#include <string>
#include <vector>

class LoginDialog;

class LeaderboardScene : public GraphicsBase,
                         public eng::EditBoxDelegate,
                         public eng::TableViewDataSource,
                         public eng::TableViewDelegate {
public:
    // Which screen the next create() builds: 0 leaderboard, 1 coin store,
    // 2 challenges, 3 none (background instance).
    static thread_local int UIType;         // run state (app/RunState.h), as are the next two
    static thread_local bool bRichest;      // a sixth tab "Richest"; nothing sets it
    static thread_local int conversionRate; // credits per coin
    static const char* const pref;
    static const char* const fontName;
    static constexpr const char* kTextFont = "fonts/font.fnt"; // the game's bitmap font
    static constexpr float F = U;                              // base font size

    // Screen ids (the tabs).
    static constexpr int kSubmit = 0, kToday = 1, kWeek = 2, kAhead = 3, kAllTime = 4, kRichest = 5;
    // Values of the pending action: what a login started here goes on to do.
    static constexpr int kSyncProfile = 1, kRestoreScore = 2, kBackupScore = 3, kStoreLogin = 4;

    static eng::RefPtr<LeaderboardScene> create();
    // A new scene holding a leaderboard (UIType 0), as the menu pushes it.
    static eng::RefPtr<eng::Scene> scene();
    bool init() override;
    ~LeaderboardScene() override;

    void setUIType(bool background);
    void unload();

    // --- the leaderboard frame and its screens ---
    void getBackGroundLayer(bool unused, const std::string& scoreText);
    void showScreen(int id);
    std::vector<eng::RefPtr<eng::Node>> getListLayer(int id);
    std::vector<eng::RefPtr<eng::Node>> getSubmitLayer();
    void closeCallback(eng::Ref* sender);
    // The back key closes the dialog on top, or else the screen.
    void onKeyReleased(eng::KeyCode key) override;
    void submitScoreCallback(eng::Ref*) { tabPressed(kSubmit); }
    void todayCallback(eng::Ref*) { tabPressed(kToday); }
    void weekCallback(eng::Ref*) { tabPressed(kWeek); }
    void aheadPlayersCallback(eng::Ref*) { tabPressed(kAhead); }
    void allCallback(eng::Ref*) { tabPressed(kAllTime); }
    void richestCallback(eng::Ref*) { tabPressed(kRichest); }

    // --- submission screen buttons ---
    void loginCallback(eng::Ref* sender);
    void syncCallback(eng::Ref* sender);
    void submitCallback(eng::Ref* sender);
    void backupCallback(eng::Ref* sender);
    void restoreCallback(eng::Ref* sender);
    // Hides the submission screen and opens the login dialog over this
    // screen; `action` is what a successful login goes on to do.
    void openLoginDialog(int action);

    // --- background work ---
    // Registers the device with the server unless a device id is stored.
    void getUniqueKey();
    // Asks for the player's rank ("rankupdate") and uploads the score.
    void getMyLeaderboardRank();

    // --- backup payload ---
    // {"score":total,"gamecount":games,"sound":"1"}, totals as exact integers.
    std::string getBackupData() override;
    // Applies a payload; false (and nothing changed) when it is not a JSON
    // object with a finite "score" within 0 to 2^31-1.
    bool restoreData(const std::string& text) override;

    // --- requests ---
    void getTopScorer(const std::string& game, int count, int asc, const std::string& report,
                      const std::string& did, int cat);
    void getRichestList(const std::string& pid);
    void getDevKey(const std::string& game);
    void getMyRank(const std::string& game, const std::string& devID, const std::string& report,
                   int asc);
    void postScore(const std::string& game, const std::string& did, double scoreValue, int ahead);
    void backupdata(const std::string& game, const std::string& did, const std::string& name,
                    const std::string& city, const std::string& country, double scoreValue,
                    const std::string& payload);
    void activateBackup(const std::string& game, const std::string& did, const std::string& pid);
    void restoreScore(const std::string& game, const std::string& pid);

    // --- notifications ---
    void requestResponse(const eng::NotificationCenter::Object& envelope);
    void enabledisbalelead(const eng::NotificationCenter::Object& flag);
    void scoreUpdateNotification(const eng::NotificationCenter::Object& value);

    // --- table hooks ---
    size_t numberOfCellsInTableView(eng::TableView* table) override;
    eng::Size tableCellSizeForIndex(eng::TableView* table, size_t idx) override;
    eng::RefPtr<eng::TableViewCell> tableCellAtIndex(eng::TableView* table, size_t idx) override;

    // --- widget builders ---
    eng::Label* addLabel1(float x, float y, const std::string& text, const std::string& font,
                          float size, eng::Node* layer = nullptr);
    eng::NineSliceSprite* addScaleGraphics(float x, float y, float w, float h,
                                           const std::string& picture, eng::Node* layer = nullptr);
    eng::EditBox* addEditControl(float x, float y, const std::string& placeholder, float size,
                                 int maxLength);
    eng::ImageButton* addLabelButton(float x, float y, eng::ImageButton::Callback callback,
                                     const std::string& text, int tag,
                                     std::vector<eng::RefPtr<eng::Node>>* list = nullptr);
    eng::ImageButton* addLabelButton2(float x, float y, eng::ImageButton::Callback callback,
                                      const std::string& text, int tag,
                                      std::vector<eng::RefPtr<eng::Node>>* list = nullptr);
    eng::ImageButton* addLabelButton1(float x, float y, float w, float h,
                                      eng::ImageButton::Callback callback, const std::string& text,
                                      int tag, std::vector<eng::RefPtr<eng::Node>>* list = nullptr);

    // --- coin store (UIType 1) ---
    // Tags of its buttons; pending actions and request ops of an exchange.
    static constexpr int kStoreLoginTag = 0, kStoreLogoutTag = 1, kCashOutTag = 2, kCashInTag = 3;
    static constexpr int kCashOut = 1, kCashIn = 2;
    static constexpr int kCashOutOp = 3, kCashInOp = 2;
    void getCoinStoreLayer(const std::string& scoreText);
    void coinStoreCallback(eng::Ref* sender); // Login/Logout, Cash Out, Cash In
    static void getCoins(const std::string& pid);
    // `amount` is the checked whole number, written in decimal.
    static void updateCredits(const std::string& pid, const std::string& amount, int op);
    // After a login from the store: fetches that player's coins.
    void coinStoreLoggedIn();
    int getStoreCoins() const { return storeCoins; }

    // --- challenge screen (UIType 2) ---
    static constexpr int kGlobal = 0;
    void getChallengeLayer(const std::string& scoreText);
    void showScreen1(int id);
    std::vector<eng::RefPtr<eng::Node>> getGlobalLayer();
    void globalCallback(eng::Ref*) { tabPressed(0); }
    void oneOnoneCallback(eng::Ref*) { tabPressed(1); }
    void MyChallengeCallback(eng::Ref*) { tabPressed(2); }
    void IChallengedCallback(eng::Ref*) { tabPressed(3); }
    // "50 Games": posts the score with the stored name, city and country.
    void challengePostCallback(eng::Ref* sender);

    void setBackgroundMode(bool on) { backgroundMode = on; }
    bool isBackgroundMode() const { return backgroundMode; }
    bool isObservingReplies() const { return observing_; }
    int getCurrentScreen() const { return currentScreen; }
    int getPendingAction() const { return pendingAction; }
    eng::Label* getStatusLabel() const { return statusLabel; }
    // The rows a list tab shows now (empty for a tab not built).
    std::vector<eng::RefPtr<score>> rowsOf(int id) const;

    const char* typeName() const override { return "LeaderboardScene"; }

    LeaderboardScene() = default;

private:
    // One ranking list tab.
    struct ListScreen {
        eng::TableView* table = nullptr;
        eng::Label* rankLabel = nullptr;
        eng::Label* loadingLabel = nullptr;
        std::vector<eng::RefPtr<score>> rows;
        // A red line in place of "Loading info...".
        void showError(const std::string& text) const
        {
            if (!loadingLabel) return;
            loadingLabel->setColor(eng::Color3B::red());
            loadingLabel->setString(text);
        }
    };

    void tabPressed(int id);
    void observeReplies();
    void stopObservingReplies();
    void send(const std::string& command, const std::string& path, const std::string& body);
    bool takeOutstanding(const std::string& command);
    void stopWhenSettled();
    // Does `action` (a pending-action value) now for a logged-in player,
    // else opens the login dialog and does it after a successful login.
    void actForPlayer(int action);
    void runAction(int action);
    void showStatus(const std::string& text, eng::Color3B color);
    void fitMyScore();
    void showMyScore(const std::string& format, const std::string& value);
    ListScreen* listOf(const eng::TableView* table);
    void uploadScore();

    // Reply branches.
    void devKeyReply(const ServerReply& reply);
    void myRankReply(const ServerReply& reply);
    void scoreReply(const ServerReply& reply);
    void restoreReply(const ServerReply& reply);
    void listReply(const ServerReply& reply);
    void profileReply(const ServerReply& reply);
    void loginReply(const ServerReply& reply);
    // The coin store and the challenge screen act only on replies to what
    // they sent (the background instance's uploads reach them too).
    bool ignoresReply(const std::string& command) const;
    void coinsReply(const ServerReply& reply);
    void coinsUpdateReply(const ServerReply& reply);
    // The amount box's text as a whole number; 0 unless it is all digits.
    int amountInBox() const;
    void showStoreBalances();

    // --- fields ---
    std::map<int, std::vector<eng::RefPtr<eng::Node>>> screenItems;
    int currentScreen = -1;
    eng::WeakPtr<LoginDialog> loginDialog; // shown over this screen, not owned
    bool backgroundMode = false;
    int pendingAction = -1;
    float fontSize = F * 0.9f;
    eng::ImageButton* postButton = nullptr;
    eng::ImageButton* backupButton = nullptr;
    eng::ImageButton* loginButton = nullptr;
    eng::ImageButton* currentTab = nullptr;
    std::map<int, eng::ImageButton*> tabs;
    eng::EditBox* nameBox = nullptr;
    eng::EditBox* cityBox = nullptr;
    eng::EditBox* countryBox = nullptr;
    eng::Label* statusLabel = nullptr;
    std::string scoreText;
    eng::Label* lastButtonLabel = nullptr;
    eng::Label* loginLabel = nullptr;
    eng::Label* myScoreLabel = nullptr;
    std::map<int, ListScreen> lists;
    // Tabs waiting for their list, by command, in the order they asked.
    std::map<std::string, std::deque<int>> listsAsked;

    bool observing_ = false;
    // Requests sent and not answered yet, by command; the background
    // instance stops observing only when none is left.
    std::map<std::string, int> outstanding_;
    bool exchangeDone_ = false; // the background exchange has ended

    // --- coin store ---
    int storeCoins = 0;   // the server's balance as last fetched
    int coinAmount = 0;   // coins moved by the exchange in flight
    int creditAmount = 0; // credits moved by it
    eng::Label* totalCoinsLabel = nullptr;
    eng::Label* gameCreditsLabel = nullptr;
    int exchangeInFlight_ = 0; // kCashOut or kCashIn until its reply; 0 when none
    // --- challenge screen ---
    bool challengeFrame_ = false; // screen 0 is Global, not Submit
    eng::Label* challengeScoreLabels[3] = {};
    eng::Label* challengeRankLabels[3] = {};
};
