// `orblix-sim levels` and the puzzle screen's getLevelTarget: the goal of
// every level as seen from outside the game, and the game-state side
// effects of asking for a goal.
#include "puzzle/Gamelogic.h"
#include "puzzle/LevelGoal.h"
#include "puzzle/LevelTarget.h"
#include "tests/puzzle/PuzzleFixture.h"
#include "tests/support/RunProgram.h"

#include <rapidjson/document.h>

#include <sstream>

namespace {

// The helper hands the output back through its parameter and the exit code through a member, so
// each test can skip on a false return before it looks at either.
class LevelsCommandTest : public WorldTest {
protected:
    // Runs the command; false when the program is not built.
    bool runLevels(std::string& out)
    {
        const testsupport::ProgramRun run = testsupport::runProgram("orblix-sim", "levels");
        // Appends, so the caller must pass an empty string or the old text is read as extra level
        // lines.
        out += run.out;
        exitCode = run.exitCode;
        return run.started;
    }
    // Stays -1 until runLevels stores a result, so a test that checks for 0 cannot pass without a
    // run.
    int exitCode = -1;
};

TEST_F(LevelsCommandTest, PrintsEveryLevelInIndexOrderAsTheGameBuildsItsGoal)
{
    std::string out;
    if (!runLevels(out)) GTEST_SKIP() << "orblix-sim is not built";
    EXPECT_EQ(exitCode, 0);

    std::istringstream lines(out);
    std::string line;
    int index = 0;
    LevelPictureLists lists;
    while (std::getline(lines, line)) {
        SCOPED_TRACE(line);
        // Stops the test at a surplus line, before index reaches past the end of Rules below.
        ASSERT_LT(index, Gamelogic::kLevelCount);
        rapidjson::Document doc;
        doc.Parse(line.c_str());
        ASSERT_FALSE(doc.HasParseError());
        ASSERT_TRUE(doc.IsObject());
        // The seven scalar and array fields checked below plus index make eight, so a field added
        // to the output fails here until the test covers it.
        EXPECT_EQ(doc.MemberCount(), 8u);
        EXPECT_EQ(doc["index"].GetInt(), index);

        const auto& words = doc["words"];
        ASSERT_TRUE(words.IsArray());
        // Must be fatal: the loop indexes words up to kRecordWords, and rapidjson does not allow
        // an index past the array's end.
        ASSERT_EQ(words.Size(), static_cast<unsigned>(Gamelogic::kRecordWords));
        for (int w = 0; w < Gamelogic::kRecordWords; ++w)
            EXPECT_EQ(words[w].GetInt(), Gamelogic::Rules[index][w]) << "word " << w;

        // The expected goal comes from the game's own builder, so this test shows that the two
        // agree, not that the numbers are right; KnownLevelsReadAsTheirGoals pins literal values.
        eng::RefPtr<LevelTarget> goal = buildLevelTarget(index, lists);
        EXPECT_EQ(doc["gameType"].GetInt(), goal->gameType);
        EXPECT_EQ(doc["limit"].GetInt(), goal->limit);
        EXPECT_EQ(doc["limitKind"].GetInt(), goal->limitKind);
        EXPECT_EQ(doc["targetScore"].GetInt(), goal->targetScore);
        EXPECT_EQ(doc["iceCount"].GetInt(), goal->iceCount);
        const auto& targets = doc["targets"];
        ASSERT_TRUE(targets.IsArray());
        // Equal sizes let one index t walk both lists.
        ASSERT_EQ(targets.Size(), goal->targets.size());
        for (unsigned t = 0; t < targets.Size(); ++t) {
            EXPECT_EQ(targets[t].MemberCount(), 2u);
            EXPECT_EQ(targets[t]["type"].GetInt(), goal->targets[t]->type);
            EXPECT_EQ(targets[t]["needed"].GetInt(), goal->targets[t]->needed);
        }
        ++index;
    }
    // Catches output that ends early, which the loop alone would accept; with no lines at all,
    // index would still be 0.
    EXPECT_EQ(index, Gamelogic::kLevelCount);
}

TEST_F(LevelsCommandTest, KnownLevelsReadAsTheirGoals)
{
    std::string out;
    if (!runLevels(out)) GTEST_SKIP() << "orblix-sim is not built";
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // Index 14 is read below, so at least 15 lines are needed.
    ASSERT_GT(lines.size(), 14u);
    // Compares the whole line as text, which also fixes the key order and the absence of spaces
    // that the parsed comparison ignores.
    EXPECT_EQ(lines[0], "{\"index\":0,\"words\":[1,0,100,0,-1,10,-1,0,-1,0,-1,0,-1,0,-1,0,-1,0,"
                        "-1,0,-1,0,-1,0,-1,0,-1,0],\"gameType\":1,\"limit\":10,\"limitKind\":1,"
                        "\"targetScore\":201,\"iceCount\":0,\"targets\":[{\"type\":2,"
                        "\"needed\":12},{\"type\":3,\"needed\":12},{\"type\":4,\"needed\":12}]}");
    // Matches from gameType to the closing brace; the index and words before it are left out.
    EXPECT_NE(lines[14].find("\"gameType\":8,\"limit\":20,\"limitKind\":1,\"targetScore\":8664,"
                             "\"iceCount\":0,\"targets\":[{\"type\":20,\"needed\":1},"
                             "{\"type\":21,\"needed\":1}]}"),
              std::string::npos);
}

class LevelTargetOfTheScreen : public PuzzleTest {};

TEST_F(LevelTargetOfTheScreen, EveryCallSetsMovesAndSecondsLeftToTheLimitAndRefillsTheLists)
{
    // Start values that differ from the limit of 50, so the checks below fail if either counter is
    // left alone.
    data().movesLeft = 3;
    data().timeLeft = 99;
    eng::RefPtr<LevelTarget> goal = Orblixgamescene::getLevelTarget(7); // 50 seconds
    ASSERT_TRUE(goal);
    EXPECT_EQ(goal->limit, 50);
    EXPECT_EQ(data().movesLeft, 50);
    // Both counters take the limit whatever its kind: the seconds of level 7 also land in
    // movesLeft, and the moves of level 19 in timeLeft.
    EXPECT_EQ(data().timeLeft, 50);
    EXPECT_EQ(Orblixgamescene::Balltype.front(), "ball1.png");
    EXPECT_TRUE(Orblixgamescene::specialballList2.empty());

    // A second level over the same static lists: ball13.png at the front and exactly two pearls
    // show that old entries are replaced, not appended to.
    goal = Orblixgamescene::getLevelTarget(19); // 30 moves, pearls
    EXPECT_EQ(goal->limit, 30);
    EXPECT_EQ(data().movesLeft, 30);
    EXPECT_EQ(data().timeLeft, 30);
    EXPECT_EQ(Orblixgamescene::Balltype.front(), "ball13.png");
    EXPECT_EQ(Orblixgamescene::specialballList2.size(), 5u);
    EXPECT_EQ(Orblixgamescene::perlList, (std::vector<std::string>{"pearl1.png", "pearl2.png"}));

    // Asking again repeats the side effects: a limit used up in play is reset.
    data().movesLeft = 0;
    // The returned goal is dropped on purpose, as only the reset from 0 to 30 matters here.
    Orblixgamescene::getLevelTarget(19);
    EXPECT_EQ(data().movesLeft, 30);
}

} // namespace
