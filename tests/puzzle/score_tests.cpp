// Score, limits and the level end: points, the decision when the limit is
// used up, the stored ratio and unlock, bonus moves and the result dialog.
#include "tests/puzzle/PuzzleFixture.h"

#include "engine/KeyValueStore.h"
#include "engine/NotificationCenter.h"
#include "engine/World.h"
#include "puzzle/Gamelogic.h"
#include "puzzle/LevelTarget.h"

#include <filesystem>
#include <stdlib.h>

namespace {
constexpr int kPlainLevel = 10; // moves; a line of 3 scores 72
constexpr int kTimedLevel = 7;  // seconds; a line of 3 scores 50
constexpr int kCollectLevel = 3;

class ScoreTest : public PuzzleTest {
protected:
    using PuzzleTest::PuzzleTest;
    ScoreTest() = default;
    // Row 5 reads 0 0 1 with a 0 above the 1: dragging (4,2) down lines up three.
    static std::string oneLineBoard(std::initializer_list<CellEdit> more = {})
    {
        return withCells(
            withCells(fillerBoard(), {{5, 0, "0"}, {5, 1, "0"}, {5, 2, "1"}, {4, 2, "0"}}), more);
    }
    void playTheLine()
    {
        queueDraws({0, 1, 2}); // new top balls that line up nothing
        drag(4, 2, 5, 2);
    }
    bool decided(float maxSeconds = 5)
    {
        return runner.advanceUntil([] { return Orblixgamescene::gameStatus != 0; }, maxSeconds);
    }
    float storedRatio(int level) const
    {
        return eng::KeyValueStore::getInstance()->getFloatForKey("level" + std::to_string(level),
                                                                 0);
    }
};

TEST_F(ScoreTest, PointsOfAClearing)
{
    start(kPlainLevel, fillerBoard());
    struct Case {
        int level, count, iceBonus, points;
    };
    const Case cases[] = {
        {0, 3, 0, 13},      {0, 4, 0, 48}, {0, 5, 0, 75},   {0, 6, 0, 48},
        {0, 8, 0, 162},     {5, 3, 0, 36}, {20, 3, 0, 180}, {0, 3, 1000, 1013},
        {0, 3, 2000, 2013}, {1, 3, 0, 13}, // 0.8 is below 2: the factor is 1.5
        {11, 3, 0, 79},                    // 8.8
        {12, 3, 0, 108},                   // 9.6 is above 9: the factor is the index itself
        {7, 5, 0, 280},                    // 5.6
    };
    for (const Case& c : cases) {
        scene->levelIndex = c.level;
        scene->iceBonus = c.iceBonus;
        scene->levelScore = 0;
        scene->computeScore(c.count, 0, 0, 0, 0);
        EXPECT_EQ(scene->levelScore, c.points) << "level " << c.level << ", count " << c.count;
    }
}

TEST_F(ScoreTest, MoveCountsDownAndTheScoreShows)
{
    start(kPlainLevel, oneLineBoard());
    playTheLine();
    advance(0.2f);
    EXPECT_EQ(movesLeft(), 24);
    EXPECT_EQ(scene->limitLabel->getString(), "24");
    EXPECT_EQ(scene->levelScore, 72);
    EXPECT_EQ(scene->scoreLabel->getString(), "72");
    EXPECT_TRUE(runner.isTextVisible("+72"));
}

TEST_F(ScoreTest, LastMoveDecidesByScoreAndIce)
{
    struct Case {
        const char* what;
        int target;
        const char* ice; // an iced cell away from the line, or none
        int status;
    };
    const Case cases[] = {
        {"score equal to the target wins", 72, nullptr, 1},
        {"one point short loses", 73, nullptr, 2},
        {"ice left turns the win into a loss", 72, "4*", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start(kPlainLevel, c.ice ? oneLineBoard({{0, 5, c.ice}}) : oneLineBoard());
        data().movesLeft = 1;
        scene->targetScore = c.target;
        playTheLine();
        ASSERT_TRUE(decided());
        EXPECT_EQ(Orblixgamescene::gameStatus, c.status);
        if (c.status == 2) {
            EXPECT_TRUE(resultDialogOpen()); // at once
            EXPECT_EQ(scene->levelScore, 72);
        } else {
            EXPECT_EQ(scene->endPhase, 1);
            EXPECT_FALSE(resultDialogOpen()); // after the bonus moves
            EXPECT_EQ(scene->levelScore, 72 + scene->winBonus);
        }
        restart();
    }
}

TEST_F(ScoreTest, WinStoresTheBestRatioAndUnlocksTheNextLevel)
{
    struct Case {
        const char* what;
        float storedBefore;
        int highestBefore;
        bool ratioStored;
        int highestAfter;
    };
    const Case cases[] = {
        {"first win", 0, kPlainLevel, true, kPlainLevel + 1},
        {"a lower ratio keeps the stored one", 1.0e6f, kPlainLevel, false, kPlainLevel + 1},
        {"a level below the highest unlocks nothing", 0, 20, true, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start(kPlainLevel, oneLineBoard());
        eng::KeyValueStore::getInstance()->setFloatForKey("level10", c.storedBefore);
        data().level = c.highestBefore;
        data().totalScore = 1000;
        data().movesLeft = 1;
        scene->targetScore = 70;
        playTheLine();
        ASSERT_TRUE(decided());
        ASSERT_EQ(Orblixgamescene::gameStatus, 1);
        const int scoreAtWin = scene->levelScore; // the win bonus included
        const float ratio = static_cast<float>(scoreAtWin) / 70.0f;
        if (c.ratioStored) {
            EXPECT_FLOAT_EQ(storedRatio(kPlainLevel), ratio);
            EXPECT_DOUBLE_EQ(data().totalScore, 1000.0 + scoreAtWin);
        } else {
            EXPECT_FLOAT_EQ(storedRatio(kPlainLevel), c.storedBefore);
            EXPECT_DOUBLE_EQ(data().totalScore, 1000.0);
        }
        EXPECT_EQ(data().level, c.highestAfter);
        EXPECT_EQ(runner.world().store().getIntegerForKey("level"), c.highestAfter); // saved

        // The bonus moves add points to the dialog's score; the result
        // dialog keeps the higher ratio of its final score.
        ASSERT_TRUE(runner.advanceUntil([&] { return resultDialogOpen(); }, 60));
        EXPECT_GT(scene->levelScore, scoreAtWin);
        if (c.ratioStored) {
            EXPECT_FLOAT_EQ(storedRatio(kPlainLevel),
                            static_cast<float>(scene->levelScore) / 70.0f);
        }
        restart();
    }
}

// The same, with the store in a folder on disk (made before the world opens it).
class ScoreOnDiskTest : public ScoreTest {
protected:
    ScoreOnDiskTest() : ScoreTest(onDisk()) {}
    ~ScoreOnDiskTest() override
    {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    static eng::WorldOptions onDisk()
    {
        eng::WorldOptions options = defaultOptions();
        std::string pattern =
            (std::filesystem::temp_directory_path() / "orblix-win-XXXXXX").string();
        options.dataDir = mkdtemp(pattern.data()) ? pattern : std::string();
        folder_ = options.dataDir;
        return options;
    }
    static inline std::string folder_;
};

// A kill between two commits of one win would leave the ratio stored and
// the total score short for ever: the win is one commit.
TEST_F(ScoreOnDiskTest, AWinReachesTheDiskAsOneCommit)
{
    eng::KeyValueStore& store = runner.world().store();
    ASSERT_TRUE(store.isPersistent());
    start(kPlainLevel, oneLineBoard());
    data().level = kPlainLevel;
    data().totalScore = 1000;
    data().movesLeft = 1;
    scene->targetScore = 70;
    const size_t before = store.commits();
    playTheLine();
    ASSERT_TRUE(decided());
    ASSERT_EQ(Orblixgamescene::gameStatus, 1);
    EXPECT_EQ(store.commits(), before + 1);

    // What the next start of the game would read.
    eng::KeyValueStore disk(store.path(), eng::KeyValueStore::Access::ReadOnly);
    EXPECT_FLOAT_EQ(disk.getFloatForKey("level10"), static_cast<float>(scene->levelScore) / 70.0f);
    EXPECT_DOUBLE_EQ(disk.getDoubleForKey("totalscore"), 1000.0 + scene->levelScore);
    EXPECT_EQ(disk.getIntegerForKey("level"), kPlainLevel + 1);
}

TEST_F(ScoreTest, ALastMoveMadeRightAfterATurnSettlesIsDecidedOnlyWhenItsOwnTurnEnds)
{
    start(kPlainLevel, oneLineBoard({{5, 3, "2"}, {5, 4, "2"}, {5, 5, "1"}, {4, 5, "2"}}));
    data().movesLeft = 2;
    scene->targetScore = 1000000;
    playTheLine();
    ASSERT_TRUE(runner.advanceUntil([&] { return !scene->turnInProgress && !scene->busy; }, 5));
    // The first turn's level-end check is still 0.3 s away.
    queueDraws({0, 1, 2});
    drag(4, 5, 5, 5);
    ASSERT_TRUE(decided());
    EXPECT_FALSE(scene->turnInProgress) << "decided in the middle of the last move's turn";
    EXPECT_EQ(scene->levelScore, 2 * 72);
}

TEST_F(ScoreTest, WinningTheLastLevelUnlocksNothingBeyondTheTable)
{
    constexpr int kLastLevel = Gamelogic::kLevelCount - 1;
    start(kLastLevel, oneLineBoard());
    data().level = kLastLevel;
    data().movesLeft = 1;
    scene->targetScore = 70;
    for (auto& target : scene->targets)
        target->collected = target->needed;
    playTheLine();
    ASSERT_TRUE(decided());
    ASSERT_EQ(Orblixgamescene::gameStatus, 1);
    EXPECT_EQ(data().level, kLastLevel);
    EXPECT_EQ(runner.world().store().getIntegerForKey("level"), kLastLevel);
}

TEST_F(ScoreTest, AGoalOutsideTheTableIsRefusedAndLeavesTheLimits)
{
    start(kPlainLevel, oneLineBoard());
    data().movesLeft = 7;
    EXPECT_EQ(Orblixgamescene::getLevelTarget(-1), nullptr);
    EXPECT_EQ(Orblixgamescene::getLevelTarget(Gamelogic::kLevelCount), nullptr);
    EXPECT_EQ(data().movesLeft, 7);
}

TEST_F(ScoreTest, WinPlaysFourBonusMovesThenOpensTheResult)
{
    start(kPlainLevel, oneLineBoard());
    data().movesLeft = 1;
    scene->targetScore = 70;
    playTheLine();
    ASSERT_TRUE(decided());
    EXPECT_TRUE(runner.isTextVisible("Bubble Collapsed!"));
    const int idsAtWin = scene->nextBallId;
    const int drawsAtWin = random->drawn;
    ASSERT_TRUE(runner.advanceUntil([&] { return resultDialogOpen(); }, 60));
    const std::array<int, 5> won = {scene->levelScore, scene->winBonus, 0, 0, 0};
    EXPECT_EQ(scene->resultValues, won);
    EXPECT_EQ(scene->bonusMoveCount, 5); // four moves, then the fifth call ends them
    EXPECT_EQ(scene->endPhase, 3);
    EXPECT_EQ(movesLeft(), 0);
    // No praise during the bonus moves: every draw since the win is a new ball's colour.
    EXPECT_EQ(random->drawn - drawsAtWin, scene->nextBallId - idsAtWin);
}

TEST_F(ScoreTest, TimedWinAfterATouchThatEmptiedTheHintStillPlaysTheBonusMoves)
{
    struct Case {
        const char* what;
        bool rejectedSwap; // else a tap on empty space
    };
    for (const Case c : {Case{"tap on empty space", false}, Case{"rejected swap", true}}) {
        SCOPED_TRACE(c.what);
        start(kTimedLevel, withCells(fillerBoard(), {{2, 0, "0"}, {2, 1, "1"}, {2, 2, "0"}}));
        advance(0.5f); // the first cascade check fills the hint pair
        ASSERT_EQ(scene->hintPair.size(), 2u);
        data().timeLeft = 1;
        scene->levelScore = scene->targetScore;
        if (c.rejectedSwap) {
            drag(2, 0, 2, 1);
        } else {
            runner.tap(eng::Vec2(400, 30));
        }
        EXPECT_TRUE(scene->hintPair.empty());
        ASSERT_TRUE(decided(3));
        ASSERT_EQ(Orblixgamescene::gameStatus, 1);
        EXPECT_TRUE(runner.advanceUntil([&] { return resultDialogOpen(); }, 60))
            << "the bonus moves stalled";
        EXPECT_EQ(scene->bonusMoveCount, 5);
        restart();
    }
}

TEST_F(ScoreTest, SecondsRunningOutInACascadeDecideWithTheScoreSoFar)
{
    // A line in row 7; the three new top balls line up again, a cascade.
    const std::string board =
        withCells(fillerBoard(), {{7, 0, "0"}, {7, 1, "0"}, {7, 2, "1"}, {6, 2, "0"}});

    // A loss: the dialog opens at once and the cascade's line stays on the
    // board until seconds are bought.
    start(kTimedLevel, board);
    data().timeLeft = 1;
    queueDraws({2, 2, 2});
    drag(6, 2, 7, 2); // the first touch starts the countdown
    ASSERT_TRUE(decided(3));
    EXPECT_EQ(Orblixgamescene::gameStatus, 2);
    EXPECT_TRUE(scene->busy); // the turn was still running
    EXPECT_EQ(scene->levelScore, 50);
    EXPECT_TRUE(resultDialogOpen());
    advance(3);
    EXPECT_TRUE(scene->clearingHeld);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(scene->getCell(0, c)->ball->colour, 2);

    // Ten more seconds bought: the held line clears and the turn ends.
    data().timeLeft = 10;
    scene->resumeAfterInApp();
    EXPECT_EQ(Orblixgamescene::gameStatus, 0);
    ASSERT_TRUE(settle());
    EXPECT_GT(scene->levelScore, 50);
    EXPECT_TRUE(scene->timerRunning);

    // A win: the bonus moves wait for the running turn, then play out.
    restart();
    start(kTimedLevel, board);
    data().timeLeft = 1;
    scene->levelScore = scene->targetScore;
    queueDraws({2, 2, 2});
    drag(6, 2, 7, 2);
    ASSERT_TRUE(decided(3));
    EXPECT_EQ(Orblixgamescene::gameStatus, 1);
    EXPECT_TRUE(runner.advanceUntil([&] { return resultDialogOpen(); }, 60));
    EXPECT_EQ(scene->bonusMoveCount, 5);
}

TEST_F(ScoreTest, WinBonusCountsTheBallsLeftByColourAndSpecials)
{
    // 23 threes, 23 fours, a colour-0 column clearer and a colour-1 bomb.
    start(kPlainLevel, withCells(fillerBoard(), {{0, 0, "0c"}, {0, 1, "1b"}}));
    const int sum = 23 * 15 + 23 * 12 + (3 + 50) + (6 + 100);
    EXPECT_EQ(scene->calculateWinBonus(), static_cast<int>(sum * (kPlainLevel + 1) * 1.5));
}

TEST_F(ScoreTest, ResultValuesOfALoss)
{
    // Collect level: a line of 2s counts towards the first target; one iced cell.
    start(kCollectLevel,
          withCells(oneLineBoard(), {{5, 0, "2"}, {5, 1, "2"}, {4, 2, "2"}, {0, 5, "4*"}}));
    data().movesLeft = 1;
    playTheLine();
    ASSERT_TRUE(decided());
    ASSERT_EQ(Orblixgamescene::gameStatus, 2);
    const std::array<int, 5> expected = {scene->levelScore, 3, 0, 0, 1};
    EXPECT_EQ(scene->resultValues, expected);
}

TEST_F(ScoreTest, CollectLevelGoesOnWhileMovesAreLeft)
{
    start(kCollectLevel, oneLineBoard());
    for (const auto& t : scene->targets)
        t->collected = t->needed;
    scene->levelScore = scene->targetScore;
    playTheLine();
    ASSERT_TRUE(settle());
    advance(1);
    EXPECT_EQ(Orblixgamescene::gameStatus, 0);
    EXPECT_EQ(movesLeft(), 19);
}

TEST_F(ScoreTest, CollectTargetsCountTheirColour)
{
    // Index 3 collects colours 2, 3 and 4; a line of 2s counts three.
    start(kCollectLevel,
          withCells(fillerBoard(), {{5, 0, "2"}, {5, 1, "2"}, {5, 2, "1"}, {4, 2, "2"}}));
    queueDraws({0, 1, 0});
    drag(4, 2, 5, 2);
    advance(0.2f);
    ASSERT_EQ(scene->targets.size(), 3u);
    EXPECT_EQ(scene->targets[0]->type, 2);
    EXPECT_EQ(scene->targets[0]->collected, 3);
    EXPECT_EQ(scene->targets[0]->label->getString(), "3/25");
}

TEST_F(ScoreTest, BoughtMovesResumeALostLevel)
{
    start(kPlainLevel, oneLineBoard());
    data().movesLeft = 1;
    playTheLine();
    ASSERT_TRUE(decided());
    ASSERT_EQ(Orblixgamescene::gameStatus, 2);
    ASSERT_TRUE(resultDialogOpen());
    ASSERT_TRUE(settle());

    // The failed dialog's buy button: 5 coins for 5 moves; the dialog closes.
    data().coins = 5;
    eng::Node* buy = nullptr;
    for (eng::Node* b : runner.findAllByType("ImageButton"))
        if (b->displayedPicture() == "buy.png") buy = b;
    ASSERT_NE(buy, nullptr);
    runner.tap(eng::HeadlessRunner::worldCenter(buy));
    EXPECT_EQ(data().coins, 0);
    EXPECT_FALSE(resultDialogOpen());
    EXPECT_EQ(scene->limitLabel->getString(), "5");
    advance(1); // the resumed cascade check
    EXPECT_EQ(Orblixgamescene::gameStatus, 0);
    ASSERT_EQ(scene->hintPair.size(), 2u);
    drag(scene->hintPair[0]->hintRow, scene->hintPair[0]->hintCol, scene->hintPair[1]->hintRow,
         scene->hintPair[1]->hintCol);
    advance(0.2f);
    EXPECT_EQ(movesLeft(), 4);
}
} // namespace
