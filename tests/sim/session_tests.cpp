// The whole-game session: the app from launch through real taps, its
// lines, the player's ways to lives when none are left, the player who
// comes back hours later, many players at once on several threads, and
// refusals of bad flags.
#include "tools/sim/Session.h"

#include "tools/sim/SessionPlayers.h"

#include "engine/KeyValueStore.h"
#include "engine/World.h"
#include "tests/support/WorldTest.h"

#include <rapidjson/document.h>
#include <sqlite3.h>

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Plays whole sessions of the game and checks the JSON lines they print, one for each screen or
// game event, along with the status and the errors. Most tests call the session code in this
// process: a config goes through session() or players(), which give it temporary files for its two
// outputs, and outcome() sorts what was written into screens and games. A few tests run the
// orblix-sim program instead. Sessions on the same folder share its store, so a later one goes on
// where the earlier one stopped unless the folder is emptied. A store prepared by a test must be
// closed before the session starts.
class SessionTest : public WorldTest {
protected:
    struct Outcome {
        int status = -1;
        std::vector<std::string> lines;
        std::string errors;
        std::vector<std::string> screens;
        // Parsed documents can be moved but not copied, so an Outcome is move-only as well.
        std::vector<rapidjson::Document> games;
    };

    // Writes integer keys into the store of `dir` before a session.
    static void prepareStore(const std::string& dir, const std::map<std::string, int>& values)
    {
        eng::WorldOptions options;
        options.dataDir = dir;
        // The world lives only as long as this function, which frees the folder again; a game
        // started while it was open would find the folder in use.
        eng::World world(options);
        for (const auto& [key, value] : values)
            world.store().setIntegerForKey(key, value);
        world.store().flush();
    }

    static std::string readAll(std::FILE* f)
    {
        std::string text;
        // The session left the file position at the end of what it wrote, so reading has to go
        // back to the start.
        std::rewind(f);
        char buf[4096];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
            text.append(buf, n);
        // Takes over the file: a tmpfile is deleted when closed, so the caller must not use f
        // afterwards.
        std::fclose(f);
        return text;
    }

    Outcome session(const sim::SessionConfig& config)
    {
        std::FILE* out = std::tmpfile();
        std::FILE* err = std::tmpfile();
        // The session runs while the arguments are evaluated, so it has finished before outcome()
        // reads and closes the two files.
        return outcome(sim::runSession(config, out, err), out, err);
    }

    Outcome players(const sim::PlayersConfig& config)
    {
        std::FILE* out = std::tmpfile();
        std::FILE* err = std::tmpfile();
        return outcome(sim::runPlayers(config, out, err), out, err);
    }

    Outcome outcome(int status, std::FILE* out, std::FILE* err)
    {
        Outcome o;
        o.status = status;
        std::istringstream lines(readAll(out));
        o.errors = readAll(err);
        for (std::string line; std::getline(lines, line);) {
            o.lines.push_back(line);
            rapidjson::Document doc;
            doc.Parse(line.c_str());
            // Every line has to be valid JSON. A broken one fails the test but is skipped, so the
            // remaining lines are still collected.
            EXPECT_FALSE(doc.HasParseError()) << line;
            if (doc.HasParseError() || !doc.IsObject()) continue;
            const std::string event = doc["event"].GetString();
            if (event == "screen") o.screens.push_back(doc["name"].GetString());
            // This moves the document away, so nothing may read doc after it in this pass.
            if (event == "game") o.games.push_back(std::move(doc));
        }
        return o;
    }

    sim::SessionConfig config(int games, uint64_t seed)
    {
        sim::SessionConfig c;
        c.dataDir = tempDir();
        c.games = games;
        c.seed = seed;
        return c;
    }

