// Player models: games repeat from their seed and name the model; think
// time is the pace of play; the boosters go in late and are taken by the
// game; skill orders the win rates; a trial record plays on its own
// thread only.
#include "tools/sim/LevelRuns.h"
#include "tools/sim/PlayerModel.h"
#include "tools/sim/SimGame.h"

#include "puzzle/Gamelogic.h"

#include <gtest/gtest.h>

#include <array>
#include <regex>
#include <thread>

namespace {

sim::GameConfig game(int level, uint64_t seed, const std::string& player)
{
    sim::GameConfig c;
    c.level = level;
    c.seed = seed;
    c.player = player;
    return c;
}

int firstLevelOfType(int type, int from = 1)
{
    for (int i = from; i < Gamelogic::kLevelCount; ++i)
        if (Gamelogic::Rules[i][0] == type) return i;
    return -1;
}

bool hasIce(int level)
{
    const int* r = Gamelogic::Rules[level];
    return r[10] != -1 || r[12] != -1 || r[14] != -1;
}

TEST(PlayerModel, AGameRepeatsFromItsSeedAndNamesTheModel)
{
    for (const std::string& name : sim::playerNames()) {
        SCOPED_TRACE(name);
        const sim::GameConfig c = game(12, 9, name);
        const sim::GameResult a = sim::playGame(c), b = sim::playGame(c);
        EXPECT_EQ(a.invariantViolations, 0);
        EXPECT_EQ(sim::resultJson(c, a).substr(0, sim::resultJson(c, a).find("\"wallMs\"")),
                  sim::resultJson(c, b).substr(0, sim::resultJson(c, b).find("\"wallMs\"")));
        EXPECT_TRUE(std::regex_search(
            sim::resultJson(c, a),
            std::regex("^\\{\"level\":12,\"seed\":9,\"player\":\"" + name +
                       "\",.*\"invariantViolations\":0,\"drops\":\\d,\"shovels\":\\d,\"wallMs\"")))
            << sim::resultJson(c, a);
    }
    EXPECT_EQ(sim::makePlayer("clever", 1), nullptr);
}

TEST(PlayerModel, ThinkTimeIsThePaceOfPlay)
{
    // On a move level every move waits at least the shortest think time;
    // on a timed level the slower the model, the fewer moves in its seconds.
    const int moveLevel = firstLevelOfType(Gamelogic::MOVES, 2);
    int timedLevel = firstLevelOfType(Gamelogic::TIME);
    while (Gamelogic::Rules[timedLevel][5] < 100)
        timedLevel = firstLevelOfType(Gamelogic::TIME, timedLevel + 1);
    const int seconds = Gamelogic::Rules[timedLevel][5];
    std::vector<int> timedMoves;
    for (const sim::PlayerParams& p : sim::playerModels()) {
        SCOPED_TRACE(p.name);
        const sim::GameResult moves = sim::playGame(game(moveLevel, 3, p.name));
        EXPECT_GE(moves.seconds, moves.moves * p.thinkMin);
        int total = 0;
        for (uint64_t seed = 1; seed <= 4; ++seed) {
            const sim::GameResult timed = sim::playGame(game(timedLevel, seed, p.name));
            EXPECT_LE(timed.moves, static_cast<int>(seconds / p.thinkMin) + 1);
            total += timed.moves;
        }
        timedMoves.push_back(total);
    }
    EXPECT_LT(timedMoves[0], timedMoves[1]);
    EXPECT_LT(timedMoves[1], timedMoves[2]);
}

TEST(PlayerModel, BoostersGoInNearTheEndAndTheGameTakesThem)
{
    // Ice levels give shovels; the expert uses them on the ice and the
    // drops on what it still needs, and the game takes every use.
    int shovels = 0, drops = 0, games = 0;
    for (int level = 1; level < Gamelogic::kLevelCount && games < 12; level += 7) {
        if (!hasIce(level)) continue;
        ++games;
        const sim::GameResult r = sim::playGame(game(level, 2, "expert"));
        EXPECT_EQ(r.invariantViolations, 0) << level;
        EXPECT_TRUE(r.notes.empty()) << level << ": " << (r.notes.empty() ? "" : r.notes[0]);
        EXPECT_LE(r.shovelsUsed, 2);
        EXPECT_LE(r.dropsUsed, 2);
        shovels += r.shovelsUsed;
        drops += r.dropsUsed;
    }
    EXPECT_GT(shovels, 0);
    EXPECT_GT(drops, 0);
    // The plain bots never touch a booster.
    sim::GameConfig greedy = game(9, 2, "");
    greedy.bot = "greedy";
    const sim::GameResult g = sim::playGame(greedy);
    EXPECT_EQ(g.shovelsUsed + g.dropsUsed, 0);
}

TEST(PlayerModel, SkillOrdersTheWinRates)
{
    std::array<int, 3> wins{};
    for (size_t m = 0; m < 3; ++m) {
        std::vector<sim::RunTask> tasks;
        for (int level = 5; level < Gamelogic::kLevelCount; level += 23)
            for (uint64_t seed = 1; seed <= 10; ++seed)
                tasks.push_back({level, seed, sim::playerModels()[m].name, nullptr});
        for (const sim::RunOutcome& o : sim::playTasks(tasks, 4)) {
            wins[m] += o.won;
            EXPECT_EQ(o.violations, 0);
        }
    }
    EXPECT_LT(wins[0], wins[1]);
    EXPECT_LT(wins[1], wins[2]);
}

TEST(TrialRecord, PlaysOnItsOwnThreadOnlyAndEndsWithItsScope)
{
    const int level = firstLevelOfType(Gamelogic::MOVES, 2);
    std::array<int, Gamelogic::kRecordWords> trial{};
    std::copy(Gamelogic::Rules[level], Gamelogic::Rules[level] + Gamelogic::kRecordWords,
              trial.begin());
    trial[5] = Gamelogic::Rules[level][5] + 7;
    const sim::RunOutcome table = sim::playTask({level, 1, "regular", nullptr});
    const sim::RunOutcome tried = sim::playTask({level, 1, "regular", trial.data()});
    EXPECT_EQ(tried.limit, trial[5]);
    EXPECT_GT(tried.target, table.target) << "a longer move level asks for more";
    {
        Gamelogic::TrialRecord scope(level, trial.data());
        EXPECT_EQ(Gamelogic::record(level)[5], trial[5]);
        EXPECT_EQ(Gamelogic::record(level + 1), Gamelogic::Rules[level + 1]);
        std::thread other([&] { EXPECT_EQ(Gamelogic::record(level), Gamelogic::Rules[level]); });
        other.join();
    }
    EXPECT_EQ(Gamelogic::record(level), Gamelogic::Rules[level]);
    EXPECT_EQ(sim::playTask({level, 1, "regular", nullptr}).target, table.target);
}

} // namespace
