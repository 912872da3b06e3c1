// The board: building it for a level, the tutorial board, and the refill
// with its gravity, waits and falls.
#include "tests/puzzle/PuzzleFixture.h"

#include "puzzle/LevelTarget.h"

#include <map>

namespace {
constexpr int kPlainLevel = 10;
// The clock moves in whole frames: an event is seen at the end of its frame.
constexpr double kOneFrame = 1.0 / 60 + 1e-4;

class BoardTest : public PuzzleTest {};

TEST_F(BoardTest, FirstLevelStartsOnTheTutorialBoard)
{
    startBuilt(0);
    const char* expected = "1 2 0 1 4 3\n"
                           "0 3 0 0 2 3\n"
                           "2 3 4 2 4 0\n"
                           "0 1 4 0 2 4\n"
                           "4 1 2 3 1 2\n"
                           "1 2 0 3 1 0\n"
                           "4 1 3 4 0 2\n"
                           "0 1 2 3 4 1\n";
    EXPECT_EQ(boardText(), expected);
    EXPECT_EQ(scene->tutorialStep, 1);
}

TEST_F(BoardTest, LevelRecordPlacesHolesAndIce)
{
    // Index 10: holes of pattern 0 in row 5 and pattern 1 in row 1; one ice
    // layer on every cell of rows 2 and 3.
    startBuilt(kPlainLevel);
    const BoardLayout b = layout();
    for (int r = 0; r < kBoardRows; ++r) {
        for (int c = 0; c < kBoardCols; ++c) {
            const bool hole =
                (r == 5 && (c == 1 || c == 4)) || (r == 1 && (c == 1 || c == 3 || c == 4));
            EXPECT_EQ(b.hole[r][c], hole) << r << "," << c;
            EXPECT_EQ(b.ice[r][c], (r == 2 || r == 3) ? 1 : 0) << r << "," << c;
            EXPECT_EQ(scene->getCell(r, c)->tile->occupied, !hole);
        }
    }
    EXPECT_EQ(scene->iceTotal, 12);
    EXPECT_EQ(scene->shovelCount, 2);
    // Ball ids run from 100 in reading order.
    EXPECT_EQ(scene->getCell(0, 0)->ball->id, 100);
    EXPECT_EQ(scene->nextBallId, 100 + 48 - 5);
}

TEST_F(BoardTest, FirstBallsNeverStandSideBySideInOneColour)
{
    for (int level : {1, 2, 3, 5}) {
        SCOPED_TRACE(level);
        startBuilt(level);
        const BoardLayout b = layout();
        for (int r = 0; r < kBoardRows; ++r) {
            for (int c = 1; c < kBoardCols; ++c) {
                if (!b.hole[r][c] && !b.hole[r][c - 1]) {
                    EXPECT_NE(b.colour[r][c], b.colour[r][c - 1]) << r << "," << c;
                }
            }
            if (r > 0 && !b.hole[r][0] && !b.hole[r - 1][0]) {
                EXPECT_NE(b.colour[r][0], b.colour[r - 1][0]) << "row " << r;
            }
        }
        restart();
    }
}

// Times, from the refill's start, at which each new ball shows and lands.
struct Fall {
    double shown = -1, landed = -1;
};

// The refill is started by hand on a board with empty tiles in column `col`.
std::map<int, Fall> timeFalls(eng::HeadlessRunner& runner, Orblixgamescene& s, int col)
{
    std::map<int, Fall> falls;
    std::vector<int> emptyRows;
    for (int r = 0; r < kBoardRows; ++r)
        if (!s.getCell(r, col)->tile->occupied && !s.getCell(r, col)->tile->hole)
            emptyRows.push_back(r);
    s.unschedule(Orblixgamescene::kCascadeCheckKey);
    const double t0 = runner.now();
    s.Setballs();
    runner.advanceUntil(
        [&] {
            for (int r : emptyRows) {
                eng::Sprite* sprite = s.getCell(r, col)->ball->sprite.get();
                Fall& f = falls[r];
                if (f.shown < 0 && sprite->isVisible()) f.shown = runner.now() - t0;
                if (f.landed < 0 && sprite->getPosition() == s.cellCentre(r, col))
                    f.landed = runner.now() - t0;
            }
            return s.pendingFalls == 0;
        },
        5);
    return falls;
}

TEST_F(BoardTest, NewBallsWaitLongerAndFallFasterOneAfterAnother)
{
    start(
        kPlainLevel,
        withCells(fillerBoard(),
                  {{0, 0, "."}, {1, 0, "."}, {2, 0, "."}, {3, 0, "."}, {4, 0, "."}, {5, 0, "."}}));
    const std::map<int, Fall> falls = timeFalls(runner, *scene, 0);
    // The lowest new ball first: waits 0.5, 0.7, ... 1.5 s; falls 0.4, 0.37, ... 0.25 s.
    for (int i = 0; i < 6; ++i) {
        const int row = 5 - i;
        const double wait = 0.5 + 0.2 * i, fall = 0.4 - 0.03 * i;
        EXPECT_NEAR(falls.at(row).shown, wait, kOneFrame) << "row " << row;
        EXPECT_NEAR(falls.at(row).landed, wait + fall, kOneFrame) << "row " << row;
    }
}

TEST_F(BoardTest, TopCellAloneFillsInSixteenHundredthsAfterHalfASecond)
{
    start(kPlainLevel, withCells(fillerBoard(), {{0, 2, "."}}));
    const std::map<int, Fall> falls = timeFalls(runner, *scene, 2);
    EXPECT_NEAR(falls.at(0).shown, 0.5, kOneFrame);
    EXPECT_NEAR(falls.at(0).landed, 0.66, kOneFrame);
}

TEST_F(BoardTest, GravityMovesBallsPastHolesNeverIntoThem)
{
    // Column 1: 1 2 1 # # 0 0 0 - the line at the bottom goes at level start.
    start(kPlainLevel, withCells(fillerBoard(), {{0, 1, "1"},
                                                 {1, 1, "2"},
                                                 {2, 1, "1"},
                                                 {3, 1, "#"},
                                                 {4, 1, "#"},
                                                 {5, 1, "0"},
                                                 {6, 1, "0"},
                                                 {7, 1, "0"}}));
    queueDraws({0, 1, 0}); // the three new balls, lowest first
    advance(3);
    const BoardLayout b = layout();
    const int expected[kBoardRows] = {0, 1, 0, -1, -1, 1, 2, 1};
    for (int r = 0; r < kBoardRows; ++r)
        EXPECT_EQ(b.colour[r][1], expected[r]) << "row " << r;
    EXPECT_TRUE(b.hole[3][1] && b.hole[4][1]);
    EXPECT_FALSE(scene->getCell(3, 1)->tile->occupied);
}

TEST_F(BoardTest, BringDownPiecesAtMostOnePerMoveAndNeverBeyondTheTarget)
{
    constexpr int kBringDownLevel = 14; // one piece of each kind to bring down
    start(kBringDownLevel,
          withCells(fillerBoard(), {{7, 0, "0"}, {7, 1, "0"}, {7, 2, "1"}, {6, 2, "0"}}));
    // First new ball: colour, odd chance, target 0 -> a piece; the next
    // balls draw only their colours.
    queueDraws({1, 1, 0, 2, 0});
    drag(6, 2, 7, 2);
    ASSERT_TRUE(settle());
    auto piecesOfKind = [&](int k) {
        int n = 0;
        const BoardLayout b = layout();
        for (auto& row : b.colour)
            for (int code : row)
                n += code == BallColour::PieceBase + k;
        return n;
    };
    EXPECT_EQ(piecesOfKind(0), 1);
    EXPECT_EQ(scene->getCell(0, 0)->ball->kind, BallKind::Piece);
    EXPECT_EQ(scene->getCell(0, 1)->ball->colour, 2);
    EXPECT_EQ(scene->getCell(0, 2)->ball->colour, 0);
    EXPECT_EQ(scene->targets[0]->spawned, 1);

    // Another move whose every chance names the full target 0: no second piece 0.
    for (int i = 0; i < 16; ++i)
        queueDraws({static_cast<uint32_t>(i % 3), 1, 0});
    ASSERT_EQ(scene->hintPair.size(), 2u);
    drag(scene->hintPair[0]->hintRow, scene->hintPair[0]->hintCol, scene->hintPair[1]->hintRow,
         scene->hintPair[1]->hintCol);
    ASSERT_TRUE(settle());
    EXPECT_EQ(piecesOfKind(0), 1);
    EXPECT_EQ(scene->targets[0]->spawned, 1);
}

TEST(BoardLayoutText, RoundTripsAndRefusesMalformedBoards)
{
    const std::string text = "0 1 2 3 4 #\n"
                             "0c 1r 2b 3o P D0\n"
                             "D1 0* 1** . 4 4\n"
                             "3 4 3 4 3 4\n"
                             "4 3 4 3 4 3\n"
                             "3 4 3 4 3 4\n"
                             "4 3 4 3 4 3\n"
                             "3 4 3 4 3 4\n";
    std::optional<BoardLayout> b = BoardLayout::parse(text);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->toText(), text);
    EXPECT_TRUE(b->hole[0][5]);
    EXPECT_EQ(b->kind[1][3], BallKind::Oyster);
    EXPECT_EQ(b->colour[1][3], 9);
    EXPECT_EQ(b->colour[1][5], 20);
    EXPECT_EQ(b->ice[2][2], 2);

    struct Bad {
        const char* what;
        std::string text;
    };
    const Bad bad[] = {
        {"seven rows", text.substr(0, text.rfind("3 4 3 4 3 4\n"))},
        {"five cells", "0 1 2 3 4\n" + text.substr(text.find('\n') + 1)},
        {"unknown cell", "0 1 2 3 9 #\n" + text.substr(text.find('\n') + 1)},
        {"three ice layers", "0*** 1 2 3 4 #\n" + text.substr(text.find('\n') + 1)},
        {"ice on a hole", "0 1 2 3 4 #*\n" + text.substr(text.find('\n') + 1)},
    };
    for (const Bad& c : bad) {
        std::string error;
        EXPECT_FALSE(BoardLayout::parse(c.text, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}
} // namespace
