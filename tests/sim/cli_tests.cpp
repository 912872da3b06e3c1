// The orblix-sim program from outside: its help, the play line, the board,
// the balance files, and refusals of bad flags.
#include "tools/sim/SimGame.h"

#include "engine/KeyValueStore.h"
#include "tests/support/WorldTest.h"

#include <rapidjson/document.h>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace {

// Runs the built orblix-sim program through the shell and checks what its caller sees: the exit
// status, the output and, where asked for, the error text. Each test hands a string of flags to
// sim(), gets a Run back, and parses its output or searches it for phrases. Expected values come
// from a repeated run, from simulator code linked into the test, or from a store that the test
// itself prepared. The checks tell four statuses apart: 0 for success, 1 for a store or output
// that fails, 2 for refused flags or a trace that cannot be opened, and 3 for a game played on a
// salvaged store.
class SimProgram : public WorldTest {
protected:
    struct Run {
        // Stays -1 when popen fails or a signal ends the program; a real exit status is 0 to 255,
        // so the two cannot be confused.
        int status = -1; // exit status
        std::string out;
    };
    static std::string program() { return binDir() + "/orblix-sim"; }
    // Runs orblix-sim with `args` (stderr dropped, or read after stdout).
    Run sim(const std::string& args, bool withErrors = false)
    {
        Run run;
        EXPECT_TRUE(std::filesystem::exists(program())) << program();
        const std::string errors = withErrors ? " 2>&1" : " 2>/dev/null";
        // The arguments reach the shell as written, so a caller quotes paths and values with
        // spaces itself. That is how "--level ' 1'" can deliver a leading space to the program.
        FILE* p = ::popen(("'" + program() + "' " + args + errors).c_str(), "r");
        if (!p) return run;
        char buf[4096];
        // Read to the end before pclose: closing the pipe early could end a program that is still
        // writing with SIGPIPE and change its status.
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;)
            run.out.append(buf, n);
        const int raw = ::pclose(p);
        // pclose gives a wait status, not the exit code, so it has to be unpacked before it is
        // compared with 1, 2 or 3.
        run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        return run;
    }
    static std::string withoutWallTime(const std::string& json)
    {
        // The comma before the member stays: {"a":1,"wallMs":3.5} becomes {"a":1,}. The result is
        // fit for comparing as text but not for parsing.
        return std::regex_replace(json, std::regex(R"("wallMs":[0-9.eE+-]+)"), "");
    }
};

TEST_F(SimProgram, HelpNamesTheCommandsAndSaysLevelsAreIndexes)
{
    const Run run = sim("--help");
    EXPECT_EQ(run.status, 0);
    for (const char* text : {"play", "board", "balance", "0 to 290", "index + 1"})
        EXPECT_NE(run.out.find(text), std::string::npos) << text;
}

TEST_F(SimProgram, PlayPrintsOneLineThatRepeatsFromItsSeed)
{
    const Run a = sim("play --level 12 --seed 21 --bot greedy");
    const Run b = sim("play --level 12 --seed 21 --bot greedy");
    EXPECT_EQ(a.status, 0);
    // Without this stop an empty output would pass the next check: find gives npos, and size() - 1
    // wraps round to the same value.
    ASSERT_FALSE(a.out.empty());
    // The first newline must also be the last character, which shows that there is one line and
    // that it is terminated.
    EXPECT_EQ(a.out.find('\n'), a.out.size() - 1) << "one line";
    rapidjson::Document doc;
    doc.Parse(a.out.c_str());
    ASSERT_FALSE(doc.HasParseError()) << a.out;
    EXPECT_EQ(doc["level"].GetInt(), 12);
    EXPECT_EQ(doc["seed"].GetInt(), 21);
    EXPECT_STREQ(doc["bot"].GetString(), "greedy");
    EXPECT_EQ(doc["invariantViolations"].GetInt(), 0);
    EXPECT_EQ(withoutWallTime(a.out), withoutWallTime(b.out));
}

