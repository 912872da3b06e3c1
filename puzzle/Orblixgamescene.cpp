// The puzzle screen's construction, level start and level goal.
#include "puzzle/Orblixgamescene.h"

#include "app/Notifications.h"
#include "app/gameData.h"
#include "app/gameSound.h"
#include "engine/NotificationCenter.h"
#include "engine/World.h"
#include "puzzle/Gamelogic.h"
#include "puzzle/LevelGoal.h"
#include "puzzle/LevelTarget.h"

eng::RefPtr<LevelTarget> Orblixgamescene::getLevelTarget(int level)
{
    // An index outside the table has no goal; the limits are left as they are.
    if (!Gamelogic::isValidLevel(level)) return nullptr;
    LevelPictureLists lists{std::move(Balltype), std::move(perlList), std::move(specialballList2)};
    eng::RefPtr<LevelTarget> goal = buildLevelTarget(level, lists);
    Balltype = std::move(lists.Balltype);
    perlList = std::move(lists.perlList);
    specialballList2 = std::move(lists.specialballList2);
    gameData* data = gameData::getData();
    data->movesLeft = Gamelogic::record(level)[5];
    data->timeLeft = Gamelogic::record(level)[5];
    return goal;
}

void Orblixgamescene::setNextBoard(const BoardLayout& layout)
{
    nextBoard_ = layout;
}

eng::RefPtr<Orblixgamescene> Orblixgamescene::create()
{
    return eng::createNode<Orblixgamescene>();
}

Orblixgamescene::Orblixgamescene()
{
    // The lists exist from construction (empty); the turn flags start clear.
    removedBalls.reserve(kBoardRows * kBoardCols);
    emptiedCells.reserve(kBoardRows * kBoardCols);
    shufflePool.reserve(kBoardRows * kBoardCols);
    spritePool_.reserve(kBoardRows * kBoardCols);
}

Orblixgamescene::~Orblixgamescene() = default;

bool Orblixgamescene::init()
{
    // 1. A full-screen layer.
    if (!initBase()) return false;

    // 2. A clean turn and a fresh level end.
    touchActive = busy = falling = false;
    draggedShovel = draggedDrop = nullptr;
    shovelIcon = nullptr;
    gameStatus = 0;
    logic = eng::makeRef<Gamelogic>();
    endPhase = bonusMoveCount = matchCount = 0;

    // 3. The fixed display.
    buildFixedDisplay();

    // 4. No floating score until the player plays.
    quietScore = true;

    // 5. The level and its goal.
    gameData* data = gameData::getData();
    levelIndex = data->currentLevel;
    if (!Gamelogic::isValidLevel(levelIndex)) levelIndex = 0;
    levelGoal = getLevelTarget(levelIndex);
    dropCount = 2;
    const int* rec = Gamelogic::record(levelIndex);
    data->movesLeft = data->timeLeft = rec[5];
    targetScore = levelGoal->targetScore;
    gameType = rec[0];
    recordWord1 = rec[1];
    levelScore = 0;
    showGoalInDisplay();

    // 6. Picture lists of the specials and the options.
    fillPictureLists();

    // 7. The board.
    cellSize = kCellSize;
    initBoard();

    // 8. Target bar, boosters (the shovel only where there is ice), progress bar, options.
    shovelCount = iceTotal >= 1 ? 2 : 0;
    buildTargetBar();
    buildBoosters();
    buildProgressBar();
    buildOptionButton();

    // 9. The goal notice (it slides away by itself).
    showGoalNotice();

    // 10. A board without a move is reshuffled at once; otherwise lines the
    // board may hold are cleared by the cascade check.
    if (!CheckPossiblemoves()) {
        busy = true;
        AgainDrawballs();
    } else {
        scheduleCascadeCheck(0.25f);
    }

    // 11. The tutorial hand on the first level; the hint timer.
    if (levelIndex == 0) Showhelpinghand();
    if (!hintShowing) starttimer1();

    // 12. The puzzle's tune.
    gameSound::playMusic(2);

    // 13. Purchases of moves or seconds.
    eng::World::current()->notifications().addObserver(
        this, [this](const eng::NotificationCenter::Object& o) { InventoryUpdateNotification(o); },
        notify::kUpdateInventory);

    // 14. Touches.
    touchListener_ = eng::TouchListener::create();
    touchListener_->onTouchBegan = [this](eng::Touch* t) { return onTouchBegan(t); };
    touchListener_->onTouchMoved = [this](eng::Touch* t) { onTouchMoved(t); };
    touchListener_->onTouchEnded = [this](eng::Touch* t) { onTouchEnded(t); };
    addTouchListener(touchListener_);
    setUpKeyboardPlay();
    return true;
}

void Orblixgamescene::fillPictureLists()
{
    logic->lineImages = Gamelogic::defaultLineImages();
    logic->bombImages = Gamelogic::defaultBombImages();
    optionImages = {"music1.png", "vol1.png", "setting1.png", "homenormal1.png"};
}

bool Orblixgamescene::isSecondLimited() const
{
    return Gamelogic::isSecondLimited(gameType);
}

void Orblixgamescene::scheduleCascadeCheck(float interval)
{
    unschedule(kCascadeCheckKey);
    schedule([this](float dt) { CheckbreakCon(dt); }, kCascadeCheckKey, interval);
}

void Orblixgamescene::startCountdown()
{
    schedule([this](float dt) { updateTimeCallback(dt); }, kCountdownKey, 1.0f);
    timerRunning = true;
}
