// `orblix-sim state`: the game-state record as loading it leaves it, read
// from outside the game, on a first run and after progress was saved.
#include "tests/app/SpineFixture.h"
#include "tests/support/RunProgram.h"

#include "app/gameData.h"

#include <rapidjson/document.h>

#include <gmock/gmock.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>

namespace {

// Runs the orblix-sim program as a separate process on a data folder and checks the JSON it prints
// for the game-state record. Tests with progress first write the store in this process, through
// the record or directly, and then point the program at the same folder. The output is parsed
// again, so field names, values and well-formed JSON are all checked from the reader's side. When
// the program cannot be started, the test is skipped rather than failed.
class StateCommandTest : public SpineTest {
protected:
    // Runs the command; false when the program is not built.
    bool runState(const std::string& dataDir, std::string& out)
    {
        // The single quotes keep a path with spaces together as one argument, so the path itself
        // must not contain a single quote.
        const testsupport::ProgramRun run =
            testsupport::runProgram("orblix-sim", "state --data-dir '" + dataDir + "'");
        // Appended, not assigned: callers pass an empty string.
        out += run.out;
        exitCode = run.exitCode;
        return run.started;
    }
    // Starts at a value that is not success, so a check made without a run cannot pass as 0.
    int exitCode = -1;
};

TEST_F(StateCommandTest, AFirstRunPrintsTheDefaultsAsOneObjectOfTheRecordsFields)
{
    std::string out;
    if (!runState(tempDir(), out)) GTEST_SKIP() << "orblix-sim is not built";
    EXPECT_EQ(exitCode, 0);
    // Stops the test here if nothing was printed, because back() on an empty string is undefined.
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back(), '\n');
    // The first newline is also the last character, so there is no other.
    EXPECT_EQ(out.find('\n'), out.size() - 1) << "one line";
    rapidjson::Document doc;
    doc.Parse(out.c_str());
    ASSERT_FALSE(doc.HasParseError());
    ASSERT_TRUE(doc.IsObject());

    // Compared as a whole list, so a missing, extra or reordered field fails. A field added to the
    // printed record has to be added here at the same place.
    const std::vector<std::string> fields = {"drops",
                                             "currentLevel",
                                             "level",
                                             "lives",
                                             "coins",
                                             "movesLeft",
                                             "timeLeft",
                                             "games",
                                             "score",
                                             "totalScore",
                                             "levelScrollOffset",
                                             "bonusTime",
                                             "wheelShow",
                                             "rateGameTime",
                                             "duration",
                                             "bonusNoti",
                                             "pid",
                                             "uid",
                                             "pwd",
                                             "pname",
                                             "devid",
                                             "name",
                                             "city",
                                             "country",
                                             "soundEffect",
                                             "music",
                                             "sound",
                                             "speakSound",
                                             "musicVol",
                                             "effectVol",
                                             "referralKey",
                                             "referralUid",
                                             "referralBonus",
                                             "referralCount",
                                             "bonusType",
                                             "perReferralBonus"};
    // RapidJSON keeps members in the order they were parsed, which makes this the order of
    // printing.
    std::vector<std::string> names;
    for (const auto& m : doc.GetObject())
        names.emplace_back(m.name.GetString());
    EXPECT_EQ(names, fields);

    EXPECT_EQ(doc["drops"].GetInt(), 5);
    // 100 lives and 50 coins are the defaults with ads, so the program loads with ads supported.
    EXPECT_EQ(doc["lives"].GetInt(), 100);
    EXPECT_EQ(doc["coins"].GetInt(), 50);
    EXPECT_EQ(doc["bonusNoti"].GetInt(), 1);
    EXPECT_TRUE(doc["music"].GetBool());
    EXPECT_DOUBLE_EQ(doc["musicVol"].GetDouble(), 0.5);
    EXPECT_DOUBLE_EQ(doc["levelScrollOffset"].GetDouble(), -1.0);
    EXPECT_EQ(doc["perReferralBonus"].GetInt(), 5);
}

