// A board without a move: the "No possible moves" notice, the reshuffle and
// its retry, and the proof over the level table that a reshuffle can always
// reach a board with a move.
#include "tests/puzzle/PuzzleFixture.h"

#include "puzzle/Gamelogic.h"
#include "puzzle/LevelTarget.h"
#include "puzzle/PossibleMoves.h"

#include <algorithm>

namespace {
constexpr int kPlainLevel = 10;
constexpr int kPearlLevel = 17; // moves, no holes, no ice, 3 pearls

// One move: the 1 at (6, 1) down into (7, 1) lines up 1 1 1 in row 7. Its
// refill, with new balls 0, 0 and 4, leaves the board above: no move.
const char* const kLastMoveBoard = "0 3 4 3 0 4\n"
                                   "3 2 1 0 3 1\n"
                                   "1 4 0 2 4 2\n"
                                   "1 3 0 4 3 3\n"
                                   "3 2 2 0 1 1\n"
                                   "4 2 3 3 1 0\n"
                                   "0 1 1 0 2 3\n"
                                   "1 3 1 4 4 1\n";

class ReshuffleTest : public PuzzleTest {
protected:
    // Draws that deal every ball back into its own cell: the pool lists each
    // row from the right, and the cells are dealt in reading order.
    void queueIdentityShuffle()
    {
        for (int r = 0; r < kBoardRows; ++r)
            for (int c = 0; c < kBoardCols; ++c)
                queueDraws({static_cast<uint32_t>(kBoardCols - 1 - c)});
    }
    int ballsOnBoard() const
    {
        int n = 0;
        for (int r = 0; r < kBoardRows; ++r)
            for (int c = 0; c < kBoardCols; ++c)
                n += scene->getCell(r, c)->tile->occupied;
        return n;
    }
};

TEST_F(ReshuffleTest, NoMoveAfterATurnShowsTheNoticeThenReshuffles)
{
    start(kPlainLevel, kLastMoveBoard);
    ASSERT_TRUE(settle());
    queueDraws({0, 0, 4});
    drag(6, 1, 7, 1);
    ASSERT_TRUE(runner.advanceUntil([&] { return runner.isTextVisible("No possible moves"); }, 5));
    EXPECT_EQ(boardText(), kNoMoveBoard);
    EXPECT_TRUE(runner.isTextVisible("Bubbles waiting for auto refresh"));
    EXPECT_TRUE(scene->busy) << "the turn goes on through the reshuffle";
    EXPECT_TRUE(scene->turnInProgress);

    // The bar leaves 0.8 s later and the balls are dealt anew.
    const int drawnBefore = random->drawn;
    advance(0.75f);
    EXPECT_EQ(random->drawn, drawnBefore);
    advance(0.1f);
    EXPECT_EQ(random->drawn, drawnBefore + ballsOnBoard());
    EXPECT_NE(boardText(), kNoMoveBoard);
    EXPECT_TRUE(scene->busy);

    // The reshuffled board's cascade check ends the turn.
    ASSERT_TRUE(settle());
    EXPECT_FALSE(runner.isTextVisible("No possible moves"));
    EXPECT_FALSE(scene->turnInProgress);
    EXPECT_TRUE(scene->CheckPossiblemoves());
}

TEST_F(ReshuffleTest, AReshuffleWithoutAMoveIsRepeatedUntilOneHasAMove)
{
    // The level start finds no move and reshuffles at once; the first deal
    // gives the same board back.
    queueIdentityShuffle();
    start(kPlainLevel, kNoMoveBoard);
    EXPECT_EQ(random->drawn, 48);
    EXPECT_EQ(boardText(), kNoMoveBoard);
    EXPECT_TRUE(scene->busy);

    advance(1.6f);
    EXPECT_EQ(random->drawn, 48);
    advance(0.05f); // 1.62 s after the first deal
    EXPECT_EQ(random->drawn, 96);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(scene->CheckPossiblemoves());
}

TEST_F(ReshuffleTest, AReshuffleKeepsIceInItsCellAndHolesEmpty)
{
    // The board's only swap moves an iced ball: no move, reshuffled at once.
    const std::string board = withCells(kNoMoveBoard, {{5, 1, "1*"}, {2, 2, "#"}});
    start(kPlainLevel, board);
    EXPECT_TRUE(scene->busy);
    EXPECT_EQ(random->drawn, 47);
    const BoardLayout before = *BoardLayout::parse(board);
    const BoardLayout after = layout();
    EXPECT_NE(after.toText(), before.toText());
    for (int r = 0; r < kBoardRows; ++r) {
        for (int c = 0; c < kBoardCols; ++c) {
            EXPECT_EQ(after.ice[r][c], before.ice[r][c]);
            EXPECT_EQ(after.hole[r][c], before.hole[r][c]);
        }
    }
    // Every ball is still there, only in other places.
    auto count = [](const BoardLayout& b, int code) {
        int n = 0;
        for (const auto& row : b.colour)
            n += static_cast<int>(std::count(std::begin(row), std::end(row), code));
        return n;
    };
    for (int code = 0; code < 5; ++code)
        EXPECT_EQ(count(after, code), count(before, code)) << "colour " << code;
    ASSERT_TRUE(settle());
}

// The reshuffle only deals the balls it has again. It can end only because
// every level leaves room for a move in some arrangement of whatever balls
// its board can hold:
//  - the cells (holes fixed, ice at most what the level starts with) have
//    the shape a run end needs: a free cell a, two open cells in a line
//    beyond it, and another free cell beside a;
//  - the balls hold three of one hintable code and one of another. Off pearl
//    levels there are five codes and at most the bring-down pieces that the
//    targets need are not hintable, so 11 hintable balls are enough.
//    On pearl levels ten codes (colours and oysters) need 21, and pearls are
//    not bounded by the rules: a board would need at least (cells - 20)
//    pearls without three of them in a line. Such a board reshuffles until
//    its pearls line up, which the cascade check clears (tested below).
TEST_F(ReshuffleTest, EveryLevelLeavesRoomForAMoveInSomeArrangement)
{
    for (int level = 0; level < Gamelogic::kLevelCount; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        startBuilt(level);
        const MoveGrid grid = snapshotBoard(scene->board);
        int cells = 0;
        for (int r = 0; r < kBoardRows; ++r)
            for (int c = 0; c < kBoardCols; ++c)
                cells += !scene->getCell(r, c)->tile->hole;
        int pieces = 0;
        const int type = Gamelogic::Rules[level][0];
        if (type == Gamelogic::bDown1 || type == Gamelogic::bDown2)
            for (const auto& t : scene->targets)
                pieces += t->needed;
        const bool pearls = type == Gamelogic::Pearl1 || type == Gamelogic::Pearl2;

        EXPECT_TRUE(hasRunEndShape(grid));
        if (pearls) {
            EXPECT_GE(cells, 2 * 10 + 3);
        } else {
            EXPECT_GE(cells - pieces, 2 * 5 + 1) << cells << " cells, " << pieces << " pieces";
        }
        restart();
    }
}

// Pearls never make a hinted move. A board crowded with them (32 pearls,
// none three in a line, and two balls of each of eight other codes) has no
// move in any arrangement: the reshuffle hands the pearl lines it makes to
// the cascade check, whose clearings bring new balls, until a move exists.
TEST_F(ReshuffleTest, APearlCrowdedBoardWithoutAnyMoveStillSettles)
{
    const char* const others[16] = {"0", "0", "1",  "1",  "2",  "2",  "3",  "3",
                                    "4", "4", "0o", "0o", "1o", "1o", "2o", "2o"};
    std::string board;
    int next = 0;
    for (int r = 0; r < kBoardRows; ++r) {
        for (int c = 0; c < kBoardCols; ++c) {
            board += (r + c) % 3 == 0 ? others[next++] : "P";
            board += c + 1 < kBoardCols ? " " : "\n";
        }
    }
    ASSERT_EQ(next, 16);
    start(kPearlLevel, board);
    EXPECT_FALSE(someArrangementHasMove(snapshotBoard(scene->board)));
    EXPECT_TRUE(scene->busy);
    ASSERT_TRUE(settle(120)) << "the reshuffle never ended";
    EXPECT_TRUE(scene->CheckPossiblemoves());
    EXPECT_GE(scene->targets[0]->collected, 3) << "pearls burst in the lines the shuffles made";
}
} // namespace