TEST_F(SimProgram, PlayWithADataDirKeepsTheGamesStoreThere)
{
    const Run run = sim("play --level 0 --seed 2 --data-dir '" + tempDir() + "'");
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(std::filesystem::exists(tempDir() + "/" + eng::World::kStoreFileName));
}

TEST_F(SimProgram, PlayWritesATraceBesideItsLine)
{
    const std::string file = tempDir() + "/trace.jsonl";
    const Run run = sim("play --level 7 --seed 3 --trace '" + file + "'");
    EXPECT_EQ(run.status, 0);
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // A start, at least one turn and an end; the indexing below relies on these lines being there.
    ASSERT_GE(lines.size(), 3u);
    // rfind with position 0 can match only at the very start, so it serves as a prefix test here
    // and below.
    EXPECT_EQ(lines.front().rfind("{\"event\":\"start\",\"level\":7,\"seed\":3,", 0), 0u);
    EXPECT_EQ(lines[1].rfind("{\"event\":\"turn\",\"turn\":1,", 0), 0u);
    EXPECT_EQ(lines.back().rfind("{\"event\":\"end\",", 0), 0u);
    // The same game as without a trace.
    EXPECT_EQ(withoutWallTime(run.out), withoutWallTime(sim("play --level 7 --seed 3").out));
    // A trace file that cannot be opened counts as a bad argument, status 2; one that opens and
    // then fails to write gives 1.
    EXPECT_EQ(sim("play --level 7 --trace '" + tempDir() + "/no/such/dir/t'").status, 2);
}

TEST_F(SimProgram, BoardIsTheBuiltBoardAsJson)
{
    const Run run = sim("board --level 9 --seed 4");
    EXPECT_EQ(run.status, 0);
    rapidjson::Document doc;
    doc.Parse(run.out.c_str());
    ASSERT_FALSE(doc.HasParseError()) << run.out;
    // The wanted board is built in this process from the same level and seed, so the test compares
    // the program's JSON with the builder and needs no recorded board.
    const sim::BoardView built = sim::builtBoard(9, 4);
    for (const char* key : {"colours", "kinds", "holes", "ice"}) {
        ASSERT_TRUE(doc.HasMember(key)) << key;
        const auto& rows = doc[key];
        ASSERT_EQ(rows.Size(), static_cast<unsigned>(kBoardRows)) << key;
        for (int r = 0; r < kBoardRows; ++r) {
            ASSERT_EQ(rows[r].Size(), static_cast<unsigned>(kBoardCols)) << key;
            for (int c = 0; c < kBoardCols; ++c) {
                const int v = rows[r][c].GetInt();
                const std::string k = key;
                // Holes are booleans in the view but numbers in the JSON, so they are compared as
                // 1 and 0; the other three grids are compared as they are.
                const int want = k == "colours" ? built.colour[r][c]
                                 : k == "kinds" ? built.kind[r][c]
                                 : k == "holes" ? (built.hole[r][c] ? 1 : 0)
                                                : built.ice[r][c];
                EXPECT_EQ(v, want) << key << " " << r << "," << c;
            }
        }
    }
}

TEST_F(SimProgram, BalanceWritesARowPerLevelAndAPlot)
{
    const std::string dir = tempDir() + "/out";
    // Levels 3, 4 and 5 with 2 seeds each make the 6 games looked for below.
    const Run run = sim("balance --seeds 2 --levels 3-5 --jobs 2 --out '" + dir + "'");
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("6 games on 3 levels"), std::string::npos) << run.out;
    std::ifstream csv(dir + "/balance.csv");
    std::vector<std::string> lines;
    for (std::string line; std::getline(csv, line);)
        lines.push_back(line);
    // The header and three level rows. This has to stop the test on a mismatch, because lines[1]
    // to lines[3] are read next.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0],
              "level,type,limit,target,win_rate,median_score_ratio,median_moves,three_star_share");
    for (int i = 1; i <= 3; ++i) {
        // Row 1 is level 3 and row 3 is level 5, in level order although two jobs ran. The comma
        // keeps "3" from matching a level such as 30.
        EXPECT_EQ(lines[i].rfind(std::to_string(2 + i) + ",", 0), 0u) << lines[i];
        // The two shares are fractions from 0 to 1 with three decimals: one win in 2 games would
        // read 0.500.
        EXPECT_TRUE(std::regex_match(
            lines[i], std::regex(R"(\d+,\d,\d+,\d+,[01]\.\d{3},[0-9.]+,[0-9.]+,[01]\.\d{3})")))
            << lines[i];
    }
    std::ifstream svg(dir + "/balance.svg");
    std::stringstream text;
    text << svg.rdbuf();
    EXPECT_EQ(text.str().rfind("<svg", 0), 0u);
    EXPECT_NE(text.str().find("</svg>"), std::string::npos);
}

