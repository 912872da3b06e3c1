// Recorded outcomes: tests/data/sim/results.jsonl holds the result line
// (without its wall time) of every level with seed 1 and the hint bot and
// seed 2 and the greedy bot, and of every thirteenth level with seed 3 and
// the random bot, as the game played them when they were recorded. Each
// game is played again and must give the same line, so a change that is
// meant to leave the game alone (speed work, moved state) provably does.
// Every 29th level is also played drawing into the null renderer, and a
// spread of them on several threads at once.
//
// A deliberate change of the game's behaviour re-records the file:
//   for each line: orblix-sim play --level L --seed S --bot B, wallMs removed
#include "tests/support/WorldTest.h"
#include "tools/sim/SimGame.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Recorded {
    sim::GameConfig config;
    std::string line;
};

std::string withoutWallTime(const std::string& json)
{
    const size_t at = json.find(",\"wallMs\":");
    return at == std::string::npos ? json : json.substr(0, at) + "}";
}

// The recorded games by level.
const std::map<int, std::vector<Recorded>>& recorded()
{
    static const std::map<int, std::vector<Recorded>> byLevel = [] {
        std::map<int, std::vector<Recorded>> out;
        std::ifstream in(WorldTest::sourceDir() + "/tests/data/sim/results.jsonl");
        for (std::string line; std::getline(in, line);) {
            if (line.empty()) continue;
            rapidjson::Document d;
            d.Parse(line.c_str());
            if (d.HasParseError() || !d.IsObject()) continue;
            Recorded r;
            r.config.level = d["level"].GetInt();
            r.config.seed = d["seed"].GetUint64();
            r.config.bot = d["bot"].GetString();
            r.line = line;
            out[r.config.level].push_back(std::move(r));
        }
        return out;
    }();
    return byLevel;
}

TEST(GoldenResults, EveryLevelIsRecorded)
{
    ASSERT_EQ(recorded().size(), 291u) << "tests/data/sim/results.jsonl is missing or damaged";
    for (const auto& [level, games] : recorded())
        EXPECT_GE(games.size(), 2u) << "level " << level;
}

class GoldenLevel : public ::testing::TestWithParam<int> {};

TEST_P(GoldenLevel, PlaysAsRecorded)
{
    auto it = recorded().find(GetParam());
    ASSERT_NE(it, recorded().end());
    for (const Recorded& r : it->second) {
        SCOPED_TRACE(r.config.bot + " seed " + std::to_string(r.config.seed));
        EXPECT_EQ(withoutWallTime(sim::resultJson(r.config, sim::playGame(r.config))), r.line);
        if (GetParam() % 29 == 0) {
            sim::GameConfig drawn = r.config;
            drawn.draw = true;
            EXPECT_EQ(withoutWallTime(sim::resultJson(drawn, sim::playGame(drawn))), r.line)
                << "drawing";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, GoldenLevel, ::testing::Range(0, 291));

// Games on several threads at once, each in a world of its own, play as
// recorded: no state of one game reaches another.
TEST(GoldenResults, GamesOnSeveralThreadsAtOncePlayAsRecorded)
{
    std::vector<const Recorded*> games;
    for (int level = 0; level < 291; level += 7)
        for (const Recorded& r : recorded().at(level))
            games.push_back(&r);
    constexpr size_t kThreads = 4;
    std::vector<std::string> lines(games.size());
    std::vector<std::thread> threads;
    for (size_t t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (size_t i = t; i < games.size(); i += kThreads)
                lines[i] = withoutWallTime(
                    sim::resultJson(games[i]->config, sim::playGame(games[i]->config)));
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (size_t i = 0; i < games.size(); ++i)
        EXPECT_EQ(lines[i], games[i]->line);
}

} // namespace