    // Runs orblix-sim with `args` in the test's folder; its status and
    // output (with what it wrote to stderr, unless that is dropped).
    std::pair<int, std::string> program(const std::string& args, bool withErrors = true)
    {
        // The cd makes relative folders in the flags, such as "--data-dir one", land in the test's
        // own folder. It also means that binDir() must be an absolute path.
        const std::string command = "cd '" + tempDir() + "' && '" + binDir() + "/orblix-sim' " +
                                    args + (withErrors ? " 2>&1" : " 2>/dev/null");
        FILE* p = ::popen(command.c_str(), "r");
        if (!p) return {-1, "popen failed"};
        std::string text;
        char buf[512];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;)
            text.append(buf, n);
        const int raw = ::pclose(p);
        // As with a failed popen, -1 marks a program that did not exit by itself.
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, text};
    }
};

// The lines of player `k` in a many-player output, without the player member.
std::vector<std::string> linesOfPlayer(const std::vector<std::string>& lines, int k)
{
    // The comma ends the number, so player 1 does not also collect the lines of player 10.
    const std::string prefix = "{\"player\":" + std::to_string(k) + ",";
    std::vector<std::string> own;
    // Puts the opening brace back: {"player":2,"event":"game"} becomes {"event":"game"}, the form
    // a session of one player prints.
    for (const std::string& line : lines)
        if (line.rfind(prefix, 0) == 0) own.push_back("{" + line.substr(prefix.size()));
    return own;
}

TEST_F(SessionTest, AFreshGameRunsFromTheSplashThroughLevelsAndRepeatsFromItsSeed)
{
    const Outcome a = session(config(4, 7));
    EXPECT_EQ(a.status, 0) << a.errors;
    // The six screens compared next are taken by iterator, so there must be at least that many.
    ASSERT_GE(a.screens.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(a.screens.begin(), a.screens.begin() + 6),
              (std::vector<std::string>{"cross-ad", "splash", "menu", "levels", "level-start",
                                        "puzzle"}));
    ASSERT_EQ(a.games.size(), 4u);
    // Level index 0 is open in a fresh store. Each game must be played on the level the game
    // before left as the highest, so a win moves the next game up by one and a loss repeats the
    // level.
    int unlocked = 0;
    int64_t clock = 0;
    for (const auto& g : a.games) {
        EXPECT_EQ(g["level"].GetInt(), unlocked) << "the highest unlocked level is played";
        EXPECT_GE(g["unlocked"].GetInt(), unlocked);
        EXPECT_EQ(g["unlocked"].GetInt(), unlocked + (g["won"].GetBool() ? 1 : 0));
        EXPECT_GE(g["lives"].GetInt(), 0);
        EXPECT_GE(g["coins"].GetInt(), 0);
        // The clock has to grow strictly from game to game, and be above 0 by the end of the
        // first.
        EXPECT_GT(g["clock"].GetInt64(), clock);
        unlocked = g["unlocked"].GetInt();
        clock = g["clock"].GetInt64();
    }
    EXPECT_EQ(a.games[0]["lives"].GetInt(), 99) << "one life spent from a first run's 100";

    // The store was the game's own: a second session goes on from there.
    const Outcome next = session(config(1, 7));
    ASSERT_EQ(next.games.size(), 1u);
    EXPECT_EQ(next.games[0]["level"].GetInt(), unlocked);

    // The same seed repeats the session only from the same start, so the store of the two sessions
    // above has to go first.
    std::filesystem::remove_all(tempDir());
    std::filesystem::create_directories(tempDir());
    const Outcome again = session(config(4, 7));
    // Lines are compared whole, so they can carry nothing that differs between runs, such as wall
    // time.
    EXPECT_EQ(again.lines, a.lines);
}

