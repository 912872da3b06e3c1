// Line resolution: the pivot rule, specials made and fired, ice, cascades
// bottom row first, and a turn that always settles.
#include "tests/puzzle/PuzzleFixture.h"

#include "engine/NotificationCenter.h"
#include "engine/Scheduler.h"

namespace {
constexpr int kPlainLevel = 10; // moves; level factor 8, so a line of 3 scores 72
constexpr int kPearlLevel = 19;

class MatchingTest : public PuzzleTest {};

// Row 4 reads 0 0 _ 0 0 with a 0 above the gap (only the cells named).
std::string lineInRow4(std::initializer_list<CellEdit> line)
{
    std::string board = withCells(fillerBoard(), {{4, 2, "1"}, {3, 2, "0"}});
    return withCells(board, line);
}

TEST_F(MatchingTest, LinesOfFourAndFiveLeaveSpecialsAtThePivot)
{
    struct Case {
        const char* what;
        std::string board;
        int r1, c1, r2, c2; // the swap; the pivot is the second cell
        int kind;
        const char* picture;
        size_t burst;
        const char* sound;
        int points;
    };
    const Case cases[] = {
        {"horizontal four: row clearer", lineInRow4({{4, 0, "0"}, {4, 1, "0"}, {4, 3, "0"}}), 3, 2,
         4, 2, BallKind::RowClearer, "ball12.png", 3, "break", 72},
        {"vertical four: column clearer",
         withCells(fillerBoard(),
                   {{4, 2, "1"}, {4, 1, "0"}, {3, 2, "0"}, {5, 2, "0"}, {6, 2, "0"}}),
         4, 1, 4, 2, BallKind::ColumnClearer, "ball11.png", 3, "break", 72},
        {"five: colour bomb", lineInRow4({{4, 0, "0"}, {4, 1, "0"}, {4, 3, "0"}, {4, 4, "0"}}), 3,
         2, 4, 2, BallKind::ColourBomb, "ball111.png", 4, "4break", 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start(kPlainLevel, c.board);
        drag(c.r1, c.c1, c.r2, c.c2);
        advance(0.2f);
        const ballDetails* pivot = scene->getCell(c.r2, c.c2)->ball.get();
        EXPECT_TRUE(scene->getCell(c.r2, c.c2)->tile->occupied);
        EXPECT_EQ(pivot->kind, c.kind);
        EXPECT_EQ(pivot->colour, 0);
        EXPECT_EQ(pivot->sprite->getFileName(), c.picture);
        EXPECT_EQ(scene->emptiedCells.size(), c.burst);
        EXPECT_EQ(effects(), std::vector<std::string>{c.sound});
        EXPECT_EQ(scene->levelScore, c.points);
        restart();
    }
}

TEST_F(MatchingTest, BombInALineClearsEveryBallOfItsColour)
{
    // 0b 0 _ in row 5 with a 0 dropping in; two more 0s elsewhere.
    start(
        kPlainLevel,
        withCells(fillerBoard(),
                  {{5, 0, "0b"}, {5, 1, "0"}, {5, 2, "1"}, {4, 2, "0"}, {0, 5, "0"}, {7, 4, "0"}}));
    drag(4, 2, 5, 2);
    advance(0.2f);
    EXPECT_EQ(scene->emptiedCells.size(), 5u);
    for (auto [r, c] : {std::pair{5, 0}, {5, 1}, {5, 2}, {0, 5}, {7, 4}})
        EXPECT_FALSE(scene->getCell(r, c)->tile->occupied) << r << "," << c;
    EXPECT_EQ(effects(), (std::vector<std::string>{"special", "5break"}));
}

TEST_F(MatchingTest, RowClearerInALineClearsTheRowAndChainsIntoColumns)
{
    // 0r 0 _ in row 5 (a 0 drops in), and a column clearer further along the row.
    start(kPlainLevel,
          withCells(fillerBoard(),
                    {{5, 0, "0r"}, {5, 1, "0"}, {5, 2, "1"}, {4, 2, "0"}, {5, 4, "4c"}}));
    drag(4, 2, 5, 2);
    advance(0.2f);
    for (int c = 0; c < kBoardCols; ++c)
        EXPECT_FALSE(scene->getCell(5, c)->tile->occupied) << "row 5, col " << c;
    for (int r = 0; r < kBoardRows; ++r)
        EXPECT_FALSE(scene->getCell(r, 4)->tile->occupied) << "col 4, row " << r;
    EXPECT_EQ(scene->emptiedCells.size(), 13u); // each cell once
    // Base 5 plus the emptied cells: 18 counts as 14 (x 0.8), 14 * 14 * 7 * 8.
    EXPECT_EQ(scene->matchCount, 18);
    EXPECT_EQ(scene->levelScore, 14 * 14 * 7 * 8);
    EXPECT_TRUE(played("line"));
}

TEST_F(MatchingTest, ColumnClearerInAVerticalLineClearsItsColumn)
{
    start(kPlainLevel,
          withCells(fillerBoard(), {{7, 2, "0c"}, {6, 2, "0"}, {5, 2, "1"}, {5, 1, "0"}}));
    drag(5, 1, 5, 2);
    advance(0.2f);
    for (int r = 0; r < kBoardRows; ++r)
        EXPECT_FALSE(scene->getCell(r, 2)->tile->occupied) << "row " << r;
    EXPECT_EQ(scene->matchCount, 7 + 8);
}

TEST_F(MatchingTest, IceLayerGoesWithItsBallAndScores)
{
    start(kPlainLevel,
          withCells(fillerBoard(), {{5, 0, "0**"}, {5, 1, "0"}, {5, 2, "1"}, {4, 2, "0"}}));
    ASSERT_EQ(scene->iceTotal, 2);
    drag(4, 2, 5, 2);
    advance(0.2f);
    EXPECT_EQ(scene->getCell(5, 0)->tile->iceLayers.size(), 1u);
    EXPECT_EQ(scene->iceTotal, 1);
    EXPECT_EQ(scene->levelScore, 72 + 1000);
    EXPECT_FALSE(scene->getCell(5, 0)->tile->occupied);
}

TEST_F(MatchingTest, CascadesAreFoundBottomRowFirst)
{
    // Two lines on the first board: the cascade check clears row 6's first.
    start(
        kPlainLevel,
        withCells(fillerBoard(),
                  {{1, 1, "0"}, {1, 2, "0"}, {1, 3, "0"}, {6, 2, "1"}, {6, 3, "1"}, {6, 4, "1"}}));
    ASSERT_TRUE(runner.advanceUntil([&] { return !scene->emptiedCells.empty(); }, 1));
    for (int c = 2; c <= 4; ++c)
        EXPECT_FALSE(scene->getCell(6, c)->tile->occupied);
    for (int c = 1; c <= 3; ++c)
        EXPECT_TRUE(scene->getCell(1, c)->tile->occupied);
}

TEST_F(MatchingTest, CascadeRunOfFourTransformsItsLeftmostOrBottomCell)
{
    start(kPlainLevel,
          withCells(fillerBoard(), {{6, 1, "0"}, {6, 2, "0"}, {6, 3, "0"}, {6, 4, "0"}}));
    ASSERT_TRUE(runner.advanceUntil([&] { return !scene->emptiedCells.empty(); }, 1));
    EXPECT_EQ(scene->getCell(6, 1)->ball->kind, BallKind::RowClearer);

    restart();
    start(kPlainLevel,
          withCells(fillerBoard(), {{2, 5, "1"}, {3, 5, "1"}, {4, 5, "1"}, {5, 5, "1"}}));
    ASSERT_TRUE(runner.advanceUntil([&] { return !scene->emptiedCells.empty(); }, 1));
    EXPECT_EQ(scene->getCell(5, 5)->ball->kind, BallKind::ColumnClearer);
}

TEST_F(MatchingTest, LineOfThreeOnAPearlLevelLeavesAnOyster)
{
    start(kPearlLevel,
          withCells(fillerBoard(), {{5, 0, "0"}, {5, 1, "0"}, {5, 2, "1"}, {4, 2, "0"}}));
    drag(4, 2, 5, 2);
    advance(0.2f);
    const ballDetails* pivot = scene->getCell(5, 2)->ball.get();
    EXPECT_EQ(pivot->kind, BallKind::Oyster);
    EXPECT_EQ(pivot->colour, BallColour::OysterBase + 0);
    EXPECT_EQ(pivot->sprite->getFileName(), "ball14.png");
    EXPECT_EQ(scene->emptiedCells.size(), 2u);
}

TEST_F(MatchingTest, LineAcrossAHoleThatRemovesNothingStillEndsTheTurn)
{
    // Level index 19's holes (row 3: columns 1, 3, 4; row 4: columns 1, 4).
    // Swapping (5,3) up into (4,3) lines up 4 # 4 4 in column 3, but the
    // clearing's upward pass stops at the hole: only the pivot is reached,
    // and on a pearl level it turns into an oyster instead of leaving.
    std::string board =
        withCells(fillerBoard(), {{3, 1, "#"}, {3, 3, "#"}, {3, 4, "#"}, {4, 1, "#"}, {4, 4, "#"}});
    board = withCells(board, {{5, 3, "2"}, {4, 3, "1"}, {2, 3, "2"}, {1, 3, "2"}});
    start(kPearlLevel, board);
    drag(5, 3, 4, 3);
    ASSERT_TRUE(settle(5)) << "the board stayed busy";
    EXPECT_FALSE(scene->turnInProgress);
    EXPECT_EQ(movesLeft(), 29);
    EXPECT_EQ(scene->getCell(4, 3)->ball->kind, BallKind::Oyster);
    EXPECT_EQ(scene->getCell(2, 3)->ball->colour, 2);
    EXPECT_EQ(scene->getCell(1, 3)->ball->colour, 2);
    // And play goes on.
    EXPECT_TRUE(scene->CheckPossiblemoves());
}
} // namespace

namespace {
TEST_F(MatchingTest, LeavingTheScreenMidTurnLeavesNothingRunningOnIt)
{
    start(kPlainLevel,
          withCells(fillerBoard(), {{5, 0, "0"}, {5, 1, "0"}, {5, 2, "1"}, {4, 2, "0"}}));
    drag(4, 2, 5, 2);
    advance(0.2f); // bursts running, refill and cascade check to come
    eng::WeakPtr<Orblixgamescene> gone(scene.get());
    scene.reset();
    runScene(eng::Scene::create());
    EXPECT_TRUE(gone.expired());
    advance(5);
    runner.world().notifications().postNotification("updateinventory");
    EXPECT_EQ(runner.world().scheduler().timerCount(), 0u);
}
} // namespace

namespace {
TEST_F(MatchingTest, FirstBoardsLinesHoldTheBoardUntilTheyHaveSettled)
{
    // A line on the first board, and a move in columns its refill leaves alone.
    start(kPlainLevel, withCells(fillerBoard(), {{6, 3, "1"},
                                                 {6, 4, "1"},
                                                 {6, 5, "1"},
                                                 {1, 0, "0"},
                                                 {1, 1, "0"},
                                                 {1, 2, "2"},
                                                 {0, 2, "0"}}));
    queueDraws({2, 1, 2}); // new top balls beside (0,2) that line up nothing
    ASSERT_TRUE(runner.advanceUntil([&] { return !scene->emptiedCells.empty(); }, 1));
    EXPECT_TRUE(scene->busy);
    drag(0, 2, 1, 2); // refused while the first board's line clears
    EXPECT_EQ(movesLeft(), 25);
    ASSERT_TRUE(settle());
    drag(0, 2, 1, 2);
    advance(0.2f);
    EXPECT_EQ(movesLeft(), 24);
}
} // namespace