TEST_F(StateCommandTest, ALaterRunPrintsWhatTheGameSaved)
{
    eng::WorldOptions onDisk = defaultOptions();
    onDisk.dataDir = tempDir();
    // This world stays open while the program runs, so the saved values must already be readable
    // by a second process.
    reopen(onDisk);
    gameData* d = gameData::getData();
    d->coins = 77;
    d->level = 3;
    d->pid = "p-9";
    d->save();
    // setSound() stores its switch itself, so it needs no save() after it.
    d->setSound(false);
    // save() does not write this key; in the game it comes from a referral reply, so the test
    // stores it directly.
    store().setStringForKey("referralkey", "K-2");
    // Must come after save(), which would replace it with an empty text.
    store().setStringForKey("pwd", "hunter2"); // as a store written by an older build may hold
    gameData::destroyInstance();

    std::string out;
    if (!runState(tempDir(), out)) GTEST_SKIP() << "orblix-sim is not built";
    rapidjson::Document doc;
    doc.Parse(out.c_str());
    ASSERT_TRUE(doc.IsObject());
    EXPECT_EQ(doc["coins"].GetInt(), 77);
    EXPECT_EQ(doc["level"].GetInt(), 3);
    EXPECT_EQ(doc["pid"].GetString(), std::string("p-9"));
    EXPECT_FALSE(doc["sound"].GetBool());
    EXPECT_EQ(doc["referralKey"].GetString(), std::string("K-2"));
    // Searches the whole output, not just the pwd field, so the password cannot slip out in any
    // other field or message.
    EXPECT_EQ(out.find("hunter2"), std::string::npos) << "a stored password is never printed";
    // Eight stars for a password of seven characters: the mask does not give away its length.
    EXPECT_EQ(doc["pwd"].GetString(), std::string("********"));
}

TEST_F(StateCommandTest, StoredValuesOutOfRangePrintAsTheirDefaultsInValidJson)
{
    eng::WorldOptions onDisk = defaultOptions();
    onDisk.dataDir = tempDir();
    reopen(onDisk);
    store().setIntegerForKey("level", -5);
    store().setDoubleForKey("totalscore", std::nan(""));
    // JSON has no way to write NaN or infinity, so printing these values as loaded would make the
    // whole line unparsable, not just wrong in one field.
    store().setDoubleForKey("games", std::numeric_limits<double>::infinity());
    store().setFloatForKey("musicvol", std::nanf(""));

    std::string out;
    if (!runState(tempDir(), out)) GTEST_SKIP() << "orblix-sim is not built";
    EXPECT_EQ(exitCode, 0);
    rapidjson::Document doc;
    doc.Parse(out.c_str());
    ASSERT_FALSE(doc.HasParseError()) << out;
    EXPECT_EQ(doc["level"].GetInt(), 0);
    EXPECT_EQ(doc["totalScore"].GetDouble(), 0);
    EXPECT_EQ(doc["games"].GetDouble(), 0);
    EXPECT_EQ(doc["musicVol"].GetDouble(), 0.5);
}

// A folder that is not there is a typo, never a new game; a store that a
// first start made and never wrote to is a new game, and said to be one.
TEST_F(StateCommandTest, AMissingFolderFailsAndANeverWrittenStoreSaysWhatItIs)
{
    const std::string store = tempDir() + "/" + eng::World::kStoreFileName;
    const struct {
        const char* what;
        std::string dataDir;
        // Builds the folder's contents when its case runs, not when the table is made, because the
        // loop empties the folder before each case. The lambdas that write a file hold the store
        // path by reference.
        std::function<void()> make;
        int status;
        const char* says;
    } cases[] = {
        {"no such folder", tempDir() + "/no/such", [] {}, 1, "no such folder"},
        {"a file for a folder", store, [&] { std::ofstream(store) << "x"; }, 1, "not a folder"},
        {"an empty store file", tempDir(), [&] { std::ofstream(store).close(); }, 0,
         "nothing has been saved"},
        {"a database without the table", tempDir(),
         [&] {
             // Opening alone would leave an empty file, the same as the case before. Switching the
             // journal mode writes the database header, which gives a real SQLite file with no
             // table in it.
             sqlite3* db = nullptr;
             sqlite3_open(store.c_str(), &db);
             sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
             sqlite3_close(db);
         },
         0, "nothing has been saved"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty folder; otherwise the plain file made for the second case
        // would still lie there for the next ones.
        std::filesystem::remove_all(tempDir());
        std::filesystem::create_directories(tempDir());
        c.make();
        // Error output is joined to the normal output, so the message is found whichever stream it
        // went to.
        const testsupport::ProgramRun run =
            testsupport::runProgram("orblix-sim", "state --data-dir '" + c.dataDir + "' 2>&1");
        if (!run.started) GTEST_SKIP() << "orblix-sim is not built";
        // The exit code is a raw wait status here: an exit with 1 usually arrives as 256, and
        // WEXITSTATUS turns it back into 1.
        EXPECT_EQ(WEXITSTATUS(run.exitCode), c.status) << run.out;
        EXPECT_THAT(run.out, testing::HasSubstr(c.says));
        // "SQL logic error" is SQLite's general text for the code that a query on a missing table
        // fails with; a store never written to must not be reported that way.
        EXPECT_EQ(run.out.find("logic error"), std::string::npos) << run.out;
        // A record only for a new game, never for a typo.
        EXPECT_EQ(run.out.find("\"level\":0") != std::string::npos, c.status == 0) << run.out;
    }
}

} // namespace
