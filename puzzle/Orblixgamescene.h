// The puzzle screen: one level of the game, from its start to its result.
//
// The class is large because the system's callers know it by one name; its
// code is split by concern:
//   Orblixgamescene.cpp           construction, level start, level goal
//   Orblixgamescene_board.cpp     board building, tutorial board, refill with gravity
//   Orblixgamescene_moves.cpp     touches, selection, swaps, line counts, slide back
//   Orblixgamescene_matching.cpp  line resolution, specials firing, bursts, cascade check
//   Orblixgamescene_score.cpp     points, limits, countdown, level end, bonus moves
//   Orblixgamescene_display.cpp   score board, target bar, effects, result dialog
//   Orblixgamescene_keys.cpp      keyboard and controller play: the board cursor
//   Orblixgamescene_specials.cpp, _hints.cpp, ...: special bubbles, boosters, hints
//
// Coordinates: the board layer's origin is the board's top-left corner; a
// cell's centre is at (100 c + 50, -100 r - 50) in it. Touches arrive in
// screen coordinates (y up) and are tested against each tile's touch
// rectangle (hitX .. hitX + 100, hitY .. hitY + 100, edges included).
#pragma once

#include "engine/Event.h"
#include "engine/Label.h"
#include "engine/NotificationCenter.h"
#include "engine/ProgressBar.h"
#include "engine/Sprite.h"
#include "puzzle/Board.h"
#include "puzzle/BoardCursor.h"
#include "puzzle/BoardLayout.h"
#include "puzzle/Gamelogic.h"
#include "puzzle/OrblixgamesceneRecords.h"
#include "ui/GraphicsBase.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace eng {
class ImageButton;
}
class Gamelogic;
class LevelTarget;
class BallTarget;

class Orblixgamescene : public GraphicsBase {
public:
    // Builds the screen for the game-state record's currentLevel and runs
    // the level start; nothing when the start fails.
    static eng::RefPtr<Orblixgamescene> create();
    Orblixgamescene();
    ~Orblixgamescene() override;
    bool init() override; // the level start

    // The goal of level `level`. Side effects: refills the three picture
    // lists below and sets the game-state record's movesLeft and timeLeft
    // to the level's limit.
    static eng::RefPtr<LevelTarget> getLevelTarget(int level);

    // Picture lists of the level asked for last (see getLevelTarget).
    // They, gameStatus and the next board are part of the run state
    // (app/RunState.h).
    static thread_local std::vector<std::string> Balltype;
    static thread_local std::vector<std::string> perlList;
    static thread_local std::vector<std::string> specialballList2;

    // 0 playing, 1 won, 2 lost.
    static thread_local int gameStatus;

    // The next screen created starts on this board instead of one built
    // from the level record (holes and ice included); used once.
    static void setNextBoard(const BoardLayout& layout);

    // ---- board (board file) ----
    void initBoard();
    void Setballs();
    boardCell* getCell(int row, int column) const { return board[row][column].get(); }
    bool isEmpty(int row, int column) const { return board[row][column]->tile->hole; }
    int ballno(int row, int column) const;
    int setballremainingball();
    void swapdone1(eng::Node* node);

    // ---- touches and swaps (moves file) ----
    bool onTouchBegan(eng::Touch* touch);
    void onTouchMoved(eng::Touch* touch);
    void onTouchEnded(eng::Touch* touch);
    void SwapBalls(int row1, int col1, int row2, int col2, int direction);
    void swapdone(eng::Node* node);
    int CountSameColoreBall();
    int CountSameColoreball1();
    void Moveballright();
    void Moveballupdown();

    // ---- line resolution and cascades (matching file) ----
    void invisibleballs(int row, int col, int count);
    int CountRowWise(int row, int col, int count);
    int CountColWise(int row, int col, int count);
    void Changebitmap(int row, int col);
    void Removeballs(int row, int col);
    void BreakCol(int col);
    void Breakrow1(int row);
    void RemoveSameColoreball(int colour);
    void Extraactivity(int row, int col);
    void Animate(eng::Node* node);
    void CheckbreakCon(float dt);

