// The same level, seed and touches give the same game: the tutorial level
// played with a fixed script of swaps ends on a known board and score.
#include "tests/puzzle/PuzzleFixture.h"

namespace {
class DeterminismTest : public PuzzleTest {};

struct Swap {
    int r1, c1, r2, c2;
};

// Swaps played in order; two of them line up nothing and slide back.
constexpr Swap kScript[] = {
    {6, 1, 5, 1}, {0, 1, 1, 1}, {4, 0, 3, 0}, {0, 0, 0, 1}, {3, 0, 4, 0}, {7, 1, 6, 1},
    {3, 0, 2, 0}, {2, 0, 1, 0}, {7, 5, 7, 4}, {1, 0, 0, 0}, {0, 1, 1, 1}, {4, 1, 3, 1},
};

TEST_F(DeterminismTest, TutorialScriptEndsOnTheGoldenBoardsAndScore)
{
    startBuilt(0);
    advance(0.5f);
    // The board after every settled turn, folded into one value.
    uint64_t turns = 0;
    for (const Swap& s : kScript) {
        if (Orblixgamescene::gameStatus != 0) break;
        drag(s.r1, s.c1, s.r2, s.c2);
        ASSERT_TRUE(settle());
        turns = turns * 1099511628211ull ^ boardHash();
        advance(0.5f);
    }
    ASSERT_TRUE(runner.advanceUntil([&] { return resultDialogOpen(); }, 60));
    SCOPED_TRACE("final board:\n" + boardText());
    EXPECT_EQ(turns, 0x0af1b5ca029bf7faull);
    EXPECT_EQ(boardHash(), 0xac0db23b976bb9e5ull);
    EXPECT_EQ(scene->levelScore, 169);
    EXPECT_EQ(Orblixgamescene::gameStatus, 2); // 169 of 201
}
} // namespace