TEST_F(SimProgram, BadFlagsAreRefusedWithStatusTwo)
{
    // Several values sit just past a limit: 291 follows the last level index, 290, and
    // 18446744073709551616 is 2^64, one more than an unsigned 64-bit seed can hold. "--level
    // --seed 4" leaves --level without a value of its own.
    for (const char* args :
         {"play", "play --level 291", "play --level -1", "play --level 3 --bot clever",
          "play --level 3 --seed x", "play --level 3 --pace 0", "play --level 3 --colour red",
          "board --level 400", "balance --out /tmp", "balance --seeds 2",
          "balance --seeds 1 "
          "--levels 9-3 --out /tmp",
          "nosuchcommand",
          // numbers are whole: no spaces, signs, exponents or words after them
          "play --level 1x", "play --level ' 1'", "play --level +1", "play --level 1.0",
          "play --level 3 --seed ' -1'", "play --level 3 --seed -1",
          "play --level 3 --seed 18446744073709551616", "play --level 3 --pace 1e300",
          "play --level 3 --pace inf", "play --level 3 --pace nan", "play --level 3 --pace 0x1",
          "balance --seeds 1e3 --out /tmp", "balance --seeds 2 --jobs ' 4' --out /tmp",
          // flags once each, nothing stray, every value given
          "play --level 3 --level 4", "play --level 3 --draw --draw", "play --level 3 stray",
          "play --level --seed 4", "board --level 3 --seed 1 --seed 2", "levels extra",
          "state stray", "state --data-dir", "state --data-dir /tmp --data-dir /tmp",
          // a player model by its name, instead of a bot and its pace
          "play --level 3 --player pro", "play --level 3 --player regular --bot greedy",
          "play --level 3 --player casual --pace 2", "balance --seeds 2 --out /tmp --player x",
          // the tuner: a folder for its report, enough seeds for the curve check
          "tune", "tune --out /tmp --seeds 10", "tune --out /tmp --jobs 0",
          "tune --out /tmp --levels 9-3", "tune --out /tmp --fresh --fresh"}) {
        // Only the status is compared, so a new case should be wrong in one way alone; otherwise
        // it may be refused for another reason than the one meant.
        EXPECT_EQ(sim(args).status, 2) << args;
    }
    const Run refused = sim("play --level 3 --seed ' -1'", true);
    EXPECT_NE(refused.out.find("--seed takes a whole number"), std::string::npos) << refused.out;
}

TEST_F(SimProgram, AnOutputThatCannotBeWrittenFailsTheCommand)
{
    const std::vector<std::string> commands = {"levels", "board --level 2",
                                               "play --level 0 --seed 2", "--help",
                                               "state --data-dir '" + tempDir() + "'"};
    for (const std::string& args : commands) {
        // /dev/full opens normally and fails each write with "no space left", so a command passes
        // only if it notices that its output was lost. sim() cannot be used here, since it takes
        // stdout for its own pipe.
        const int raw =
            std::system(("'" + program() + "' " + args + " > /dev/full 2>/dev/null").c_str());
        EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 1) << args;
    }
}

