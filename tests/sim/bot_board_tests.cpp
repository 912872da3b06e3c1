// The bots' reading of the swap rule: which drags the game lets stand and
// what they line up, on hand-made boards, and against the game itself on
// random boards played through real touches.
#include "tests/sim/BoardScreen.h"
#include "tools/sim/Bot.h"
#include "tools/sim/BotBoard.h"

#include "puzzle/Gamelogic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <sstream>

namespace {

// Colours 2, 3, 4 running along the diagonals: no swap lines anything up,
// so colours 0 and 1 written over it make the only moves.
std::string noMoveBoard(std::initializer_list<std::pair<std::pair<int, int>, const char*>> cells)
{
    // Each cell first gets 2 + (r + c) % 3, so neighbours in a row or column always differ and a
    // colour returns at every third cell: row 0 starts 2 3 4 2. The given tokens then replace
    // their cells, and the grid is joined into one line of text per row for BoardLayout::parse.
    std::vector<std::vector<std::string>> grid(kBoardRows, std::vector<std::string>(kBoardCols));
    for (int r = 0; r < kBoardRows; ++r)
        for (int c = 0; c < kBoardCols; ++c)
            grid[r][c] = std::to_string(2 + (r + c) % 3);
    for (const auto& [at, token] : cells)
        grid[at.first][at.second] = token;
    std::string text;
    for (const auto& row : grid) {
        for (size_t c = 0; c < row.size(); ++c)
            text += (c ? " " : "") + row[c];
        text += '\n';
    }
    return text;
}

// Builds the bots' view from text alone, with no game running. bringDown has to be passed in
// because it is a property of the level, which the text does not carry.
sim::BoardView viewOf(const std::string& text, bool bringDown = false)
{
    std::string error;
    const std::optional<BoardLayout> layout = BoardLayout::parse(text, &error);
    EXPECT_TRUE(layout) << error;
    sim::BoardView v;
    // EXPECT_TRUE does not stop the test, so a text that failed to parse must not reach the
    // dereferences below; a blank view goes back instead.
    if (!layout) return v;
    for (int r = 0; r < kBoardRows; ++r) {
        for (int c = 0; c < kBoardCols; ++c) {
            v.hole[r][c] = layout->hole[r][c];
            v.ice[r][c] = layout->ice[r][c];
            v.colour[r][c] = layout->hole[r][c] ? BallColour::None : layout->colour[r][c];
            v.kind[r][c] = layout->kind[r][c];
        }
    }
    v.bringDownLevel = bringDown;
    return v;
}

// nullopt means the bots expect the game to undo this drag, since acceptedSwaps lists the ones
// that stand.
std::optional<sim::SwapOption> find(const sim::BoardView& v, sim::Swap s)
{
    for (const sim::SwapOption& o : sim::acceptedSwaps(v))
        if (o.swap == s) return o;
    return std::nullopt;
}

TEST(AcceptedSwaps, TheBackgroundBoardHasNone)
{
    // The other cases rest on this: if the background had a move of its own, a drag could stand
    // for a reason its case is not about.
    EXPECT_TRUE(sim::acceptedSwaps(viewOf(noMoveBoard({}))).empty());
}

struct SwapCase {
    const char* name;
    std::string board;
    bool bringDown;
    // Start row, start column, end row, end column.
    sim::Swap swap;
    bool stands;
    int length; // of the judged line, when it stands
};

TEST(AcceptedSwaps, FollowTheGamesSwapRule)
{
    // In the first case the 0 at (6, 2) drops to (7, 2) and row 7 begins 0 0 0, a line of 3. The
    // second drags the other ball of that pair, and the 0 it pushes down makes the same line, so
    // either ball may complete it. Ice blocks a drag at either of its two ends but not elsewhere
    // in the line. A hole adds nothing to the length: 0 # 0 0 counts 3. On a bring-down level a
    // piece forms no line, but a ball that does may push it aside.
    const SwapCase cases[] = {
        {"a ball moved into a row of two",
         noMoveBoard({{{7, 0}, "0"}, {{7, 1}, "0"}, {{6, 2}, "0"}}),
         false,
         {6, 2, 7, 2},
         true,
         3},
        {"the same drag the other way",
         noMoveBoard({{{7, 0}, "0"}, {{7, 1}, "0"}, {{6, 2}, "0"}}),
         false,
         {7, 2, 6, 2},
         true,
         3},
        {"two balls of one colour",
         noMoveBoard({{{7, 0}, "0"}, {{7, 1}, "0"}, {{7, 2}, "0"}}),
         false,
         {7, 1, 7, 2},
         false,
         0},
        {"the moving ball is iced",
         noMoveBoard({{{7, 0}, "0"}, {{7, 1}, "0"}, {{6, 2}, "0*"}}),
         false,
         {6, 2, 7, 2},
         false,
         0},
        {"the cell moved into is iced",
         noMoveBoard({{{7, 0}, "0"}, {{7, 1}, "0"}, {{6, 2}, "0"}, {{7, 2}, "3**"}}),
         false,
         {6, 2, 7, 2},
         false,
         0},
        {"ice under another ball of the line",
         noMoveBoard({{{7, 0}, "0*"}, {{7, 1}, "0"}, {{6, 2}, "0"}}),
         false,
         {6, 2, 7, 2},
         true,
         3},
        {"a hole in the line is stepped over",
         noMoveBoard({{{7, 0}, "0"}, {{7, 1}, "#"}, {{7, 2}, "0"}, {{6, 3}, "0"}}),
         false,
         {6, 3, 7, 3},
         true,
         3},
        {"a hole cannot be swapped",
         noMoveBoard({{{7, 0}, "0"}, {{7, 1}, "0"}, {{7, 2}, "#"}}),
         false,
         {6, 2, 7, 2},
         false,
         0},
        // The ball leaving a cell is not counted there: 0 over 1 over 0 0
        // swapped down gives a line of three, not four.
        {"the cell left holds the other ball",
         noMoveBoard({{{3, 0}, "0"}, {{4, 0}, "1"}, {{5, 0}, "0"}, {{6, 0}, "0"}}),
         false,
         {3, 0, 4, 0},
         true,
         3},
        {"four in a row",
         noMoveBoard({{{7, 0}, "0"}, {{7, 1}, "0"}, {{6, 2}, "0"}, {{7, 3}, "0"}}),
         false,
         {6, 2, 7, 2},
         true,
         4},
        {"a piece that completes a line itself",
         noMoveBoard({{{7, 0}, "D0"}, {{7, 1}, "D0"}, {{6, 2}, "D0"}}),
         true,
         {6, 2, 7, 2},
         false,
         0},
        {"a piece moved by the ball that completes the line",
         noMoveBoard({{{6, 0}, "0"}, {{6, 1}, "0"}, {{6, 2}, "D0"}, {{7, 2}, "0"}}),
         true,
         {6, 2, 7, 2},
         true,
         3},
    };
    for (const SwapCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<sim::SwapOption> o = find(viewOf(c.board, c.bringDown), c.swap);
        EXPECT_EQ(o.has_value(), c.stands);
        // A drag that stands against expectation has already failed above and has no length to
        // compare.
        if (o && c.stands) {
            EXPECT_EQ(o->judged.length, c.length);
        }
    }
}

TEST(GreedyWorth, PrefersSpecialsThenLengthThenLowLines)
{
    // A line of four high up, a line of three at the bottom, a line of three high up.
    const sim::BoardView v = viewOf(noMoveBoard({{{0, 0}, "0"},
                                                 {{0, 1}, "0"},
                                                 {{1, 2}, "0"},
                                                 {{0, 3}, "0"},
                                                 {{7, 0}, "1"},
                                                 {{7, 1}, "1"},
                                                 {{6, 2}, "1"},
                                                 {{2, 0}, "1"},
                                                 {{2, 1}, "1"},
                                                 {{3, 2}, "1"}}));
    // A drag that is not accepted fails the test and counts as -1, so the empty optional is not
    // dereferenced.
    const auto worth = [&](sim::Swap s) {
        const std::optional<sim::SwapOption> o = find(v, s);
        EXPECT_TRUE(o.has_value());
        return o ? sim::greedyWorth(v, *o) : -1;
    };
    // The drags complete four 0s in row 0, three 1s in row 7 and three 1s in row 2. Four at the
    // very top must beat three at the bottom, so length outweighs height; between the two threes
    // the lower row must win.
    const int four = worth({1, 2, 0, 2}), low = worth({6, 2, 7, 2}), high = worth({3, 2, 2, 2});
    EXPECT_GT(four, low);
    EXPECT_GT(low, high);
}

// ---- against the game ----

// A random board without lines: holes, ice and (on bring-down levels) pieces.
BoardLayout randomBoard(std::mt19937& rng, bool pieces)
{
    // All numbers come from one generator in a fixed order, so adding or removing a single draw
    // changes the rest of this board and the boards after it.
    BoardLayout b;
    std::uniform_int_distribution<int> colour(0, 4), percent(0, 99);
    auto same = [&](int r1, int c1, int r2, int c2) {
        return !b.hole[r1][c1] && !b.hole[r2][c2] && b.colour[r1][c1] == b.colour[r2][c2];
    };
    for (int r = 0; r < kBoardRows; ++r) {
        for (int c = 0; c < kBoardCols; ++c) {
            // Draws 0 to 7 out of 0 to 99 make a hole, so about 8 cells in 100.
            b.hole[r][c] = percent(rng) < 8;
            if (b.hole[r][c]) {
                b.colour[r][c] = BallColour::None;
                continue;
            }
            // About one ball in ten is iced, and a second draw decides between 1 and 2.
            b.ice[r][c] = percent(rng) < 10 ? 1 + percent(rng) % 2 : 0;
            // Redraws while the colour would end a run of three with the two cells to the left or
            // the two above. That bars at most two of the five colours, so the loop can finish.
            // same() is false for a hole, so a line reaching across one is not caught here; the
            // caller's probe drops a board that the game changes at the start.
            do {
                b.colour[r][c] = colour(rng);
            } while ((c >= 2 && same(r, c, r, c - 1) && same(r, c - 1, r, c - 2)) ||
                     (r >= 2 && same(r, c, r - 1, c) && same(r - 1, c, r - 2, c)));
        }
    }
    if (pieces) {
        // Two tries, kept to rows 0 to 5. A try that lands on a hole is dropped and the second may
        // land on the first, so a board can end up with two pieces, one or none.
        for (int k = 0; k < 2; ++k) {
            const int r = percent(rng) % 6, c = percent(rng) % kBoardCols;
            if (b.hole[r][c]) continue;
            b.colour[r][c] = BallColour::PieceBase + k;
            b.kind[r][c] = BallKind::Piece;
        }
    }
    return b;
}

// A hole counts as None on both sides, whatever colour the layout holds there. kind is not
// compared.
bool sameBoard(const sim::BoardView& v, const BoardLayout& b)
{
    for (int r = 0; r < kBoardRows; ++r)
        for (int c = 0; c < kBoardCols; ++c)
            if (v.colour[r][c] != (b.hole[r][c] ? BallColour::None : b.colour[r][c]) ||
                v.ice[r][c] != b.ice[r][c] || v.hole[r][c] != b.hole[r][c])
                return false;
    return true;
}

TEST(AcceptedSwaps, AgreeWithTheGameOnRandomBoards)
{
    // The fixed seed gives the same boards on each run with the same standard library.
    std::mt19937 rng(2024);
    const int levels[] = {firstLevelOfType(Gamelogic::MOVES), firstLevelOfType(Gamelogic::bDown1),
                          firstLevelOfType(Gamelogic::COLLECT1)};
    int compared = 0, stood = 0;
    for (int level : levels) {
        // firstLevelOfType gives -1 for a missing type, which would index before the start of
        // Rules.
        ASSERT_GE(level, 0);
        const bool pieces = Gamelogic::Rules[level][0] == Gamelogic::bDown1;
        for (int boardNo = 0; boardNo < 2; ++boardNo) {
            const BoardLayout board = randomBoard(rng, pieces);
            sim::BoardView view;
            {
                // A board the level start would reshuffle or clear tells nothing.
                BoardScreen probe(level, board);
                // The same 0.3 seconds that each screen below gets, so the view read here
                // describes the board those drags start from.
                probe.advance(0.3f);
                view = sim::readBoard(probe.scene());
                if (!sameBoard(view, board)) continue;
            }
            // Worked out once, for the board as it starts. It holds for every drag below because
            // each is made on that board: a refused drag slides back, and an accepted one throws
            // its screen away.
            const std::vector<sim::SwapOption> expected = sim::acceptedSwaps(view);
            std::unique_ptr<BoardScreen> screen;
            for (int r = 0; r < kBoardRows; ++r) {
                for (int c = 0; c < kBoardCols; ++c) {
                    // Right, left, up and down, so each pair of neighbours is dragged both ways
                    // and either ball gets to be the one that moves.
                    const int dirs[4][2] = {{0, 1}, {0, -1}, {-1, 0}, {1, 0}};
                    for (const auto& d : dirs) {
                        const sim::Swap s{r, c, r + d[0], c + d[1]};
                        if (!view.inside(s.r2, s.c2)) continue;
                        // A screen is started only when a drag needs one: at the first drag and
                        // after each accepted one.
                        if (!screen) {
                            screen = std::make_unique<BoardScreen>(level, board);
                            screen->advance(0.3f);
                        }
                        screen->drag(s.r1, s.c1, s.r2, s.c2);
                        screen->advance(0.2f);
                        // Read 0.2 seconds after the drag, when a turn in progress means that the
                        // game let the swap stand.
                        const bool gameStands = screen->scene().turnInProgress;
                        const bool botStands =
                            std::any_of(expected.begin(), expected.end(),
                                        [&](const sim::SwapOption& o) { return o.swap == s; });
                        EXPECT_EQ(botStands, gameStands)
                            << "level " << level << " swap " << s.r1 << "," << s.c1 << " -> "
                            << s.r2 << "," << s.c2 << " on\n"
                            << board.toText();
                        ++compared;
                        if (gameStands) {
                            ++stood;
                            screen.reset(); // the board has changed
                        } else {
                            screen->advance(0.2f); // the slide back
                        }
                    }
                }
            }
        }
    }
    // Agreement proves little if most boards were skipped or hardly a drag stood, so the test also
    // demands enough comparisons and enough accepted drags.
    EXPECT_GT(compared, 300);
    EXPECT_GT(stood, 10);
}

} // namespace
