// orblix --replay: traces written by the simulator play back to the
// trace's own end (a timed level at the simulator's pace too), a board that
// parts from the trace stops the replay and says where, and files that are
// no trace are refused with the reason.
#include "desktop/TraceReplay.h"

#include "engine/FileUtils.h"
#include "engine/headless/HeadlessRunner.h"
#include "tests/support/RunProgram.h"
#include "tests/support/WorldTest.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

// Traces come from the simulator run as a separate program and are then replayed in this test's
// own world. What the replays report gathers in said_.
class TraceReplayTest : public WorldTest {
protected:
    // A trace of `level` played by the simulator's bot.
    std::string traceOf(int level, int seed)
    {
        // The name holds the level but not the seed, so two traces of one level within a test
        // share a file.
        const std::string file = tempDir() + "/level" + std::to_string(level) + ".jsonl";
        const testsupport::ProgramRun run = testsupport::runProgram(
            "orblix-sim", "play --level " + std::to_string(level) + " --seed " +
                              std::to_string(seed) + " --trace '" + file + "'");
        // The failure does not end the method. Without a file the text is empty, and parseTrace
        // refuses that as well.
        if (!run.started) ADD_FAILURE() << "orblix-sim is not built";
        std::ifstream in(file);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Plays `text` in this test's world until the replay is over.
    desktop::TraceReplay::State replay(const std::string& text, size_t& moves)
    {
        std::string error;
        const auto trace = desktop::parseTrace(text, error);
        EXPECT_TRUE(trace) << error;
        // ASSERT macros cannot be used in a function that returns a value, hence the plain return.
        // The test has failed by now, and moves keeps the caller's number.
        if (!trace) return desktop::TraceReplay::State::Parted;
        runner().setDrawing(false);
        world().files().setSearchPaths({"gfx", "ads1"});
        desktop::TraceReplay replay(world(), *trace,
                                    [this](const std::string& line) { said_.push_back(line); });
        EXPECT_TRUE(replay.start());
        // If the limit of 600 is reached first, the state is still Playing, which no test here
        // expects, so a stuck replay fails instead of hanging.
        runner().advanceUntil(
            [&] { return replay.state() != desktop::TraceReplay::State::Playing; }, 600);
        moves = replay.movesMade();
        return replay.state();
    }

    bool saidLine(const std::string& part) const
    {
        for (const std::string& l : said_)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }

    // Grows over all replays of a test, since replay() does not clear it.
    std::vector<std::string> said_;
};

TEST_F(TraceReplayTest, ATracedGameIsPlayedBackToItsOwnEnd)
{
    // Level index 0 counts moves; index 7 counts seconds.
    for (const int level : {0, 7}) {
        SCOPED_TRACE(level);
        const std::string text = traceOf(level, 2);
        std::string error;
        const auto trace = desktop::parseTrace(text, error);
        ASSERT_TRUE(trace) << error;
        // Without this, a trace with no moves would pass the count below as 0 equal to 0.
        ASSERT_FALSE(trace->moves.empty());
        size_t moves = 0;
        EXPECT_EQ(replay(text, moves), desktop::TraceReplay::State::Finished);
        EXPECT_EQ(moves, trace->moves.size());
        EXPECT_TRUE(saidLine("as in the trace")) << (said_.empty() ? "" : said_.back());
        // The second level needs a world without traces of the first. The lines are cleared too,
        // or the first level's "as in the trace" would satisfy the check for the second.
        reopen(defaultOptions());
        said_.clear();
    }
}

TEST_F(TraceReplayTest, WhereTheBoardPartsFromTheTraceTheReplayStopsAndSaysSo)
{
    std::string text = traceOf(0, 1);
    // Another colour in the first cell of the board the second move is made on.
    std::istringstream in(text);
    std::string out, line;
    int turnsWithSwap = 0;
    while (std::getline(in, line)) {
        // The counter stands last in the condition, so it goes up just for turn lines that have a
        // swap. The first of these holds the board that results from move 1, so the replay makes
        // one move and stops before move 2.
        if (line.find("\"event\":\"turn\"") != std::string::npos &&
            line.find("\"swap\":null") == std::string::npos && ++turnsWithSwap == 1) {
            // The searched text is 12 characters long, so this is the first character of the first
            // cell.
            const size_t at = line.find("\"colours\":[[") + 12;
            // A 0 becomes 1 and anything else becomes 0, so the cell differs whatever it held.
            line[at] = line[at] == '0' ? '1' : '0';
        }
        out += line + "\n";
    }
    size_t moves = 0;
    EXPECT_EQ(replay(out, moves), desktop::TraceReplay::State::Parted);
    EXPECT_EQ(moves, 1u);
    EXPECT_TRUE(saidLine("before move 2 the board is not the trace's")) << said_.back();
}

TEST_F(TraceReplayTest, FilesThatAreNoTraceAreRefusedWithTheReason)
{
    // A start line whose board has three layers, each of 8 rows with 6 zeros.
    const std::string start =
        R"({"event":"start","level":3,"seed":9,"board":{"colours":[[0,0,0,0,0,0],[0,0,0,0,0,0],)"
        R"([0,0,0,0,0,0],[0,0,0,0,0,0],[0,0,0,0,0,0],[0,0,0,0,0,0],[0,0,0,0,0,0],[0,0,0,0,0,0]],)"
        R"("kinds":[[0,0,0,0,0,0],[0,0,0,0,0,0],[0,0,0,0,0,0],[0,0,0,0,0,0],[0,0,0,0,0,0],)"
        R"([0,0,0,0,0,0],[0,0,0,0,0,0],[0,0,0,0,0,0]],"ice":[[0,0,0,0,0,0],[0,0,0,0,0,0],)"
        R"([0,0,0,0,0,0],[0,0,0,0,0,0],[0,0,0,0,0,0],[0,0,0,0,0,0],[0,0,0,0,0,0],)"
        R"([0,0,0,0,0,0]]}})";
    std::string turn = start;
    // The 26 characters from "start" to the seed's 9 are replaced, which leaves a turn line with
    // the same board and a swap of cell 2,2 with its neighbour 2,3.
    turn.replace(turn.find("\"start\",\"level\":3,\"seed\":9"), 26, "\"turn\",\"swap\":[2,2,2,3]");
    const struct {
        std::string text;
        const char* said;
    } cases[] = {
        {"", "empty"},
        {"not json\n", "line 1: not a line of a trace"},
        {turn + "\n", "begins with its start line"},
        {std::string(start).replace(start.find("\"level\":3"), 9, "\"level\":291") + "\n",
         "not a level of the game"},
        {start + "\n" + std::string(turn).replace(turn.find("[2,2,2,3]"), 9, "[2,2,4,4]"),
         "line 2: the swap is not two neighbouring cells"},
        {start + "\n{\"event\":\"pause\"}\n", "\"pause\" that traces do not have"},
        {start + "\n{\"event\":\"end\",\"won\":true,\"score\":5}\n" + turn, "after the end line"},
    };
    // Each text is built on a copy, so start and turn stay intact for the later cases. The swap
    // case, for example, changes 2,3 to 4,4, which is two rows and two columns away from 2,2.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        std::string error;
        EXPECT_FALSE(desktop::parseTrace(c.text, error));
        EXPECT_NE(error.find(c.said), std::string::npos) << error;
    }
    std::string error;
    // The unchanged start and turn lines are accepted, even with no end line, so the refusals
    // above come from what each case altered.
    const auto ok = desktop::parseTrace(start + "\n" + turn + "\n", error);
    ASSERT_TRUE(ok) << error;
    EXPECT_EQ(ok->level, 3);
    EXPECT_EQ(ok->seed, 9u);
    ASSERT_EQ(ok->moves.size(), 1u);
    // The last of the four numbers in the swap 2,2,2,3 is the second cell's column.
    EXPECT_EQ(ok->moves[0].c2, 3);
    EXPECT_FALSE(desktop::readTrace(tempDir() + "/missing.jsonl", error));
    EXPECT_NE(error.find("cannot read"), std::string::npos);
}

} // namespace
