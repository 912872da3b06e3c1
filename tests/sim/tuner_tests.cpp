// The level tuner's parts: the records it may try keep the table's rules,
// what it played survives a stop, the table's source it writes is the one
// compiled in, and the curve it aims at has the shape it promises.
#include "tools/sim/LevelCurve.h"
#include "tools/sim/LevelTuner.h"
#include "tools/sim/TuneCache.h"
#include "tools/sim/TuneReport.h"

#include "puzzle/Gamelogic.h"
#include "tests/support/WorldTest.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

// Copies one row of the rules table into a record of its own, so a test can compare or alter it
// without touching the table. The level is not checked here: it must lie from 0 to kLevelCount -
// 1.
sim::Record tableRecord(int level)
{
    sim::Record r{};
    std::copy(Gamelogic::Rules[level], Gamelogic::Rules[level] + Gamelogic::kRecordWords,
              r.begin());
    return r;
}

// A file that cannot be opened reads as an empty string, so callers have to check the text before
// they rely on it.
std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(LevelTuner, EveryRecordItMayTryKeepsTheTypeTheHolesAndTheTablesBounds)
{
    for (int level = 1; level < Gamelogic::kLevelCount; ++level) {
        SCOPED_TRACE(level);
        const sim::Record r = tableRecord(level);
        // The candidates are the row's own ladder plus the ladder of each variant, so changes of
        // limit are checked in combination with the other changes. The unchanged row must come
        // first in its ladder.
        std::vector<sim::Record> all = sim::limitLadder(r);
        EXPECT_EQ(all.front(), r);
        for (const sim::Record& v : sim::variants(r)) {
            EXPECT_NE(v, r);
            for (const sim::Record& l : sim::limitLadder(v))
                all.push_back(l);
        }
        for (const sim::Record& c : all) {
            EXPECT_EQ(c[0], r[0]);
            for (int w : {4, 6, 7, 8, 9})
                EXPECT_EQ(c[w], r[w]) << "hole word " << w;
            // The table's own row is among the candidates, so this range binds the shipped rows as
            // well as the tried ones.
            EXPECT_GE(c[5], 10);
            EXPECT_LE(c[5], 210);
            // Only a changed limit must be a multiple of 5. A row that starts at 62 may stay at 62
            // or move to 65, but not to 63.
            if (Gamelogic::isSecondLimited(c[0]) && c[5] != r[5]) {
                EXPECT_EQ(c[5] % 5, 0);
            }
            if (c[0] == 3 || c[0] == 4) {
                EXPECT_TRUE(c[3] >= 0 && c[3] <= 7);
            } else if (c[0] == 8 || c[0] == 9) {
                EXPECT_TRUE(c[3] >= 0 && c[3] <= 2);
            } else {
                EXPECT_EQ(c[3], r[3]);
            }
            // Ice only goes: a pair is either as it was or unset.
            for (int w : {10, 12, 14})
                EXPECT_TRUE((c[w] == r[w] && c[w + 1] == r[w + 1]) ||
                            (c[w] == -1 && c[w + 1] == 0));
        }
    }
}

TEST(LevelTuner, TheRowsTheGameIsKnownByAreNeverFree)
{
    int known = 0;
    // The count and the eleven distinct levels below work together: one more known row breaks the
    // count, a swapped one breaks the list.
    for (int level = 0; level < Gamelogic::kLevelCount; ++level)
        known += sim::isKnownRow(level);
    EXPECT_EQ(known, 11);
    for (int level : {0, 3, 7, 9, 10, 14, 16, 19, 20, 45, 290})
        EXPECT_TRUE(sim::isKnownRow(level)) << level;
}