    // ---- score, limits and level end (score file) ----
    void computeScore(int count, int colour, int code, int row, int col);
    void updateScore(int what);
    void updateTimeCallback(float dt);
    bool isGameOver() const;
    void showResultCallback(float dt);
    void checkferozensttus();
    int calculateWinBonus() const;
    void autoBreakCallback(float dt);
    void showResultCallback1(float dt);
    void resumeAfterInApp();
    void InventoryUpdateNotification(const eng::NotificationCenter::Object& sender);

    // ---- special bubbles, pearls, ice and boosters ----
    void performShavelelOperation(float x, float y);
    void performSpecialBallOperation(float x, float y);
    void showelBuyCallback(eng::Ref* sender);
    void dropBuyCallback(eng::Ref* sender);
    void updateDropInventory(int kind);
    int checkbottomline();

    // ---- possible moves, hints, reshuffle and tutorial ----
    bool CheckPossiblemoves();
    bool checkCol();
    bool checkRow();
    bool isValidMove(ballDetails* a, ballDetails* b, BackGroundimage* aTile, int aRow, int aCol,
                     int xRow, int xCol);
    void starttimer1();
    void taketime(float dt);
    void scalecontinue(float dt);
    void AgainDrawballs();
    void taketimeforrearrenge(float dt);
    void scriptmove(float dt);
    void Showhelpinghand();
    void swapdone5(eng::Node* node);
    void showhandsprite(float dt);

    // ---- display and effects (display file) ----
    void buildFixedDisplay();
    void showGoalInDisplay();
    void fillPictureLists();
    void buildTargetBar();
    void buildBoosters();
    void buildProgressBar();
    void buildOptionButton();
    void showGoalNotice();
    void showNoMovesNotice();
    void ShowoptionButtton(eng::Ref* sender);
    void showanimation4(float dt);
    void ShowoptionButtton3();
    void ShowoptionButtton2(eng::Ref* sender);
    void swapcomplete(eng::Node* node);
    void chosebutton(eng::Ref* sender);
    void chosebutton_helper(bool flag, bool on);
    void DrawBreakingStar();
    void swapstar1(eng::Node* node);
    void swapstar2(eng::Node* node);
    void swapstar3(eng::Node* node);
    void swapstar4(eng::Node* node);
    void swapstar5(eng::Node* node);
    // The stars of clearing `burst` that are still there go (they were
    // never sent off, or their flight was held up).
    void expireStars(int burst);
    void showBreakingSpark(int type, BackGroundimage* tile, int row, int unused,
                           std::string picture);
    void showanimation2(float dt);
    void showanimation3(float dt);
    void showCheerUpMessage(int broken);
    // The four stars of removed ball `ball` fly to its tile.
    void sendStarsToTile(int ball, BackGroundimage* tile);
    // A target's label (and check mark once complete) after it counted.
    void showTargetProgress(BallTarget* target);
    // The result dialog: kind 1 completed, 2 failed; values as the level end fills them.
    void openResultDialog(int kind, const int values[5], int limitKind);

    // ---- state: board ----
    std::array<std::array<eng::RefPtr<boardCell>, kBoardCols>, kBoardRows> board;
    eng::RefPtr<GraphicsBase> boardLayer;
    int cellSize = kCellSize;
    int boardHeight = 0;
    int nextBallId = 100;
    int iceTotal = 0; // ice layers on the board
    eng::RefPtr<Gamelogic> logic;

    // ---- state: level ----
    int levelIndex = 0;
    int gameType = 0;
    int recordWord1 = 0;
    int targetScore = 0;
    int levelScore = 0;
    std::vector<eng::RefPtr<BallTarget>> targets;
    eng::RefPtr<LevelTarget> levelGoal; // the goal read at level start

