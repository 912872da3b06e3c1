// Level select: a vertically scrolling list of rows of level buttons under
// a header with lives, the life-bonus countdown and coins (each with its
// add button) and a coin button that offers a video when the host has one.
// Unlocked levels show their number and the stars earned; locked levels
// show a lock. Choosing an unlocked level opens its level-start dialog,
// whose play button spends a life and starts it; with no lives left the
// buy-life dialog opens instead, and buying the life opens the start
// dialog of the chosen level once the buy dialog has gone.
//
// The code is split by concern:
//   Orblixlevel.cpp            building, the list's rows, choosing a level, leaving
//   Orblixlevel_inventory.cpp  the header: life bonus, inventory, purchases, video
#pragma once

#include "engine/NotificationCenter.h"
#include "engine/Scene.h"
#include "engine/TableView.h"
#include "ui/ExitLayer.h"
#include "ui/GraphicsBase.h"

class Orblixlevel : public GraphicsBase,
                    public eng::TableViewDataSource,
                    public eng::TableViewDelegate {
public:
    static eng::RefPtr<Orblixlevel> create();
    // A new scene holding Orblixlevel::create().
    static eng::RefPtr<eng::Scene> scene();
    bool init() override;
    void onKeyReleased(eng::KeyCode key) override;
    void onEnterTransitionDidFinish() override;

    // --- table data source ---
    // Rows: level / levelsPerRow + 12, but 97 (291 levels) when more than 96.
    size_t numberOfCellsInTableView(eng::TableView* table) override;
    eng::Size tableCellSizeForIndex(eng::TableView* table, size_t idx) override;
    eng::RefPtr<eng::TableViewCell> tableCellAtIndex(eng::TableView* table, size_t idx) override;

    // Stars for a stored best ratio: 3 from 2.5, 2 from 1.75, 1 above 0.
    static int starsForRatio(float best);

    void selctedlevelCallback(eng::Ref* sender);
    void playGame();
    void backCallback(eng::Ref* sender);

    // --- header (Orblixlevel_inventory.cpp) ---
    void claimBonus(bool startTimer);
    void bonusTimer(float dt);
    void updateInventory();
    void showWheelOfFortune();
    void addLifeCallback(eng::Ref* sender);
    void buyCoinsCallback(eng::Ref* sender);
    void videoAdCallback(eng::Ref* sender);
    void launchVideoAdCallback(float dt);
    void InventoryUpdateNotification(const eng::NotificationCenter::Object& object);
    void assignInAppAdIncentive(const eng::NotificationCenter::Object& object);
    void showBuyDialogNotification(const eng::NotificationCenter::Object& object);

    // Starts the puzzle screen on `level`: sets currentLevel and replaces
    // the running scene with one holding the puzzle screen.
    static void startLevel(int level);

    // --- fields, in declaration order ---
    int levelsPerRow = 3;
    float rowMargin = 70;
    float buttonPitch = 220;
    eng::Label* livesLabel = nullptr;
    eng::Label* timerLabel = nullptr;
    eng::Label* coinsLabel = nullptr;
    int bonusRemaining = 0;
    eng::ImageButton* videoButton = nullptr;
    int selectedLevel = -1;
    eng::TableView* levelTable = nullptr;

    static thread_local bool
        bFirst; // run state (app/RunState.h); true until the screen has been entered once this run
    static void resetStatics();

    static constexpr float kRowHeight = 210;
    static constexpr float kRowBoxHeight = 160;
    static constexpr const char* kBonusTimerKey = "bonusTimer";
    static constexpr const char* kVideoLaunchKey = "launchVideoAdCallback";

    const char* typeName() const override { return "Orblixlevel"; }
    ~Orblixlevel() override;

private:
    void buildHeader();
    void fillRow(GraphicsBase* row, size_t rowIndex);
    // Raises a filled row's box so that its content stands whole inside its cell.
    void placeRowInCell(GraphicsBase* row);
    // The stored offset when there is one, else the list's top, within the
    // list's range.
    void restoreScroll();
    void stopObserving();
    void observe();
    // The last choice was refused for lack of lives: a purchase of lives
    // opens its start dialog once the buy dialog has gone.
    bool reopenAfterPurchase_ = false;
    // The buy-life dialog that choice opened: closed without a purchase, the
    // choice is dropped, so that a life got later another way starts nothing.
    eng::RefPtr<ExitLayer> choiceLifeDialog_;
    bool choiceStillWaits();
};