TEST(LevelCurve, FallsGentlyWithAPeakEveryTenthLevel)
{
    EXPECT_DOUBLE_EQ(sim::curveTarget(0).regular, 0.97);
    EXPECT_DOUBLE_EQ(sim::curveTarget(12).regular, 0.90);
    EXPECT_NEAR(sim::curveTarget(290).regular, 0.60, 1e-9);
    EXPECT_DOUBLE_EQ(sim::curveTarget(0).casualFloor, 0.80);
    EXPECT_DOUBLE_EQ(sim::curveTarget(100).casualFloor, 0.10);
    // This pair pins the edge where the expert floor stops applying: level 49 still has it, level
    // 50 does not.
    EXPECT_DOUBLE_EQ(sim::curveTarget(49).expertFloor, 0.90);
    EXPECT_DOUBLE_EQ(sim::curveTarget(50).expertFloor, 0.0);
    for (int level = 1; level < 290; ++level) {
        SCOPED_TRACE(level);
        const sim::CurveTarget t = sim::curveTarget(level);
        // Peaks fall on 19, 29 and so on up to 289; level 9 is excluded by the second condition.
        EXPECT_EQ(t.peak, (level + 1) % 10 == 0 && level + 1 >= 20);
        if (t.peak) {
            // Peaks are ten levels apart, so both neighbours are ordinary levels. With neighbours
            // at 0.90 and 0.88 the mean is 0.89, and the peak must lie between 0.64 and 0.79.
            const double around =
                (sim::curveTarget(level - 1).regular + sim::curveTarget(level + 1).regular) / 2;
            EXPECT_GE(around - t.regular, 0.10);
            EXPECT_LE(around - t.regular, 0.25);
            EXPECT_GE(t.regular, 0.35);
        } else if (!sim::curveTarget(level + 1).peak) {
            // Steps into and out of a peak are exempt, since they exceed this bound by design.
            EXPECT_LE(std::abs(sim::curveTarget(level + 1).regular - t.regular), 0.07);
        }
    }
}

class TuneCacheTest : public WorldTest {};

TEST_F(TuneCacheTest, WhatWasPlayedSurvivesAStopAndIsNotPlayedAgain)
{
    const std::string path = tempDir() + "/state.jsonl";
    const std::vector<sim::Trial> trials = {{5, tableRecord(5), "regular", 1},
                                            {6, tableRecord(6), "casual", 1}};
    sim::TrialResult first;
    {
        // The inner block destroys this cache before the file is opened again, so the second cache
        // can know only what reached the disk.
        sim::TuneCache cache;
        std::string error;
        ASSERT_TRUE(cache.open(path, error)) << error;
        ASSERT_TRUE(cache.ensure(trials, 3, 2, "test", error)) << error;
        // More seeds later: only the missing ones are played.
        ASSERT_TRUE(cache.ensure(trials, 5, 2, "test", error)) << error;
        // Two trials of 3 games make 6, and raising both to 5 adds 4. Replaying the earlier seeds
        // would give 16.
        EXPECT_EQ(cache.gamesPlayed(), 10u);
        first = cache.result(trials[0], 5);
        EXPECT_EQ(first.games, 5);
    }
    sim::TuneCache again;
    std::string error;
    ASSERT_TRUE(again.open(path, error)) << error;
    ASSERT_TRUE(again.ensure(trials, 5, 2, "test", error)) << error;
    EXPECT_EQ(again.gamesPlayed(), 0u);
    EXPECT_EQ(again.result(trials[0], 5).wins, first.wins);
    // A smaller count can be asked of a longer record: 3 of the 5 stored games.
    EXPECT_EQ(again.result(trials[0], 3).games, 3);

    // A line that does not follow from those before it is refused; a
    // line cut short by a stop is dropped.
    std::ofstream(path, std::ios::app) << "{\"key\":\"x\",\"from\":4,\"outcomes\":\"1\"}\n";
    // The appended line starts key x at 4 with no earlier games for that key, which makes the
    // whole open fail.
    sim::TuneCache broken;
    EXPECT_FALSE(broken.open(path, error));
    EXPECT_NE(error.find("does not follow"), std::string::npos) << error;
    std::ofstream(tempDir() + "/cut.jsonl") << "{\"key\":\"x\",\"from\":0,\"outc";
    sim::TuneCache cut;
    EXPECT_TRUE(cut.open(tempDir() + "/cut.jsonl", error)) << error;
}

TEST_F(TuneCacheTest, TheTableSourceItWritesIsTheOneCompiledIn)
{
    std::vector<sim::TunedLevel> levels;
    for (int level = 0; level < Gamelogic::kLevelCount; ++level) {
        sim::TunedLevel t;
        t.level = level;
        // Equal before and after means no level was tuned, so the written rows must reproduce the
        // current table.
        t.before = t.after = tableRecord(level);
        levels.push_back(t);
    }
    const std::string path = tempDir() + "/LevelTable.cpp";
    ASSERT_TRUE(sim::writeTableSource(path, levels, "how"));
    const std::string written = readFile(path);
    const std::string compiled = readFile(WorldTest::sourceDir() + "/puzzle/LevelTable.cpp");
    // Text above the first include may differ; from there on the files must match byte for byte,
    // so even a change of spacing fails.
    const size_t a = written.find("#include"), b = compiled.find("#include");
    ASSERT_NE(a, std::string::npos);
    ASSERT_NE(b, std::string::npos);
    EXPECT_EQ(written.substr(a), compiled.substr(b))
        << "puzzle/LevelTable.cpp is written by orblix-sim tune";
}

} // namespace
