// The goal of a level as buildLevelTarget makes it from a level record:
// target score by game type and index, ice amounts, targets, and the
// picture lists it refills.
#include "puzzle/Gamelogic.h"
#include "puzzle/LevelGoal.h"
#include "puzzle/LevelTarget.h"
#include "tests/support/WorldTest.h"

#include <gtest/gtest.h>

#include <array>
#include <utility>
#include <vector>

namespace {

using Record = std::array<int, Gamelogic::kRecordWords>;
using TargetList = std::vector<std::pair<int, int>>; // (type, needed)

// A record with no holes and no ice: type, rule row, limit; the rest unset.
Record plainRecord(int type, int ruleRow, int limit)
{
    // Words not set below stay at -1, which in the pattern words 10, 12 and 14 means that the pair
    // is unset. The loop then zeroes the odd words from 7 up, the second word of each pair. It
    // must run after the fill, which would otherwise overwrite the zeros.
    Record r;
    r.fill(-1);
    for (int w = 7; w < Gamelogic::kRecordWords; w += 2)
        r[w] = 0;
    r[0] = type;
    r[1] = 0;
    r[2] = 100;
    r[3] = ruleRow;
    r[5] = limit;
    return r;
}

// Flattens the targets into plain pairs so that one vector comparison checks their number, order,
// type and needed amount together. The pairs are copies, so the result may outlive the goal, which
// several tests pass as a temporary.
TargetList targetsOf(const LevelTarget& goal)
{
    TargetList out;
    for (const auto& t : goal.targets)
        out.emplace_back(t->type, t->needed);
    return out;
}

// One row of the level table with the goal expected from it. limitKind is 1 where the limit counts
// moves and 2 where it counts seconds; targetScore already includes the ice amount.
struct TableExample {
    int level;
    int gameType;
    int limit;
    int limitKind;
    int targetScore;
    int iceCount;
    TargetList targets;
};

class LevelGoalExamples : public ::testing::TestWithParam<TableExample> {};

// Builds by level index, so both the table row and the formulas are under test. Level 3, for
// example, has 20 moves: (400 + 3.06) x 1.5 x 3 + 200 = 2013.77, kept as 2013.
TEST_P(LevelGoalExamples, TheTableRowGivesItsGoal)
{
    const TableExample& e = GetParam();
    LevelPictureLists lists;
    eng::RefPtr<LevelTarget> goal = buildLevelTarget(e.level, lists);
    // Stops here on a null goal, since everything below dereferences it.
    ASSERT_TRUE(goal);
    EXPECT_EQ(goal->gameType, e.gameType);
    EXPECT_EQ(goal->limit, e.limit);
    EXPECT_EQ(goal->limitKind, e.limitKind);
    EXPECT_EQ(goal->targetScore, e.targetScore);
    EXPECT_EQ(goal->iceCount, e.iceCount);
    EXPECT_EQ(targetsOf(*goal), e.targets);
    for (const auto& t : goal->targets) {
        EXPECT_EQ(t->collected, 0);
        EXPECT_EQ(t->spawned, 0);
        EXPECT_FALSE(t->checkMark);
    }
    // The OR is 0 only if all three numbers are 0.
    EXPECT_EQ(goal->reserved1 | goal->reserved2 | goal->reserved3, 0);
    EXPECT_TRUE(goal->reservedText1.empty() && goal->reservedText2.empty() &&
                goal->reservedText3.empty());
}

// One row per game type, the first two formulas at their borders, and each
// kind of ice amount.
INSTANTIATE_TEST_SUITE_P(
    Table, LevelGoalExamples,
    ::testing::Values(
        // Moves, indexes 0 and 1: (L x L + 2.1) x index + 201.
        TableExample{0, 1, 10, 1, 201, 0, {{2, 12}, {3, 12}, {4, 12}}},
        TableExample{1, 1, 15, 1, 428, 0, {{2, 12}, {3, 12}, {4, 12}}},
        TableExample{3, 3, 20, 1, 2013, 0, {{2, 25}, {3, 25}, {4, 25}}},
        TableExample{7, 2, 50, 2, 2228, 0, {{2, 12}, {3, 12}, {4, 12}}},
        // Both ice pairs with pattern 0: 2 x 6400 on top of 5348.
        TableExample{9, 4, 100, 2, 5348 + 12800, 12, {{0, 20}, {1, 20}, {2, 20}}},
        TableExample{10, 1, 25, 1, 9620 + 12800, 12, {{2, 12}, {3, 12}, {4, 12}}},
        TableExample{14, 8, 20, 1, 8664, 0, {{20, 1}, {21, 1}}},
        TableExample{16, 9, 60, 2, 5081, 0, {{20, 1}, {21, 1}}},
        TableExample{19, 6, 30, 1, 6840, 0, {{15, 3}}},
        TableExample{20, 7, 150, 2, 12490, 0, {{15, 3}}},
        // Ice pair 1 with pattern 2: 2 x 3 x 6400.
        TableExample{45, 4, 130, 2, 27812 + 38400, 12, {{2, 35}, {3, 35}, {4, 35}}},
        TableExample{290, 3, 30, 1, 393031 + 38400, 12, {{2, 30}, {3, 30}, {4, 30}}}));

TEST(LevelGoal, TheSecondMoveFormulaStartsAtIndexTwo)
{
    // Index 0's record played at index 2, the same limit of 10:
    // (100 + 3.06) x 1.5 x 2 + 200 instead of 201.
    LevelPictureLists lists;
    // This overload takes the record apart from the index, so the same row can be scored as if it
    // stood elsewhere in the table.
    const std::span<const int, Gamelogic::kRecordWords> record(Gamelogic::Rules[0],
                                                               Gamelogic::kRecordWords);
    eng::RefPtr<LevelTarget> first = buildLevelTarget(record, 0, lists);
    eng::RefPtr<LevelTarget> third = buildLevelTarget(record, 2, lists);
    ASSERT_TRUE(first && third);
    EXPECT_EQ(first->targetScore, 201);
    EXPECT_EQ(third->targetScore, 509);
    // The limit comes from the record and does not grow with the index.
    EXPECT_EQ(third->limit, 10);
}

// Pattern words for the three ice pairs, -1 for unset, and what they should add to the score and
// to the shown cell count. Pattern p in pair 1 gives (p + 1) x 6400 for each of pairs 1 and 2 that
// is set; each of those two also counts as 6 cells.
struct IceCase {
    const char* name;
    int pair0, pair1, pair2; // pattern words 10, 12, 14
    int added;
    int iceCount;
};

class LevelGoalIce : public ::testing::TestWithParam<IceCase> {};

// Measures the ice as a difference between two goals with the same type, limit and index, so the
// score formula cancels out and only the ice amount remains.
TEST_P(LevelGoalIce, AmountComesFromPairOnesPatternAndCountsPairsOneAndTwo)
{
    const IceCase& c = GetParam();
    LevelPictureLists lists;
    Record bare = plainRecord(Gamelogic::MOVES, 0, 20);
    const int base = buildLevelTarget(bare, 50, lists)->targetScore;

    // The second word of each pair is set in every case, even beside a pattern of -1. The case
    // "none" still expects 0, so the pattern word alone decides whether a pair counts.
    Record r = bare;
    r[10] = c.pair0;
    r[11] = 1;
    r[12] = c.pair1;
    r[13] = 2;
    r[14] = c.pair2;
    r[15] = 3;
    eng::RefPtr<LevelTarget> goal = buildLevelTarget(r, 50, lists);
    // The ice amounts are whole numbers, so truncating both scores does not disturb the
    // difference.
    EXPECT_EQ(goal->targetScore - base, c.added);
    EXPECT_EQ(goal->iceCount, c.iceCount);
}

// The last argument names each test after its case. Test names must be unique and hold only
// letters and digits, hence the camel case.
INSTANTIATE_TEST_SUITE_P(
    Pairs, LevelGoalIce,
    ::testing::Values(IceCase{"none", -1, -1, -1, 0, 0}, IceCase{"pairZeroOnly", 1, -1, -1, 0, 0},
                      IceCase{"pairOneOnly", -1, 3, -1, 4 * 6400, 6},
                      // No amount to repeat when pair 1 is unset; still shown as 6 cells.
                      IceCase{"pairTwoOnly", -1, -1, 5, 0, 6},
                      // Pair 2's own pattern (7) does not matter.
                      IceCase{"bothPairs", -1, 2, 7, 2 * 3 * 6400, 12},
                      IceCase{"allThree", 7, 0, 0, 2 * 6400, 12}),
    [](const auto& info) { return std::string(info.param.name); });

// Here level is just the index fed to the formula; the record is made up and need not match that
// row of the table.
struct FormulaCase {
    int type, limit, level, targetScore, limitKind;
};

class LevelGoalFormulas : public ::testing::TestWithParam<FormulaCase> {};

TEST_P(LevelGoalFormulas, ScoreByTypeLimitAndIndex)
{
    const FormulaCase& c = GetParam();
    LevelPictureLists lists;
    // Types 8 and 9 use rule row 1 and the others row 0. The expected scores are worked from type,
    // limit and index alone.
    const int ruleRow = (c.type == 8 || c.type == 9) ? 1 : 0;
    eng::RefPtr<LevelTarget> goal =
        buildLevelTarget(plainRecord(c.type, ruleRow, c.limit), c.level, lists);
    // The score is cut, not rounded: 133.71 must give 133. The case that comes out whole, 936 x
    // 293 = 274248, also fails if the arithmetic lands a hair below it.
    EXPECT_EQ(goal->targetScore, c.targetScore);
    EXPECT_EQ(goal->limitKind, c.limitKind);
    EXPECT_EQ(goal->limit, c.limit);
}

// Worked by hand from the formulas; the fractions show the truncation.
INSTANTIATE_TEST_SUITE_P(
    Types, LevelGoalFormulas,
    ::testing::Values(FormulaCase{3, 20, 1, 603, 1},       // (400 + 2.1) x 1 + 201 = 603.1
                      FormulaCase{8, 10, 2, 509, 1},       // 103.06 x 3 + 200 = 509.18
                      FormulaCase{1, 40, 100, 240659, 1},  // 1603.06 x 150 + 200 = 240659
                      FormulaCase{6, 25, 3, 750, 1},       // 625 x 3 / 2.5
                      FormulaCase{6, 10, 7, 280, 1},       // 700 / 2.5
                      FormulaCase{7, 60, 0, 454, 2},       // 60 x 1.104 x 24 / 7 x 2 = 454.21
                      FormulaCase{4, 10, 0, 133, 2},       // 300 x 1.04 / 7 x 3 = 133.71
                      FormulaCase{9, 210, 290, 274248, 2}, // 6300 x 1.04 / 7 x 293, exactly
                      FormulaCase{2, 1, 4, 31, 2}));       // 30 x 1.04 / 7 x 7 = 31.2

TEST(LevelGoalTargets, CollectRowsGiveTheirThreeColours)
{
    LevelPictureLists lists;
    // Row 1 has its counts in colours 0 to 2; every other row in 2 to 4.
    EXPECT_EQ(targetsOf(*buildLevelTarget(plainRecord(3, 1, 20), 5, lists)),
              (TargetList{{0, 20}, {1, 20}, {2, 20}}));
    EXPECT_EQ(targetsOf(*buildLevelTarget(plainRecord(4, 7, 90), 5, lists)),
              (TargetList{{2, 45}, {3, 45}, {4, 45}}));
    // Types 1 and 2 read the same table (their targets do not decide the level).
    EXPECT_EQ(targetsOf(*buildLevelTarget(plainRecord(1, 4, 20), 5, lists)),
              (TargetList{{2, 30}, {3, 30}, {4, 30}}));
}

// In the rows tried here the pearl target needs the row plus 3, so row 2 gives 5. Bring-down needs
// the row plus 1 of each of its two pieces, so row 2 gives 3 and 3.
TEST(LevelGoalTargets, PearlAndBringDownCountsFollowTheRuleRow)
{
    LevelPictureLists lists;
    EXPECT_EQ(targetsOf(*buildLevelTarget(plainRecord(6, 2, 20), 5, lists)), (TargetList{{15, 5}}));
    EXPECT_EQ(targetsOf(*buildLevelTarget(plainRecord(7, 3, 60), 5, lists)), (TargetList{{15, 6}}));
    EXPECT_EQ(targetsOf(*buildLevelTarget(plainRecord(9, 2, 60), 5, lists)),
              (TargetList{{20, 3}, {21, 3}}));
    EXPECT_EQ(targetsOf(*buildLevelTarget(plainRecord(8, 3, 20), 5, lists)),
              (TargetList{{20, 4}, {21, 4}}));
}

TEST(LevelGoalTargets, RuleRowsOutsideTheirTablesGiveNoTargetsInsteadOfReadingPastThem)
{
    LevelPictureLists lists;
    // Naming std::pair in the first entry gives the whole brace list its element type.
    for (auto [type, row] : {std::pair{3, 8}, {3, -1}, {6, 4}, {7, 9}, {8, 4}, {9, -2}}) {
        SCOPED_TRACE(::testing::Message() << "type " << type << " row " << row);
        eng::RefPtr<LevelTarget> goal = buildLevelTarget(plainRecord(type, row, 20), 5, lists);
        // A bad rule row still yields a goal, only without targets; a bad level index yields none
        // at all.
        ASSERT_TRUE(goal);
        EXPECT_TRUE(goal->targets.empty());
    }
}

TEST(LevelGoalPictures, PearlLevelsUseShellBubblesAndOysters)
{
    LevelPictureLists lists;
    // Leftovers from an earlier level. perlList starts with three entries where two are expected,
    // so overwriting from the front without clearing would leave one behind and fail.
    lists.Balltype = {"stale.png"};
    lists.perlList = {"stale.png", "stale.png", "stale.png"};
    ASSERT_TRUE(buildLevelTarget(19, lists));
    EXPECT_EQ(lists.Balltype, (std::vector<std::string>{"ball13.png", "ball23.png", "ball33.png",
                                                        "ball43.png", "ball53.png"}));
    EXPECT_EQ(lists.specialballList2,
              (std::vector<std::string>{"ball14.png", "ball24.png", "ball34.png", "ball44.png",
                                        "ball54.png"}));
    EXPECT_EQ(lists.perlList, (std::vector<std::string>{"pearl1.png", "pearl2.png"}));
}

TEST(LevelGoalPictures, EveryCallRefillsTheListsForItsOwnLevel)
{
    LevelPictureLists lists;
    // The pearl level comes first so that specialballList2 holds oysters which the next call has
    // to remove.
    ASSERT_TRUE(buildLevelTarget(20, lists)); // pearls, seconds
    ASSERT_TRUE(buildLevelTarget(14, lists)); // bring-down: plain bubbles, no oysters
    EXPECT_EQ(lists.Balltype, (std::vector<std::string>{"ball1.png", "ball2.png", "ball3.png",
                                                        "ball4.png", "ball5.png"}));
    EXPECT_TRUE(lists.specialballList2.empty());
    EXPECT_EQ(lists.perlList, (std::vector<std::string>{"pearl1.png", "pearl2.png"}));
    ASSERT_TRUE(buildLevelTarget(14, lists));
    EXPECT_EQ(lists.Balltype.size(), 5u) << "refilled, not appended";
    EXPECT_EQ(lists.perlList.size(), 2u);
}

class LevelGoalRange : public WorldTest {};

TEST_F(LevelGoalRange, ALevelOutsideTheTableGivesNothingAndLeavesTheListsAlone)
{
    LevelPictureLists lists;
    // Filled lists make the check below meaningful: a refused level that cleared them would go
    // unnoticed if they were empty from the start.
    ASSERT_TRUE(buildLevelTarget(19, lists));
    const LevelPictureLists before = lists;
    // Just below the table, just past its end, and far beyond it.
    for (int level : {-1, Gamelogic::kLevelCount, 100000}) {
        SCOPED_TRACE(level);
        EXPECT_FALSE(buildLevelTarget(level, lists));
        EXPECT_EQ(lists.Balltype, before.Balltype);
        EXPECT_EQ(lists.specialballList2, before.specialballList2);
        EXPECT_EQ(lists.perlList, before.perlList);
    }
    // One log message for each refused level, and none from the valid build before them.
    EXPECT_EQ(logCount("no level"), 3u);
    // The last index is still valid, which pins the upper border from the inside.
    EXPECT_TRUE(buildLevelTarget(Gamelogic::kLevelCount - 1, lists));
}

} // namespace
