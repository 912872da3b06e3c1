// The level table: the rows the game is known by, the number of levels of
// each type, and the bounds every record keeps so that the game reads only
// inside its rule tables and every level can be played to its end.
#include "puzzle/Gamelogic.h"
#include "puzzle/LevelGoal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <set>

namespace {

constexpr int kWords = Gamelogic::kRecordWords;

const int* record(int level)
{
    return Gamelogic::Rules[level];
}

TEST(LevelTable, KnownRowsAreExact)
{
    const std::map<int, std::array<int, 16>> known = {
        {0, {1, 0, 100, 0, -1, 10, -1, 0, -1, 0, -1, 0, -1, 0, -1, 0}},
        {3, {3, 0, 300, 3, -1, 20, -1, 0, -1, 0, -1, 0, -1, 0, -1, 0}},
        {7, {2, 0, 350, 0, -1, 50, -1, 0, -1, 0, -1, 0, -1, 0, -1, 0}},
        {9, {4, 0, 800, 1, -1, 100, 1, 2, 1, 1, -1, 0, 0, 4, 0, 5}},
        {10, {1, 0, 600, 0, -1, 25, 0, 5, 1, 1, -1, 0, 0, 2, 0, 3}},
        {14, {8, 0, 800, 0, 0, 20, 0, 4, 1, 3, -1, 0, -1, 0, -1, 0}},
        {16, {9, 0, 700, 0, 0, 60, 1, 2, 1, 1, -1, 0, -1, 3, -1, 4}},
        {19, {6, 0, 400, 0, -1, 30, 0, 4, 1, 3, -1, 0, -1, 0, -1, 0}},
        {20, {7, 0, 300, 0, -1, 150, -1, 0, -1, 0, -1, 0, -1, 0, -1, 0}},
        {45, {4, 0, 2200, 5, -1, 130, 7, 0, -1, 0, -1, 7, 2, 2, 2, 3}},
        {290, {3, 0, 1400, 4, -1, 30, 6, 3, 7, 7, -1, 5, 2, 0, 2, 1}},
    };
    for (const auto& [level, words] : known) {
        SCOPED_TRACE(level);
        EXPECT_TRUE(std::equal(words.begin(), words.end(), record(level)));
    }
}

TEST(LevelTable, HoldsTheNumberOfLevelsOfEachType)
{
    std::map<int, int> count;
    for (int i = 0; i < Gamelogic::kLevelCount; ++i)
        ++count[record(i)[0]];
    const std::map<int, int> expected = {{1, 37}, {2, 24}, {3, 50}, {4, 45},
                                         {6, 47}, {7, 6},  {8, 49}, {9, 33}};
    EXPECT_EQ(count, expected);
}

TEST(LevelTable, LimitsRunFromTenToTwoHundredTen)
{
    int lowest = 1 << 30, highest = 0;
    for (int i = 0; i < Gamelogic::kLevelCount; ++i) {
        lowest = std::min(lowest, record(i)[5]);
        highest = std::max(highest, record(i)[5]);
    }
    EXPECT_EQ(lowest, 10);
    EXPECT_EQ(highest, 210);
}

TEST(LevelTable, EveryRecordStaysInsideTheTablesItPointsInto)
{
    int typeOneWithRowFour = 0;
    for (int i = 0; i < Gamelogic::kLevelCount; ++i) {
        SCOPED_TRACE(i);
        const int* r = record(i);
        const int type = r[0];
        EXPECT_EQ(r[1], 0);
        EXPECT_GE(r[2], 100);
        EXPECT_LE(r[2], 2200);

        const int row = r[3];
        switch (type) {
        case 1:
            EXPECT_TRUE(row == 0 || row == 4);
            typeOneWithRowFour += row == 4;
            break;
        case 2:
        case 6:
        case 7:
            EXPECT_EQ(row, 0);
            break;
        case 3:
        case 4:
            EXPECT_TRUE(row >= 0 && row <= 7);
            break;
        case 8:
        case 9:
            EXPECT_TRUE(row >= 0 && row <= 2);
            break;
        default:
            ADD_FAILURE() << "game type " << type;
        }

        // Hole pair 0 shares its row word with the limit: never set with a
        // limit that would name a board row.
        if (r[4] != -1) {
            EXPECT_GE(r[5], 8);
        }
        for (int w : {4, 6, 8, 10, 12, 14})
            EXPECT_TRUE(r[w] >= -1 && r[w] <= 7) << "pattern word " << w;
        for (int w : {7, 9, 11, 13, 15})
            EXPECT_TRUE(r[w] >= 0 && r[w] <= 7) << "row word " << w;
        for (int w = 16; w < kWords; ++w)
            EXPECT_TRUE(r[w] == -1 || r[w] == 0) << "word " << w;
    }
    EXPECT_EQ(typeOneWithRowFour, 4);
}

// The board a record builds, as far as holes and ice go.
struct BoardShape {
    bool hole[8][6] = {};
    int ice[8][6] = {};
};

BoardShape shapeOf(const int* r)
{
    BoardShape s;
    for (int row = 0; row < 8; ++row) {
        int pattern = -1;
        for (int w : {4, 6, 8})
            if (r[w] != -1 && r[w + 1] == row) pattern = r[w];
        for (int c = 0; c < 6; ++c) {
            s.hole[row][c] = pattern != -1 && Gamelogic::noBackRules[pattern][c] == 1;
            if (s.hole[row][c]) continue;
            for (int w : {10, 12, 14})
                if (r[w] != -1 && r[w + 1] == row)
                    s.ice[row][c] = std::max(s.ice[row][c], Gamelogic::frozenRules[r[w]][c]);
        }
    }
    return s;
}

TEST(LevelTable, EveryBoardCanBePlayedToItsGoal)
{
    for (int i = 0; i < Gamelogic::kLevelCount; ++i) {
        SCOPED_TRACE(i);
        const int* r = record(i);
        const BoardShape s = shapeOf(r);
        // A row of holes between other rows would cut the board in two.
        for (int row = 1; row < 7; ++row)
            EXPECT_FALSE(std::all_of(s.hole[row], s.hole[row] + 6, [](bool h) { return h; }));
        // Pieces are collected from the bottom row: each column needs its
        // bottom cell there.
        if (r[0] == 8 || r[0] == 9) {
            EXPECT_TRUE(std::none_of(s.hole[7], s.hole[7] + 6, [](bool h) { return h; }));
        }
        // Every column keeps at least five cells, so lines can still form in it.
        for (int c = 0; c < 6; ++c) {
            int cells = 0;
            for (int row = 0; row < 8; ++row)
                cells += !s.hole[row][c];
            EXPECT_GE(cells, 5) << "column " << c;
        }
    }
}

TEST(LevelTable, ThePairsOfARecordNameDifferentRows)
{
    // A second pair on the same row as the first would silently replace it.
    for (int i = 0; i < Gamelogic::kLevelCount; ++i) {
        SCOPED_TRACE(i);
        const int* r = record(i);
        for (int first : {6, 12}) {
            const int second = first + 2;
            if (r[first] != -1 && r[second] != -1) {
                EXPECT_NE(r[first + 1], r[second + 1]);
            }
        }
    }
}

TEST(LevelTable, EveryLevelHasAGoalWithTargetsOfItsKind)
{
    LevelPictureLists lists;
    for (int i = 0; i < Gamelogic::kLevelCount; ++i) {
        SCOPED_TRACE(i);
        eng::RefPtr<LevelTarget> goal = buildLevelTarget(i, lists);
        ASSERT_TRUE(goal);
        EXPECT_GT(goal->targetScore, 0);
        std::set<int> types;
        for (const auto& t : goal->targets) {
            EXPECT_GT(t->needed, 0);
            types.insert(t->type);
        }
        const int type = record(i)[0];
        if (type == 6 || type == 7) {
            EXPECT_EQ(types, (std::set<int>{15}));
        } else if (type == 8 || type == 9) {
            EXPECT_EQ(types, (std::set<int>{20, 21}));
        } else {
            EXPECT_TRUE(types == (std::set<int>{2, 3, 4}) || types == (std::set<int>{0, 1, 2}));
        }
    }
}

TEST(LevelRules, TheLimitOfMoveLevelsIsMovesAndOfTheOthersSeconds)
{
    for (int type : {1, 3, 6, 8}) {
        SCOPED_TRACE(type);
        EXPECT_TRUE(Gamelogic::isMoveLimited(type));
        EXPECT_TRUE(Gamelogic::isLimitUsedUp(type, 0, 30));
        EXPECT_FALSE(Gamelogic::isLimitUsedUp(type, 1, 0));
    }
    for (int type : {2, 4, 7, 9}) {
        SCOPED_TRACE(type);
        EXPECT_FALSE(Gamelogic::isMoveLimited(type));
        EXPECT_TRUE(Gamelogic::isLimitUsedUp(type, 30, 0));
        EXPECT_FALSE(Gamelogic::isLimitUsedUp(type, 0, 1));
    }
    // A count below zero ends the level rather than leaving it open forever.
    EXPECT_TRUE(Gamelogic::isLimitUsedUp(1, -1, 5));
    EXPECT_TRUE(Gamelogic::isLimitUsedUp(2, 5, -1));
}

TEST(LevelRules, SpecialPictureListsHaveOneEntryPerColourAndDirection)
{
    const auto lines = Gamelogic::defaultLineImages();
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[2 * 3], "ball41.png");     // column clearer of colour 3
    EXPECT_EQ(lines[2 * 3 + 1], "ball42.png"); // row clearer of colour 3
    const auto bombs = Gamelogic::defaultBombImages();
    ASSERT_EQ(bombs.size(), 5u);
    EXPECT_EQ(bombs[4], "ball555.png");
}

} // namespace