    // ---- state: turn ----
    bool busy = false; // input ignored while set
    bool touchActive = false;
    bool touchOnCell = false;
    bool swapStarted = false;
    int selRow = -1, selCol = -1;
    int dstRow = -1, dstCol = -1;
    int swapDirection = 0; // 1 horizontal, 3 vertical
    int matchCount = 0;
    bool lineHorizontal = false;
    bool turnInProgress = false;
    bool falling = false;
    int pendingFalls = 0;
    int burstCount = 0;
    std::vector<eng::RefPtr<ballDetails>> removedBalls;
    std::vector<eng::RefPtr<BackGroundimage>> emptiedCells; // parallel to removedBalls
    int brokenThisTurn = 0;
    int iceBonus = 0;
    bool movedSincePiece = false;
    bool quietScore = false; // no floating score text while set
    // A clearing was held back because the level was decided; the turn waits
    // for play to resume (a purchase, or the bonus moves).
    bool clearingHeld = false;
    // The two balls of a swap are moving; the swap is not yet judged.
    bool swapInFlight = false;

    // ---- state: hints and tutorial ----
    std::vector<eng::RefPtr<ballDetails>> hintPair;
    bool hintShowing = false;
    int tutorialStep = -1;
    int handPhase = 0;
    int scriptedRefills = 0;
    eng::RefPtr<eng::Sprite> handSprite;
    std::vector<eng::RefPtr<ballDetails>> shufflePool;

    // ---- state: level end ----
    int endPhase = 0; // 0 playing, 1 won, 2 bonus moves running, 3 finished
    int bonusMoveCount = 0;
    int winBonus = 0;
    bool timerRunning = false;

    // ---- state: boosters ----
    int shovelCount = 0, dropCount = 0;
    eng::RefPtr<eng::Sprite> shovelIcon, dropIcon;
    eng::RefPtr<eng::ImageButton> shovelAddButton, dropAddButton;
    eng::RefPtr<eng::Sprite> draggedShovel, draggedDrop;
    bool draggingShovel = false, draggingDrop = false;
    float dragOriginX = 0, dragOriginY = 0;
    eng::RefPtr<eng::Label> shovelLabel, dropLabel;

    // ---- state: display ----
    eng::RefPtr<eng::Label> targetLabel, limitLabel, limitCaption, scoreLabel;
    eng::RefPtr<GraphicsBase> targetBar;
    eng::RefPtr<eng::ProgressBar> progressBar;
    eng::RefPtr<eng::Sprite> messageBar;
    eng::RefPtr<eng::Label> messageLine1, messageLine2;
    std::vector<std::string> optionImages;
    std::vector<eng::RefPtr<optionsprit>> optionItems;
    bool optionsOpen = false, optionsAnimating = false;
    int optionsShown = 0;
    int optionSlideY = 0;
    eng::RefPtr<eng::ImageButton> optionCloseButton;
    std::vector<eng::RefPtr<Brakingstar>> starSprites;
    std::vector<eng::RefPtr<showanimation>> columnSparks, rowSparks;
    eng::RefPtr<eng::Node> resultDialog; // the result dialog once it is open
    // What the result dialog was given: won: score, win bonus, 0, 0, 0; lost:
    // score, collected of targets 0 to 2, cells that still have ice.
    std::array<int, 5> resultValues{};

    // ---- display additions (display file): back key, dialogs, burst stars ----
    // The back key opens the quit question when no dialog is open.
    void onKeyReleased(eng::KeyCode key) override;
    // The dialog the back key opened last (gone once it closes).
    eng::WeakPtr<GraphicsBase> currentDialog;
    // For each emptied cell of the clearing being drawn, the index in
    // starSprites of its first star (-1: the cell bursts no stars).
    std::vector<int> burstStarSlots;
    int starBursts = 0; // clearings that made stars so far
    // The drawing order that puts a dialog above every child: at least the
    // child count + `base`, and above the highest child.
    int dialogZOrder(int base) const;
    // ---- end of display additions ----

