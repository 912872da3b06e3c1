// Level features beyond plain matching, played through touches and the
// clock: a pearl level won by clears alone, and bring-down pieces taken off
// the bottom row once the board has settled.
#include "tests/puzzle/PuzzleFixture.h"

#include "puzzle/LevelTarget.h"

namespace {
constexpr int kPearlLevel = 17;     // moves; 3 pearls and a score of 2720 to win
constexpr int kBringDownLevel = 12; // moves; one piece of each kind to bring down

class FeaturesTest : public PuzzleTest {};

// No three oysters ever line up: a row clear turns the oysters of row 7 into
// pearls, and the next clear of that row, chained through a column clear, a
// row clear and another column clear, bursts all three pearls.
TEST_F(FeaturesTest, APearlLevelIsWonByClearsWithoutALineOfOysters)
{
    start(kPearlLevel, withCells(fillerBoard(), {{7, 0, "0r"},
                                                 {7, 1, "0"},
                                                 {7, 2, "1c"},
                                                 {7, 3, "2o"},
                                                 {7, 4, "3"},
                                                 {7, 5, "1o"},
                                                 {6, 0, "1r"},
                                                 {6, 1, "1"},
                                                 {6, 2, "0"},
                                                 {6, 4, "3o"},
                                                 {2, 2, "3r"},
                                                 {2, 4, "3c"}}));
    ASSERT_TRUE(settle());
    ASSERT_EQ(scene->targets.size(), 1u);
    ASSERT_EQ(scene->targets[0]->type, 15);
    data().movesLeft = 1; // this move decides the level

    // 0 0 0 with the row clearer in row 7: the oysters at (7, 3) and (7, 5)
    // become pearls and stay; the rest of the row goes.
    drag(6, 2, 7, 2);
    advance(0.2f);
    EXPECT_EQ(scene->getCell(7, 3)->ball->kind, BallKind::Pearl);
    EXPECT_EQ(scene->getCell(7, 5)->ball->kind, BallKind::Pearl);
    EXPECT_TRUE(scene->getCell(7, 3)->tile->occupied);
    EXPECT_EQ(scene->targets[0]->collected, 0);

    // Row 7 refills by gravity to 1r 1 1c P 3o P: the cascade clears it, the
    // new oyster turns into a pearl and every pearl of the row bursts.
    ASSERT_TRUE(runner.advanceUntil([&] { return scene->targets[0]->collected >= 3; }, 10));
    EXPECT_EQ(scene->targets[0]->collected, 3);
    EXPECT_NE(scene->targets[0]->checkMark, nullptr);

    ASSERT_TRUE(runner.advanceUntil([&] { return Orblixgamescene::gameStatus != 0; }, 30));
    EXPECT_EQ(Orblixgamescene::gameStatus, 1);
    EXPECT_GE(scene->levelScore, scene->targetScore);
}

TEST_F(FeaturesTest, APieceThatReachesTheBottomRowIsTakenWhenTheBoardHasSettled)
{
    // A vertical 0 0 0 in rows 5 to 7 of column 3 takes the cells under the
    // piece at (4, 3), which falls to the bottom row.
    start(kBringDownLevel,
          withCells(fillerBoard(), {{7, 3, "0"}, {6, 3, "0"}, {5, 2, "0"}, {4, 3, "D0"}}));
    ASSERT_TRUE(settle());
    // The three new balls of column 3: a colour, then a chance (even: no piece).
    queueDraws({1, 0, 0, 2, 0, 0, 1, 0, 0});
    drag(5, 2, 5, 3);
    ASSERT_TRUE(runner.advanceUntil(
        [&] { return scene->getCell(7, 3)->ball->kind == BallKind::Piece; }, 5));
    EXPECT_EQ(scene->targets[0]->collected, 0) << "not while the board is still moving";

    ASSERT_TRUE(runner.advanceUntil([&] { return scene->targets[0]->collected == 1; }, 20));
    EXPECT_FALSE(scene->getCell(7, 3)->tile->occupied);
    EXPECT_EQ(scene->targets[0]->label->getString(), "1/1");
    EXPECT_NE(scene->targets[0]->checkMark, nullptr);
    EXPECT_EQ(scene->targets[1]->collected, 0);
    EXPECT_TRUE(scene->busy) << "the refill of the bottom row is part of the turn";

    ASSERT_TRUE(settle());
    EXPECT_TRUE(scene->getCell(7, 3)->tile->occupied);
    EXPECT_EQ(scene->targets[0]->collected, 1);
}
} // namespace