TEST_F(SessionTest, WithoutLivesThePlayerBuysOneWithCoinsOrWaitsForTheBonus)
{
    struct Case {
        int coins;
        bool buys;
    };
    // A life costs 5 coins: 12 are enough and leave at most 7, while 3 are too few and must still
    // be 3 after the wait.
    for (const Case c : {Case{12, true}, Case{3, false}}) {
        SCOPED_TRACE(c.coins);
        // The case before left its store here, and its lives and level would carry over.
        std::filesystem::remove_all(tempDir());
        prepareStore(tempDir(), {{"lives", 0}, {"coins", c.coins}});
        const Outcome o = session(config(2, 3));
        EXPECT_EQ(o.status, 0) << o.errors;
        ASSERT_EQ(o.games.size(), 2u);
        const bool sawLifeDialog =
            std::find(o.screens.begin(), o.screens.end(), "buy-life") != o.screens.end();
        EXPECT_EQ(sawLifeDialog, c.buys);
        if (c.buys) {
            EXPECT_LE(o.games[0]["coins"].GetInt(), c.coins - 5);
            // 300 seconds is the 5 minutes that the waiting case needs at least, so an earlier
            // clock shows that the life was bought.
            EXPECT_LT(o.games[0]["clock"].GetInt64(), 300) << "no wait";
        } else {
            EXPECT_GE(o.games[0]["clock"].GetInt64(), 5 * 60) << "a life bonus came first";
            EXPECT_EQ(o.games[0]["coins"].GetInt(), 3);
        }
    }
}

TEST_F(SessionTest, APlayerAwayAfterALossFindsTheLongAbsenceBonus)
{
    // A hard level with nothing to buy on with: losses come quickly.
    prepareStore(tempDir(), {{"level", 200}, {"coins", 0}, {"lives", 3}});
    sim::SessionConfig c = config(3, 11);
    c.bot = "random";
    // In seconds: 7 hours are 25200.
    c.idleAfterLoss = 7 * 3600;
    const Outcome o = session(c);
    EXPECT_EQ(o.status, 0) << o.errors;
    ASSERT_EQ(o.games.size(), 3u);
    // The checks below compare the first game with the one after the absence, and only a loss
    // brings an absence about.
    ASSERT_FALSE(o.games[0]["won"].GetBool()) << "the case needs a loss";
    // This screen opens each launch, so three of them are the first launch and two restarts.
    EXPECT_EQ(std::count(o.screens.begin(), o.screens.end(), "cross-ad"), 3)
        << "the game is started again after each loss";
    // Back after 7 hours: 20 lives, and one spent on the next attempt.
    EXPECT_EQ(o.games[1]["lives"].GetInt(), o.games[0]["lives"].GetInt() + 20 - 1);
    // The time away counts on the session's clock, so the second game cannot end before 25200
    // seconds.
    EXPECT_GE(o.games[1]["clock"].GetInt64(), 7 * 3600);
}

TEST_F(SessionTest, ThePlayerScrollsToTheLastRowAndPlaysTheGameToItsEnd)
{
    // Near the end of the game: the last row of level select holds the
    // last three levels; winning the last one opens nothing more, and the
    // player plays it again.
    prepareStore(tempDir(), {{"level", 288}});
    // Six games for three levels leave room for lost attempts and for playing the last level
    // again.
    sim::SessionConfig c = config(6, 2);
    c.playerModel = "expert";
    const Outcome o = session(c);
    EXPECT_EQ(o.status, 0) << o.errors;
    std::vector<int> played;
    bool wonTheLast = false;
    for (const auto& g : o.games) {
        // Joins repeated attempts at a level: 288, 288, 289, 290, 290 is kept as 288, 289, 290.
        if (played.empty() || played.back() != g["level"].GetInt())
            played.push_back(g["level"].GetInt());
        wonTheLast = wonTheLast || (g["level"].GetInt() == 290 && g["won"].GetBool());
        // Index 290 is the last level, so winning it must not raise the unlocked level to 291.
        EXPECT_LE(g["unlocked"].GetInt(), 290);
    }
    EXPECT_EQ(played, (std::vector<int>{288, 289, 290}));
    EXPECT_TRUE(wonTheLast) << "level 291 (index 290) was won";
    ASSERT_EQ(o.games.size(), 6u);
    EXPECT_EQ(o.games.back()["level"].GetInt(), 290);
}

TEST_F(SessionTest, AStoreThatCannotBeUsedFailsTheSession)
{
    // An ordinary file stands where the data folder should be, so no store can be opened below it.
    const std::string file = tempDir() + "/not-a-folder";
    std::FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    sim::SessionConfig c = config(1, 1);
    c.dataDir = file;
    const Outcome o = session(c);
    EXPECT_EQ(o.status, 1);
    EXPECT_TRUE(o.games.empty());
    EXPECT_NE(o.errors.find("cannot be used"), std::string::npos) << o.errors;
}

