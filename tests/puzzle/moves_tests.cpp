// Touches and swaps: selection, the neighbour tests, the line counts of the
// two halves, rejection and slide back, and the countdown's first touch.
#include "tests/puzzle/PuzzleFixture.h"

#include "app/gameData.h"

namespace {
constexpr int kPlainLevel = 10; // moves, 25 of them
constexpr int kTimedLevel = 7;  // seconds, 50 of them

class MovesTest : public PuzzleTest {};

TEST_F(MovesTest, DiagonalDragReachingASideNeighbourSwapsSideways)
{
    // (4,2) moved right completes 0 0 0 in column 3; moved up it would not.
    start(kPlainLevel,
          withCells(fillerBoard(), {{4, 2, "0"}, {4, 3, "1"}, {2, 3, "0"}, {3, 3, "0"}}));
    // The shared corner of the right neighbour's and the upper neighbour's
    // touch rectangles: both contain it, the side one is asked first.
    const eng::Vec2 corner = cellPoint(4, 2) + eng::Vec2(75, 50);
    runner.drag(cellPoint(4, 2), corner);
    EXPECT_EQ(scene->dstRow, 4);
    EXPECT_EQ(scene->dstCol, 3);
    EXPECT_EQ(scene->swapDirection, 1);
    advance(0.2f);
    EXPECT_EQ(movesLeft(), 24);
    EXPECT_FALSE(scene->getCell(4, 3)->tile->occupied); // the line left column 3
}

TEST_F(MovesTest, TouchRectangleIsTheDrawnCellShiftedRight)
{
    start(kPlainLevel, fillerBoard());
    // 10 units left of cell (2,3)'s drawn left edge (x = 375) lies in (2,2)'s rectangle.
    runner.touchBegan(eng::Vec2(365, cellPoint(2, 3).y));
    EXPECT_EQ(scene->selRow, 2);
    EXPECT_EQ(scene->selCol, 2);
    runner.touchEnded(eng::Vec2(365, cellPoint(2, 3).y));
}

TEST_F(MovesTest, SwapThatLinesUpNothingIsRejected)
{
    struct Case {
        const char* what;
        std::initializer_list<CellEdit> cells;
        int r1, c1, r2, c2;
    };
    const Case cases[] = {
        // X Y X with the left X moved right: the cell it leaves counts with
        // Y, so only two X stand in the row.
        {"X Y X, left X moved right", {{2, 0, "0"}, {2, 1, "1"}, {2, 2, "0"}}, 2, 0, 2, 1},
        {"X Y X, right X moved left", {{2, 0, "0"}, {2, 1, "1"}, {2, 2, "0"}}, 2, 2, 2, 1},
        {"vertical X Y X, top X moved down", {{1, 2, "0"}, {2, 2, "1"}, {3, 2, "0"}}, 1, 2, 2, 2},
        {"two balls of one colour", {{5, 1, "0"}, {5, 2, "0"}, {4, 1, "0"}}, 5, 1, 5, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start(kPlainLevel, withCells(fillerBoard(), c.cells));
        const std::string before = boardText();
        drag(c.r1, c.c1, c.r2, c.c2);
        advance(0.14f); // the swap is judged at 0.13 s
        EXPECT_EQ(effects(), std::vector<std::string>{"wrongmove"});
        EXPECT_FALSE(scene->busy);
        EXPECT_EQ(movesLeft(), 25);
        advance(0.2f); // slid back in 0.16 s
        EXPECT_EQ(boardText(), before);
        for (auto [r, col] : {std::pair{c.r1, c.c1}, std::pair{c.r2, c.c2}})
            EXPECT_EQ(scene->getCell(r, col)->ball->sprite->getPosition(),
                      scene->cellCentre(r, col));
        restart();
    }
}

TEST_F(MovesTest, SlideBackTakesSixteenHundredths)
{
    start(kPlainLevel, withCells(fillerBoard(), {{2, 0, "0"}, {2, 1, "1"}, {2, 2, "0"}}));
    drag(2, 0, 2, 1);
    ASSERT_TRUE(runner.advanceUntil([&] { return played("wrongmove"); }, 1));
    const double judged = runner.now();
    eng::Sprite* moved = scene->getCell(2, 0)->ball->sprite.get();
    runner.advanceUntil([&] { return moved->getPosition() == scene->cellCentre(2, 0); }, 1);
    EXPECT_NEAR(runner.now() - judged, 0.16, 1.0 / 60 + 1e-4);
}

TEST_F(MovesTest, SwapLiningUpAtBothCellsClearsTheDestinationFirst)
{
    // S (4,2) = 0 moves right into D (4,3) = 1: D's column 3 gets 0 0 0,
    // S's column 2 gets 1 1 1.
    start(
        kPlainLevel,
        withCells(fillerBoard(),
                  {{4, 2, "0"}, {4, 3, "1"}, {2, 3, "0"}, {3, 3, "0"}, {2, 2, "1"}, {3, 2, "1"}}));
    queueDraws({0, 1, 2, 0, 1, 2}); // refills that line up nothing
    drag(4, 2, 4, 3);
    advance(0.2f);
    for (int r = 2; r <= 4; ++r) {
        EXPECT_FALSE(scene->getCell(r, 3)->tile->occupied) << "row " << r;
        EXPECT_TRUE(scene->getCell(r, 2)->tile->occupied) << "row " << r;
        EXPECT_EQ(scene->getCell(r, 2)->ball->colour, 1) << "row " << r;
    }
    // The line at S is the cascade check's.
    ASSERT_TRUE(settle());
    EXPECT_EQ(scene->brokenThisTurn, 6);
    EXPECT_EQ(movesLeft(), 24);
}

TEST_F(MovesTest, LineAcrossAHoleCountsBothSides)
{
    // 0 # 0 in row 5, a 0 dropping into (5,3) from above: 0 # 0 0.
    start(kPlainLevel,
          withCells(fillerBoard(),
                    {{5, 0, "0"}, {5, 1, "#"}, {5, 2, "0"}, {4, 3, "0"}, {5, 3, "1"}}));
    drag(4, 3, 5, 3);
    advance(0.2f);
    EXPECT_EQ(movesLeft(), 24);
    for (int c : {0, 2, 3})
        EXPECT_FALSE(scene->getCell(5, c)->tile->occupied) << "col " << c;
    EXPECT_EQ(scene->emptiedCells.size(), 3u);
}

TEST_F(MovesTest, HolesAndIcedCellsRefuseWithoutSound)
{
    start(kPlainLevel,
          withCells(fillerBoard(),
                    {{3, 2, "#"}, {3, 3, "0*"}, {2, 3, "0"}, {4, 3, "1"}, {5, 3, "0"}}));
    // Touches on a hole or an iced cell select nothing.
    for (auto [r, c] : {std::pair{3, 2}, std::pair{3, 3}}) {
        runner.touchBegan(cellPoint(r, c));
        EXPECT_EQ(scene->selRow, -1);
        EXPECT_FALSE(scene->touchOnCell);
        runner.touchEnded(cellPoint(r, c));
    }
    // Drags towards a hole or an iced cell start no swap and play nothing.
    drag(3, 1, 3, 2);
    drag(2, 3, 3, 3);
    advance(0.3f);
    EXPECT_TRUE(effects().empty());
    EXPECT_FALSE(scene->busy);
    EXPECT_EQ(movesLeft(), 25);
}

TEST_F(MovesTest, TouchesWhileBusyAreIgnored)
{
    start(kPlainLevel,
          withCells(fillerBoard(), {{4, 2, "0"}, {4, 3, "1"}, {2, 3, "0"}, {3, 3, "0"}}));
    drag(4, 2, 4, 3);
    advance(0.05f); // mid-swap
    ASSERT_TRUE(scene->busy);
    drag(6, 0, 6, 1);
    EXPECT_EQ(scene->selRow, 4);
    ASSERT_TRUE(settle());
    EXPECT_EQ(movesLeft(), 24);
}

TEST_F(MovesTest, CountdownStartsWithTheFirstTouchOnACellOrEmptySpace)
{
    start(kTimedLevel, withCells(fillerBoard(), {{0, 0, "0*"}, {0, 1, "#"}}));
    advance(3);
    EXPECT_EQ(data().timeLeft, 50);
    EXPECT_FALSE(scene->timerRunning);

    // A hole or an iced cell does not start it.
    runner.tap(cellPoint(0, 0));
    runner.tap(cellPoint(0, 1));
    advance(1.5f);
    EXPECT_FALSE(scene->timerRunning);
    EXPECT_EQ(data().timeLeft, 50);

    // Empty space below the board does.
    runner.tap(eng::Vec2(400, 30));
    EXPECT_TRUE(scene->timerRunning);
    advance(1.01f);
    EXPECT_EQ(data().timeLeft, 49);
    EXPECT_EQ(scene->limitLabel->getString(), "49");
    advance(2);
    EXPECT_EQ(data().timeLeft, 47);
}

TEST_F(MovesTest, BringDownPieceMovesOnlyWhenTheOtherBallCompletesTheLine)
{
    constexpr int kBringDownLevel = 14;
    // Accepted: the 0 moving into the piece's cell completes 0 0 0 in column 2.
    start(kBringDownLevel,
          withCells(fillerBoard(), {{3, 2, "D0"}, {3, 3, "0"}, {1, 2, "0"}, {2, 2, "0"}}));
    drag(3, 2, 3, 3);
    advance(0.2f);
    EXPECT_EQ(movesLeft(), 19);
    EXPECT_EQ(scene->getCell(3, 3)->ball->kind, BallKind::Piece);
    ASSERT_TRUE(settle());

    // Refused: the piece itself would complete a line of pieces.
    restart();
    start(kBringDownLevel,
          withCells(fillerBoard(), {{3, 3, "D0"}, {3, 2, "1"}, {1, 2, "D0"}, {2, 2, "D0"}}));
    drag(3, 3, 3, 2);
    advance(0.2f);
    EXPECT_EQ(effects(), std::vector<std::string>{"wrongmove"});
    EXPECT_EQ(movesLeft(), 20);
}
} // namespace
