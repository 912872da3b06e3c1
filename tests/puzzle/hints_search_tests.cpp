// The possible-move search: which swap it finds (the hint, and the move the
// bonus moves play) in its order of patterns and candidates, which swaps it
// refuses, and the hint that pulses after two quiet seconds.
#include "tests/puzzle/PuzzleFixture.h"

#include "engine/Random.h"
#include "engine/Sprite.h"

namespace {
constexpr int kPlainLevel = 10;

class HintSearchTest : public PuzzleTest {
protected:
    struct Cell {
        int row, col;
        bool operator==(const Cell&) const = default;
    };
    // The hint pair as positions: the ball to move, then the cell it goes to.
    std::pair<Cell, Cell> hint() const
    {
        if (scene->hintPair.size() != 2) return {{-1, -1}, {-1, -1}};
        const ballDetails* x = scene->hintPair[0].get();
        const ballDetails* a = scene->hintPair[1].get();
        EXPECT_EQ(x, scene->getCell(x->hintRow, x->hintCol)->ball.get());
        EXPECT_EQ(a, scene->getCell(a->hintRow, a->hintCol)->ball.get());
        return {{x->hintRow, x->hintCol}, {a->hintRow, a->hintCol}};
    }
};

TEST_F(HintSearchTest, TheFirstPatternInOrderDecidesTheHint)
{
    struct Case {
        const char* what;
        std::initializer_list<CellEdit> edits;
        Cell x, a;
    };
    const Case cases[] = {
        {"1 column gap, x from the left", {{0, 0, "3"}}, {1, 1}, {1, 0}},
        {"2 column run end walking up, x from beyond", {{1, 0, "1"}}, {1, 0}, {2, 0}},
        {"3 column run end walking down", {{0, 1, "3"}}, {2, 0}, {2, 1}},
        {"4 row gap, x from below", {{0, 5, "3"}}, {1, 4}, {0, 4}},
        {"5 row run end walking right", {{0, 3, "0"}}, {0, 3}, {0, 2}},
        {"6 row run end walking left", {{0, 4, "4"}}, {0, 2}, {0, 3}},
        {"a column gap near the top before a row move near the bottom",
         {{2, 4, "0"}, {6, 0, "2"}},
         {1, 3},
         {1, 4}},
        {"both sides of a gap fit: the left one", {{2, 1, "0"}, {1, 2, "0"}}, {1, 0}, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start(kPlainLevel, withCells(kNoMoveBoard, c.edits));
        ASSERT_FALSE(scene->busy) << "the board has a move and is not reshuffled";
        EXPECT_TRUE(scene->CheckPossiblemoves());
        EXPECT_EQ(hint(), std::make_pair(c.x, c.a));
        restart();
    }
}

// The only swap of the board moves the 1 at (5, 1) left into (5, 0), beside
// the 1s at (3, 0) and (4, 0).
TEST_F(HintSearchTest, SwapsThatTheHintMayNotOfferCountAsNoMove)
{
    const std::string onlySwap = withCells(kNoMoveBoard, {{5, 1, "1"}});
    struct Case {
        const char* what;
        std::string board;
        bool found;
    };
    const Case cases[] = {
        {"the plain swap", onlySwap, true},
        {"ice on the ball to move", withCells(onlySwap, {{5, 1, "1*"}}), false},
        {"ice on the cell it moves into", withCells(onlySwap, {{5, 0, "3**"}}), false},
        {"ice on a ball of the line", withCells(onlySwap, {{4, 0, "1*"}}), true},
        {"three pearls", withCells(kNoMoveBoard, {{7, 0, "P"}, {7, 1, "P"}, {6, 2, "P"}}), false},
        {"three pieces", withCells(kNoMoveBoard, {{7, 0, "D0"}, {7, 1, "D0"}, {6, 2, "D0"}}),
         false},
        {"three oysters", withCells(kNoMoveBoard, {{7, 0, "2o"}, {7, 1, "2o"}, {6, 2, "2o"}}),
         true},
        // The swap of (0, 3) and (1, 3) makes 0 0 # 0 in row 0: a line to the
        // swap, which steps over holes, but not a pattern of the search.
        {"a hole between the line's balls", withCells(kNoMoveBoard, {{0, 2, "#"}, {0, 0, "1"}}),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        random->drawn = 0;
        start(kPlainLevel, c.board);
        if (c.found) {
            EXPECT_FALSE(scene->busy);
            EXPECT_EQ(random->drawn, 0);
            EXPECT_TRUE(scene->CheckPossiblemoves());
            EXPECT_EQ(scene->hintPair.size(), 2u);
        } else {
            // The level start found no move and reshuffled at once: a draw per ball.
            EXPECT_TRUE(scene->busy);
            EXPECT_GE(random->drawn, 47);
        }
        restart();
    }
}

// The search written out as the rules read, over the screen's own records,
// one candidate at a time through isValidMove.
bool referenceSearch(Orblixgamescene& s)
{
    auto inside = [](int r, int c) { return r >= 0 && r < kBoardRows && c >= 0 && c < kBoardCols; };
    auto colour = [&](int r, int c) { return s.board[r][c]->ball->colour; };
    using XS = std::vector<std::pair<int, int>>;
    auto tryAll = [&](int aR, int aC, int bR, int bC, const XS& xs) {
        for (auto [xR, xC] : xs) {
            if (!inside(xR, xC)) continue;
            if (s.isValidMove(s.board[aR][aC]->ball.get(), s.board[bR][bC]->ball.get(),
                              s.board[aR][aC]->tile.get(), aR, aC, xR, xC))
                return true;
        }
        return false;
    };
    // Walks a line of cells; at each run end (the first cell after two or
    // more equal codes) tries the candidates `xs(a, b)` gives.
    auto walk = [&](std::vector<std::pair<int, int>> cells, auto xs) {
        int prev = colour(cells[0].first, cells[0].second), run = 1;
        for (size_t i = 1; i < cells.size(); ++i) {
            const auto [r, c] = cells[i];
            const int v = colour(r, c);
            if (v == prev && v != -1) {
                ++run;
                continue;
            }
            if (run >= 2 && tryAll(r, c, cells[i - 1].first, cells[i - 1].second, xs(r, c)))
                return true;
            prev = v, run = 1;
        }
        return false;
    };
    auto column = [](int c, bool up) {
        std::vector<std::pair<int, int>> v;
        for (int i = 0; i < kBoardRows; ++i)
            v.push_back({up ? kBoardRows - 1 - i : i, c});
        return v;
    };
    auto row = [](int r, bool right) {
        std::vector<std::pair<int, int>> v;
        for (int i = 0; i < kBoardCols; ++i)
            v.push_back({r, right ? i : kBoardCols - 1 - i});
        return v;
    };

    // checkCol
    s.hintPair.clear();
    for (int c = 0; c < kBoardCols; ++c)
        for (int r = 5; r >= 0; --r)
            if (colour(r, c) != -1 && colour(r, c) == colour(r + 2, c) &&
                colour(r + 1, c) != colour(r, c) && colour(r + 1, c) != -1 &&
                tryAll(r + 1, c, r + 2, c, {{r + 1, c - 1}, {r + 1, c + 1}}))
                return true;
    for (int c = 0; c < kBoardCols; ++c)
        if (walk(column(c, true), [](int k, int c) {
                return XS{{k, c + 1}, {k, c - 1}, {k - 1, c}};
            }))
            return true;
    for (int c = 0; c < kBoardCols; ++c)
        if (walk(column(c, false), [](int k, int c) {
                return XS{{k, c + 1}, {k, c - 1}, {k + 1, c}};
            }))
            return true;
    // checkRow
    s.hintPair.clear();
    for (int r = kBoardRows - 1; r >= 0; --r)
        for (int c = 2; c < kBoardCols; ++c)
            if (colour(r, c) != -1 && colour(r, c) == colour(r, c - 2) &&
                colour(r, c - 1) != colour(r, c) && colour(r, c - 1) != -1 &&
                tryAll(r, c - 1, r, c - 2, {{r + 1, c - 1}, {r - 1, c - 1}}))
                return true;
    for (int r = kBoardRows - 1; r >= 0; --r)
        if (walk(row(r, true), [](int r, int k) { return XS{{r + 1, k}, {r - 1, k}, {r, k + 1}}; }))
            return true;
    for (int r = kBoardRows - 1; r >= 0; --r)
        if (walk(row(r, false), [](int r, int k) {
                return XS{{r + 1, k}, {r - 1, k}, {r, k - 1}};
            }))
            return true;
    return false;
}

// Boards drawn at random, from crowded with moves to nearly without, with
// holes, ice, oysters, pearls and pieces: the search and the rules written
// out agree on every one, to the swap.
TEST_F(HintSearchTest, AgreesWithTheRulesWrittenOutOnRandomBoards)
{
    start(kPlainLevel, fillerBoard());
    auto rng = eng::makeSeededRandom(2024);
    auto draw = [&](uint32_t n) { return static_cast<int>(rng->next() % n); };
    int found = 0;
    for (int round = 0; round < 3000; ++round) {
        // 3 to 10 codes: the plain colours, then oysters.
        const uint32_t codes = 3 + static_cast<uint32_t>(round % 8);
        for (int r = 0; r < kBoardRows; ++r) {
            for (int c = 0; c < kBoardCols; ++c) {
                BackGroundimage* tile = scene->getCell(r, c)->tile.get();
                ballDetails* ball = scene->getCell(r, c)->ball.get();
                tile->hole = draw(12) == 0;
                tile->iceLayers.clear();
                if (!tile->hole && draw(5) == 0) tile->iceLayers.push_back(eng::Sprite::create());
                const int roll = draw(30);
                const int code = draw(codes);
                if (tile->hole) {
                    ball->colour = BallColour::None, ball->kind = BallKind::Plain;
                } else if (roll == 0) {
                    ball->colour = BallColour::Pearl, ball->kind = BallKind::Pearl;
                } else if (roll == 1) {
                    ball->colour = BallColour::PieceBase + draw(2), ball->kind = BallKind::Piece;
                } else if (code >= BallColour::PlainCount) {
                    ball->colour = BallColour::OysterBase + code - BallColour::PlainCount;
                    ball->kind = BallKind::Oyster;
                } else {
                    ball->colour = code,
                    ball->kind = draw(10) == 0 ? BallKind::RowClearer : BallKind::Plain;
                }
            }
        }
        const bool expected = referenceSearch(*scene);
        const auto expectedPair = hint();
        ASSERT_EQ(scene->CheckPossiblemoves(), expected) << "round " << round << "\n"
                                                         << boardText();
        ASSERT_EQ(hint(), expectedPair) << "round " << round << "\n" << boardText();
        // Each half alone gives what it gives inside the whole search.
        if (scene->checkCol()) {
            EXPECT_EQ(hint(), expectedPair);
        } else {
            EXPECT_EQ(scene->checkRow(), expected);
            EXPECT_EQ(hint(), expectedPair);
        }
        found += expected;
    }
    // Both outcomes were met often.
    EXPECT_GT(found, 300);
    EXPECT_LT(found, 2700);
}

TEST_F(HintSearchTest, HintPulsesAfterTwoQuietSecondsUntilATouch)
{
    start(kPlainLevel, fillerBoard());
    ASSERT_TRUE(settle());
    ASSERT_EQ(scene->hintPair.size(), 2u);
    drag(scene->hintPair[0]->hintRow, scene->hintPair[0]->hintCol, scene->hintPair[1]->hintRow,
         scene->hintPair[1]->hintCol);
    ASSERT_TRUE(settle()); // the turn ends: the quiet time starts now
    ASSERT_EQ(scene->hintPair.size(), 2u);
    eng::Sprite* x = scene->hintPair[0]->sprite.get();
    eng::Sprite* a = scene->hintPair[1]->sprite.get();

    advance(1.9f);
    EXPECT_FALSE(scene->hintShowing);
    EXPECT_FLOAT_EQ(x->getScale(), 1.0f);
    advance(0.2f);
    EXPECT_TRUE(scene->hintShowing);

    // Pulses every 0.4 s: down to 0.7 in 0.2 s, back to 1 in 0.2 s.
    float lowest = 1;
    for (int i = 0; i < 60; ++i) { // 1 s
        advance(eng::HeadlessRunner::kFrame);
        lowest = std::min(lowest, x->getScale());
        EXPECT_FLOAT_EQ(x->getScale(), a->getScale());
    }
    EXPECT_NEAR(lowest, 0.7f, 0.02f);

    // A touch stops the pulse and forgets the pair.
    runner.touchBegan(eng::Vec2(20, 20));
    runner.touchEnded(eng::Vec2(20, 20));
    EXPECT_FALSE(scene->hintShowing);
    EXPECT_TRUE(scene->hintPair.empty());
    EXPECT_FLOAT_EQ(x->getScale(), 1.0f);
    EXPECT_FLOAT_EQ(a->getScale(), 1.0f);
    advance(1);
    EXPECT_FLOAT_EQ(x->getScale(), 1.0f);
}
} // namespace