TEST_F(SessionTest, AGameWhoseSaveFailsIsNotPrintedAsIfSaved)
{
    // Another program holds the store's write lock for the whole session:
    // every save fails, as on a full disk.
    prepareStore(tempDir(), {{"lives", 5}});
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((tempDir() + "/" + eng::World::kStoreFileName).c_str(), &other),
              SQLITE_OK);
    // BEGIN IMMEDIATE takes SQLite's write lock at once, instead of at the first write, so the
    // lock is already held when the session starts.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    const Outcome o = session(config(2, 1));
    // The lock must last until the session has returned; letting go sooner would allow a late save
    // to succeed.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(o.status, 1);
    EXPECT_TRUE(o.games.empty()) << "a game line says what the disk keeps";
    EXPECT_NE(o.errors.find("not saving"), std::string::npos) << o.errors;
}

TEST_F(SessionTest, ADamagedStoreIsSalvagedToldAndPlayedOn)
{
    const std::string path = tempDir() + "/" + eng::World::kStoreFileName;
    {
        eng::KeyValueStore store(path);
        for (int i = 0; i < 3; ++i)
            store.setFloatForKey("level" + std::to_string(i), 2.0f);
        // The text starts with a digit but ends in a stray byte, so the unlocked level cannot
        // simply be taken over from this value.
        store.setStringForKey("level", "3\xc7"); // and the unlocked level unreadable
    }
    // Offset 18 lies inside SQLite's 100-byte file header, so this damages the header and leaves
    // the stored rows alone.
    std::fstream(path, std::ios::in | std::ios::out | std::ios::binary).seekp(18) << "\x7f";
    const Outcome o = session(config(1, 1));
    EXPECT_EQ(o.status, 3) << o.errors;
    EXPECT_NE(o.errors.find("3 levels won"), std::string::npos) << o.errors;
    ASSERT_EQ(o.games.size(), 1u);
    // Levels 0, 1 and 2 are recorded as won, so index 3 is open even though its own entry was
    // spoiled.
    EXPECT_EQ(o.games[0]["level"].GetInt(), 3) << "the levels won stay open";
    EXPECT_EQ(session(config(1, 1)).status, 0) << "the salvaged store is sound";
}

