// Level select: rows of level buttons; unlocked levels show their number
// and stars, locked ones a lock. Choosing an unlocked level starts it.
#pragma once

#include "engine/Scene.h"
#include "ui/GraphicsBase.h"

class Orblixlevel : public GraphicsBase {
public:
    static eng::RefPtr<Orblixlevel> create();
    // A new scene holding Orblixlevel::create().
    static eng::RefPtr<eng::Scene> scene();
    bool init() override;
    void onKeyReleased(eng::KeyCode key) override;

    // Number of rows: level / levelsPerRow + 12, at most 97 (291 levels).
    int numberOfRows() const;
    // Stars for a stored best ratio: 3 from 2.5, 2 from 1.75, 1 above 0.
    static int starsForRatio(float best);

    void selctedlevelCallback(eng::Ref* sender);
    void playGame();
    void backCallback(eng::Ref* sender);
    void updateInventory();

    // Starts the puzzle screen on `level`: sets currentLevel and replaces
    // the running scene with one holding the puzzle screen.
    static void startLevel(int level);

    int levelsPerRow = 3;
    float rowMargin = 70;
    float buttonPitch = 220;
    eng::Label* livesLabel = nullptr;
    eng::Label* coinsLabel = nullptr;
    int selectedLevel = -1;

    static bool bFirst; // true until the screen has been entered once this run

    const char* typeName() const override { return "Orblixlevel"; }
};
