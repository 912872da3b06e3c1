// Level select: a vertically scrolling list of rows of level buttons under
// a header with lives and coins. Unlocked levels show their number and the
// stars earned; locked levels show a lock. Choosing an unlocked level opens
// its level-start dialog, whose play button starts it.
#pragma once

#include "engine/NotificationCenter.h"
#include "engine/Scene.h"
#include "engine/TableView.h"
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
    void updateInventory();
    void InventoryUpdateNotification(const eng::NotificationCenter::Object& object);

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
    int selectedLevel = -1;
    eng::TableView* levelTable = nullptr;

    static bool bFirst; // true until the screen has been entered once this run

    static constexpr float kRowHeight = 210;
    static constexpr float kRowBoxHeight = 160;
    static constexpr float kDefaultScrollOffset = -1870;

    const char* typeName() const override { return "Orblixlevel"; }
    ~Orblixlevel() override;

private:
    void fillRow(GraphicsBase* row, size_t rowIndex);
    void stopObserving();
};