    // ---- keyboard and controller play (keys file) ----
    // The arrows move the board cursor over the cells; Enter or Space picks
    // its bubble up as a finger put on it does, and an arrow then swaps it
    // with that neighbour as a drag there does (same rules, same sounds);
    // Enter or Space again puts it down. The cursor shows from the first
    // board key on; a touch hides it until the next.
    void onKeyPressed(eng::KeyCode key) override;
    // Whether the cursor shows now: keys in use, no button holding the key
    // focus, no dialog over the screen.
    bool boardCursorShown() const;
    // The cursor's bubble is picked up (the next arrow swaps it).
    bool isKeyPicked() const;
    int cursorRow = 3, cursorCol = 2;
    eng::RefPtr<BoardCursor> boardCursor;
    bool cursorActive = false; // a board key was used since the last touch
    bool keyPicked = false;
    bool keyTouch = false; // the touch handlers are running for a key
    // ---- end of keyboard play ----

    // ---- helpers shared by the files of this class ----
    // Timer keys.
    static constexpr const char* kCascadeCheckKey = "CheckbreakCon";
    static constexpr const char* kCountdownKey = "updateTimeCallback";
    static constexpr const char* kLevelEndKey = "showResultCallback";
    static constexpr const char* kBonusMoveKey = "autoBreakCallback";
    static constexpr const char* kResultDialogKey = "showResultCallback1";
    static constexpr const char* kHintTimerKey = "taketime";
    static constexpr const char* kHintPulseKey = "scalecontinue";
    static constexpr const char* kReshuffleRetryKey = "taketimeforrearrenge";
    static constexpr const char* kBottomRefillKey = "Setballs";
    static constexpr const char* kTutorialNoticeKey = "scriptmove";
    static constexpr const char* kTutorialHandKey = "showhandsprite";

    // Where a cell's ball stands when at rest, in board-layer coordinates.
    eng::Vec2 cellCentre(int row, int col) const;
    // The cell whose touch rectangle holds the screen point, first in
    // reading order; false when none does.
    bool cellAt(int x, int y, int& row, int& col) const;
    bool isPearlLevel() const { return Gamelogic::isPearlType(gameType); }
    bool isBringDownLevel() const { return Gamelogic::isBringDownType(gameType); }
    bool isSecondLimited() const;
    // Schedules the cascade check `interval` from now (a pending one starts over).
    void scheduleCascadeCheck(float interval);
    void stopHint();
    void startCountdown();
    // A ball picture for a new ball, reused from bursts where one is free.
    eng::RefPtr<eng::Sprite> takeBallSprite(const std::string& picture);

    // The line count of S's ball standing at D once the two balls have
    // changed places (holes stepped over); `horizontal` tells which way the
    // line runs.
    int swapLineCount(int sRow, int sCol, int dRow, int dCol, bool& horizontal) const;
    // Stops the hint's timers and pulse; stopHint also forgets the pair.
    void stopHintAnimation();

private:
    void buildTiles(const BoardLayout* preset);
    void placeFirstBalls(const BoardLayout* preset);
    eng::RefPtr<ballDetails> newBall(int colour, int kind, const std::string& picture);
    const std::string& pictureFor(int colour, int kind) const;
    void resolveLineBall(int row, int col, int pivotRow, int pivotCol);
    void turnOysterToPearl(ballDetails* ball);
    void countTowardsTargets(int colour);
    void finishBurst();
    void fillResultValues(bool won, int values[5]) const;
    void setUpKeyboardPlay();
    void placeBoardCursor();
    // Runs a touch handler for the keys at the drawn centre of a cell.
    eng::Touch keyTouchAt(int row, int col) const;

    std::vector<eng::RefPtr<eng::Sprite>> spritePool_; // pictures of burst balls, for reuse
    eng::RefPtr<eng::TouchListener> touchListener_;

    friend struct GameRunValues;
    static thread_local std::optional<BoardLayout> nextBoard_;
};