TEST_F(SessionTest, ViewsAreNamedForWhatThePlayerSees)
{
    struct Case {
        const char* screen;
        const char* dialogName;
        int dialogType;
        bool settings;
        const char* name;
    };
    // The dialog type alone does not settle the name: type 3 is "buy-life" on the level screen but
    // "settings" in the menu with the settings flag set.
    const Case cases[] = {
        {"CrossAds", "", -1, false, "cross-ad"},
        {"SplashScene", "", -1, false, "splash"},
        {"Orblixlevel", "levelStartDialog", 12, false, "level-start"},
        {"Orblixlevel", "", 3, false, "buy-life"},
        {"OrblixMenu", "", 3, true, "settings"},
        {"OrblixMenu", "", 4, false, "buy-coins"},
        {"Orblixgamescene", "", 1, false, "level-completed"},
        {"Orblixgamescene", "", 2, false, "level-failed"},
        {"Orblixgamescene", "", -1, false, "puzzle"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sim::viewName(c.screen, c.dialogName, c.dialogType, c.settings), c.name);
}

TEST_F(SessionTest, PlayersOnSeveralThreadsEachPlayTheSessionOfTheirOwnSeed)
{
    sim::PlayersConfig group;
    // The group's seed is 5 and each player adds its place, so players 1, 2 and 3 play seeds 5, 6
    // and 7.
    group.session = config(2, 5);
    group.session.dataDir = tempDir() + "/group";
    group.players = 3;
    group.jobs = 3;
    const Outcome all = players(group);
    EXPECT_EQ(all.status, 0) << all.errors;
    EXPECT_EQ(all.games.size(), 6u);
    // Every line names its player first, and the players come one after another.
    std::vector<int> order;
    for (const std::string& line : all.lines) {
        int k = 0;
        // sscanf returns 1 only when a number was read; otherwise k stays 0, which is no player's
        // number.
        EXPECT_EQ(std::sscanf(line.c_str(), "{\"player\":%d,", &k), 1) << line;
        order.push_back(k);
    }
    // The players run at the same time, but their lines must come out grouped and in player order.
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
    for (int k = 1; k <= 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_TRUE(std::filesystem::exists(group.session.dataDir + "/player-" + std::to_string(k) +
                                            "/" + eng::World::kStoreFileName));
        // The same seed as in the group: for k = 3 it is 5 + 3 - 1 = 7. Each lone session gets a
        // fresh folder, so both start alike.
        sim::SessionConfig alone = config(2, 5 + k - 1);
        alone.dataDir = tempDir() + "/alone-" + std::to_string(k);
        const Outcome single = session(alone);
        EXPECT_EQ(single.status, 0) << single.errors;
        EXPECT_EQ(linesOfPlayer(all.lines, k), single.lines);
    }
}

TEST_F(SessionTest, APlayerThatFailsIsNamedAndTheOthersPlayOn)
{
    sim::PlayersConfig group;
    group.session = config(1, 2);
    group.players = 3;
    group.jobs = 2;
    // A file takes the path of player 2's folder, so that player alone has no usable store.
    std::FILE* f = std::fopen((tempDir() + "/player-2").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    const Outcome o = players(group);
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.errors.find("orblix-sim session: player 2: the store in"), std::string::npos)
        << o.errors;
    // The errors may name only the player that failed.
    EXPECT_EQ(o.errors.find("player 1"), std::string::npos) << o.errors;
    EXPECT_EQ(linesOfPlayer(o.lines, 2).size(), 0u);
    // One game each from players 1 and 3: a failure in the middle must not stop the player after
    // it.
    ASSERT_EQ(o.games.size(), 2u);
    EXPECT_EQ(o.games[0]["player"].GetInt(), 1);
    EXPECT_EQ(o.games[1]["player"].GetInt(), 3);
}

TEST_F(SessionTest, TheProgramPrintsTheSameWhateverTheNumberOfThreads)
{
    // Each run gets its own folder so that both start fresh. The outputs are compared as whole
    // texts, so the folder's name must not appear in them.
    const auto [oneStatus, one] =
        program("session --data-dir one --games 1 --seed 4 --players 3 --jobs 1", false);
    const auto [threeStatus, three] =
        program("session --data-dir three --games 1 --seed 4 --players 3 --jobs 3", false);
    EXPECT_EQ(oneStatus, 0) << one;
    EXPECT_EQ(threeStatus, 0) << three;
    EXPECT_EQ(one.rfind("{\"player\":1,\"event\":\"screen\"", 0), 0u) << one;
    EXPECT_NE(one.find("{\"player\":3,\"event\":\"game\""), std::string::npos) << one;
    EXPECT_EQ(one, three);
}

TEST_F(SessionTest, TheCommandRefusesBadFlags)
{
    // D is a relative folder that program() places in the test's folder, where the last check
    // looks for it.
    for (const char* args :
         {"session --games 2", "session --data-dir D --games 0", "session --data-dir D --games two",
          "session --data-dir D --games 1 --bot x",
          "session --data-dir D --games 1 --idle-after-loss -5",
          "session --data-dir D --games 1 --speed 2", "session --data-dir D --games 1 --players 0",
          "session --data-dir D --games 1 --players many",
          "session --data-dir D --games 1 --players 10001",
          "session --data-dir D --games 1 --players 2 --jobs 0",
          "session --data-dir D --games 1 --players 2 --jobs -1",
          "session --data-dir D --games 1 --jobs 2x"}) {
        SCOPED_TRACE(args);
        const auto [status, text] = program(args);
        // Status 2 alone is not enough: the message must also begin with the command's name, so
        // that the user sees which command refused.
        EXPECT_EQ(status, 2) << text;
        EXPECT_NE(text.find("orblix-sim session: "), std::string::npos) << text;
    }
    EXPECT_FALSE(std::filesystem::exists(tempDir() + "/D")) << "nothing is played";
}

} // namespace