// A store that cannot be used is reported and fails the game; another
// game owning the folder is said so, and the state can still be read.
TEST_F(SimProgram, PlayRefusesADataFolderItCannotSaveIn)
{
    const std::string busy = tempDir() + "/busy", folder = tempDir() + "/folder";
    // A directory takes the store's file name, so the data folder exists but no store file can be
    // opened in it.
    std::filesystem::create_directories(folder + "/" + eng::World::kStoreFileName);
    const Run blocked = sim("play --level 0 --seed 2 --data-dir '" + folder + "'", true);
    EXPECT_EQ(blocked.status, 1);
    EXPECT_NE(blocked.out.find("is not a file"), std::string::npos) << blocked.out;
    EXPECT_EQ(blocked.out.find("\"won\""), std::string::npos) << "no game was played";

    eng::WorldOptions owner = defaultOptions();
    owner.dataDir = busy;
    // From here the test's own world holds the folder, which is why the refusal below must name
    // this process's id.
    reopen(owner); // this process is the running game
    world().store().setIntegerForKey("level", 4);
    const Run second = sim("play --level 0 --seed 2 --data-dir '" + busy + "'", true);
    EXPECT_EQ(second.status, 1);
    EXPECT_NE(second.out.find("in use by another running game (process " +
                              std::to_string(::getpid()) + ")"),
              std::string::npos)
        << second.out;
    // The state command has to work while the folder is still owned, and must show the value just
    // set by the owner.
    const Run state = sim("state --data-dir '" + busy + "'");
    EXPECT_EQ(state.status, 0);
    EXPECT_NE(state.out.find("\"level\":4"), std::string::npos) << state.out;
}

// A store found damaged is salvaged and the game played; the command says
// what was recovered and where the old file lies, with its own status.
TEST_F(SimProgram, PlayOnADamagedStoreSaysWhatWasRecovered)
{
    const std::string path = tempDir() + "/" + eng::World::kStoreFileName;
    {
        // The inner scope closes the store before its file is altered below; an open store could
        // write over the damage.
        eng::KeyValueStore store(path);
        for (int i = 0; i < 5; ++i)
            store.setFloatForKey("level" + std::to_string(i), 2.0f);
        store.setIntegerForKey("level", 5);
    }
    // Opening for both reading and writing keeps the rest of the file. Only the first byte
    // changes, which breaks the signature by which SQLite knows its files.
    std::fstream(path, std::ios::in | std::ios::out | std::ios::binary).seekp(0) << "X";
    const Run damaged = sim("play --level 5 --seed 2 --data-dir '" + tempDir() + "'", true);
    // Status 3 sets a played game with a salvaged store apart from a plain success, 0, and from a
    // game that could not be saved, 1.
    EXPECT_EQ(damaged.status, 3) << damaged.out;
    EXPECT_NE(damaged.out.find("\"won\""), std::string::npos) << "the game was played";
    EXPECT_NE(damaged.out.find("5 levels won"), std::string::npos) << damaged.out;
    EXPECT_NE(damaged.out.find(path + ".corrupt-"), std::string::npos) << damaged.out;

    // A second run on the same folder shows that the salvaged store took the damaged one's place:
    // the damage is reported once.
    const Run after = sim("play --level 5 --seed 2 --data-dir '" + tempDir() + "'", true);
    EXPECT_EQ(after.status, 0) << after.out;
    EXPECT_EQ(after.out.find("damaged"), std::string::npos) << after.out;
}

TEST_F(SimProgram, ATraceThatCannotBeWrittenSaysWhy)
{
    const Run noFolder = sim("play --level 7 --trace '" + tempDir() + "/no/such/dir/t'", true);
    EXPECT_EQ(noFolder.status, 2);
    EXPECT_NE(noFolder.out.find("No such file or directory"), std::string::npos) << noFolder.out;
    // Here the trace opens and the writing fails, so the status is 1 and not the 2 of the missing
    // folder above.
    const Run full = sim("play --level 7 --trace /dev/full", true);
    EXPECT_EQ(full.status, 1);
    EXPECT_NE(full.out.find("No space left on device"), std::string::npos) << full.out;
}

} // namespace
