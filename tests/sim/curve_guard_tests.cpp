// The difficulty curve, guarded: docs/tuning/tune.csv is the report of the
// last tuning run, made on the level table compiled in. Every tenth level
// is played again by the `regular` player model with seeds 1 to 30 (the
// report's first 30 seeds) and must win about as often as the report says,
// so that a change of the rules, the board or the player models that moves
// the difficulty is seen. The same games give the same wins, so an
// unchanged game matches the report exactly; the tolerance lets changes
// that only move a few games pass:
//   each level within 6 wins of 30 (20 points), and
//   the sample as a whole within 1.5 wins a level (5 points).
// A deliberate change of difficulty tunes the table again (docs/tuning.md).
#include "tools/sim/LevelRuns.h"

#include "puzzle/Gamelogic.h"
#include "tests/support/WorldTest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kSeeds = 30;
constexpr int kLevelTolerance = 6;       // wins of 30
constexpr double kSampleTolerance = 1.5; // wins of 30, on average over the sample

struct Reported {
    int type = 0, limit = 0, wins30 = 0;
};

// The report by level; empty when it cannot be read.
std::map<int, Reported> report()
{
    std::map<int, Reported> out;
    std::ifstream in(WorldTest::sourceDir() + "/docs/tuning/tune.csv");
    std::string line;
    if (!std::getline(in, line) || line.rfind("level,type,limit,", 0) != 0) return out;
    const size_t winsColumn = 11; // regular_wins_30
    while (std::getline(in, line)) {
        std::vector<std::string> cells;
        std::stringstream row(line);
        for (std::string cell; std::getline(row, cell, ',');)
            cells.push_back(cell);
        if (cells.size() <= winsColumn) continue;
        out[std::atoi(cells[0].c_str())] = {std::atoi(cells[1].c_str()),
                                            std::atoi(cells[2].c_str()),
                                            std::atoi(cells[winsColumn].c_str())};
    }
    return out;
}

TEST(CurveGuard, TheReportIsOfTheTableCompiledIn)
{
    const std::map<int, Reported> reported = report();
    ASSERT_EQ(reported.size(), 291u) << "docs/tuning/tune.csv is missing or damaged";
    for (const auto& [level, r] : reported) {
        SCOPED_TRACE(level);
        EXPECT_EQ(r.type, Gamelogic::Rules[level][0]);
        EXPECT_EQ(r.limit, Gamelogic::Rules[level][5]);
    }
}

TEST(CurveGuard, EveryTenthLevelIsWonByTheRegularPlayerAsTheReportSays)
{
    const std::map<int, Reported> reported = report();
    ASSERT_EQ(reported.size(), 291u);
    std::vector<sim::RunTask> tasks;
    for (int level = 0; level < Gamelogic::kLevelCount; level += 10)
        for (uint64_t seed = 1; seed <= kSeeds; ++seed)
            tasks.push_back({level, seed, "regular", nullptr});
    std::map<int, int> wins;
    for (const sim::RunOutcome& o : sim::playTasks(tasks, 4)) {
        EXPECT_EQ(o.violations, 0) << "level " << o.level << " seed " << o.seed;
        wins[o.level] += o.won;
    }
    int difference = 0;
    for (const auto& [level, won] : wins) {
        const int expected = reported.at(level).wins30;
        EXPECT_LE(std::abs(won - expected), kLevelTolerance)
            << "level index " << level << ": " << won << " wins of " << kSeeds << ", the report "
            << expected;
        difference += won - expected;
    }
    EXPECT_LE(std::abs(difference), kSampleTolerance * static_cast<double>(wins.size()))
        << "the sample as a whole won " << difference << " games more than the report";
}

} // namespace
