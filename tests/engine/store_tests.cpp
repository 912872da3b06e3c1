// The key-value store: round trips of every type through a reopen, reads
// across types, batches, damaged files and where the store lives.
#include "engine/KeyValueStore.h"
#include "engine/World.h"
#include "tests/support/WorldTest.h"

#include <gmock/gmock.h>
#include <sqlite3.h>

#include <cfloat>
#include <chrono>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace eng;
namespace fs = std::filesystem;

namespace {

// Fixture whose helpers look at the store's file from outside: two of them open their own SQLite
// connection and the third lists the folder. A check through them cannot be satisfied by a value
// that the store under test merely holds in memory.
class StoreTest : public WorldTest {
protected:
    std::string storePath() { return tempDir() + "/orblix.sqlite"; }

    // What another connection (the next start of the game) sees in the file.
    std::optional<std::string> valueOnDisk(const std::string& key)
    {
        sqlite3* db = nullptr;
        std::optional<std::string> out;
        // Opening read-only means that looking never creates the file. A file that cannot be
        // opened and a key without a row both come back as nullopt, so a test expecting nullopt
        // should know that the file exists.
        if (sqlite3_open_v2(storePath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(db, "SELECT value FROM kv WHERE key = ?1", -1, &st, nullptr);
            sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            // SQLite converts the column to text whatever type was stored, so an integer 10
            // compares as "10". The result is taken as a C string and would end at an embedded
            // nul.
            if (sqlite3_step(st) == SQLITE_ROW)
                out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            sqlite3_finalize(st);
        }
        // The handle has to be closed even after a failed open, since SQLite usually allocates one
        // then too; closing a null handle does nothing.
        sqlite3_close(db);
        return out;
    }

    // Returns the first column of the first row, or an empty string if there is no row. This
    // connection is opened for writing and creates a missing file, so call it only once a store
    // has made one.
    std::string pragma(const std::string& name)
    {
        sqlite3* db = nullptr;
        sqlite3_open(storePath().c_str(), &db);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, ("PRAGMA " + name).c_str(), -1, &st, nullptr);
        std::string out;
        if (sqlite3_step(st) == SQLITE_ROW)
            out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
        sqlite3_close(db);
        return out;
    }

    // Gives bare file names, not paths, and looks only at the top level of the temporary folder,
    // where storePath() lies.
    std::vector<std::string> corruptCopies()
    {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(tempDir()))
            if (e.path().filename().string().find(".corrupt-") != std::string::npos)
                out.push_back(e.path().filename().string());
        return out;
    }
};

TEST_F(StoreTest, EveryTypeSurvivesAReopenExactly)
{
    const std::vector<int> ints = {0, 1, -1, INT_MAX, INT_MIN};
    // The values sit at the edges of the format: 0.1 and 1/3 have no exact binary form, 4.9e-324
    // is the smallest subnormal, and infinity is not a finite number at all. A store that rounded
    // through short decimal text would fail the exact comparison below.
    const std::vector<double> doubles = {
        0.1,     1.0 / 3,  -0.0,   DBL_MAX,
        DBL_MIN, 4.9e-324, 1e-300, std::numeric_limits<double>::infinity()};
    const std::vector<float> floats = {0.1f, 1.0f / 3, FLT_MAX, FLT_MIN, -7.25f};
    // The explicit length 10 (3 + 1 + 6) keeps the part after the nul; without it the string would
    // end after "nul". The quote and the SQL text would break a statement built by joining
    // strings.
    const std::vector<std::string> texts = {"",
                                            "plain",
                                            std::string("nul\0inside", 10),
                                            "'; DROP TABLE kv; --",
                                            "\xe2\x98\x83 snow",
                                            std::string(1 << 20, 'x')};
    {
        // This store lives in its own block so that it is closed before the second one opens the
        // same file. The reads below then depend on the file alone.
        KeyValueStore store(storePath());
        ASSERT_TRUE(store.isPersistent());
        for (size_t i = 0; i < ints.size(); ++i)
            store.setIntegerForKey("i" + std::to_string(i), ints[i]);
        for (size_t i = 0; i < doubles.size(); ++i)
            store.setDoubleForKey("d" + std::to_string(i), doubles[i]);
        for (size_t i = 0; i < floats.size(); ++i)
            store.setFloatForKey("f" + std::to_string(i), floats[i]);
        for (size_t i = 0; i < texts.size(); ++i)
            store.setStringForKey("s" + std::to_string(i), texts[i]);
        store.setBoolForKey("yes", true);
        store.setBoolForKey("no", false);
        store.setDoubleForKey("nan", std::nan(""));
    }
    KeyValueStore store(storePath());
    // The default 99 is in none of the lists, so a lost key shows up as a mismatch and cannot pass
    // for a stored value.
    for (size_t i = 0; i < ints.size(); ++i)
        EXPECT_EQ(store.getIntegerForKey("i" + std::to_string(i), 99), ints[i]);
    for (size_t i = 0; i < doubles.size(); ++i) {
        double got = store.getDoubleForKey("d" + std::to_string(i), 99);
        EXPECT_EQ(got, doubles[i]) << i;
        // -0.0 == 0.0 is true, so the equality check alone would miss a lost minus sign.
        EXPECT_EQ(std::signbit(got), std::signbit(doubles[i])) << i;
    }
    for (size_t i = 0; i < floats.size(); ++i)
        EXPECT_EQ(store.getFloatForKey("f" + std::to_string(i), 99), floats[i]) << i;
    // The default "?" tells the stored empty string at index 0 from a missing key.
    for (size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(store.getStringForKey("s" + std::to_string(i), "?"), texts[i]) << i;
    // Each bool is read with the opposite value as default, so an absent key fails the check.
    EXPECT_TRUE(store.getBoolForKey("yes", false));
    EXPECT_FALSE(store.getBoolForKey("no", true));
    // NaN equals nothing, itself included, which is why it is kept out of the list of doubles and
    // tested with isnan.
    EXPECT_TRUE(std::isnan(store.getDoubleForKey("nan", 0)));
}

TEST_F(StoreTest, NaughtyStringsAsKeysAndValuesSurviveAReopen)
{
    std::ifstream in(corporaDir() + "/blns/blns.txt", std::ios::binary);
    ASSERT_TRUE(in) << "corpus missing";
    std::vector<std::string> lines;
    // Blank lines and lines starting with '#' are skipped as separators and comments of the
    // corpus.
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#') lines.push_back(line);
    // Without a lower bound, an empty or cut-off corpus would let the loops below pass with little
    // or nothing checked.
    ASSERT_GT(lines.size(), 400u);
    {
        KeyValueStore store(storePath());
        // One batch turns some hundreds of separate commits into one.
        store.beginBatch();
        for (size_t i = 0; i < lines.size(); ++i) {
            // The line serves once as key and once as value under a plain key, so a failure shows
            // which side was damaged. A line that occurs twice rewrites its own key with the same
            // text, and the prefixes "k" and "v" keep the two sets apart.
            store.setStringForKey("k" + lines[i], lines[i]);
            store.setStringForKey("v" + std::to_string(i), lines[i]);
        }
        store.commitBatch();
    }
    KeyValueStore store(storePath());
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(store.getStringForKey("k" + lines[i]), lines[i]) << i;
        EXPECT_EQ(store.getStringForKey("v" + std::to_string(i)), lines[i]) << i;
    }
}

TEST_F(StoreTest, AbsentKeysGiveTheDefault)
{
    KeyValueStore store(storePath());
    EXPECT_FALSE(store.hasKey("level1"));
    EXPECT_EQ(store.getIntegerForKey("level1", 7), 7);
    EXPECT_EQ(store.getDoubleForKey("level1", 2.5), 2.5);
    EXPECT_EQ(store.getFloatForKey("level1", 1.5f), 1.5f);
    EXPECT_TRUE(store.getBoolForKey("level1", true));
    EXPECT_EQ(store.getStringForKey("level1", "none"), "none");
    // With no default given, the getters fall back to 0 and to the empty string.
    EXPECT_EQ(store.getIntegerForKey("level1"), 0);
    EXPECT_EQ(store.getStringForKey("level1"), "");
}

// A value read as another type than it was written with.
TEST_F(StoreTest, ReadingAsAnotherTypeConverts)
{
    // Fallback means that the read hands back whatever default the caller gave.
    enum BoolRead { No, Yes, Fallback };
    struct Case {
        const char* what;
        std::function<void(KeyValueStore&)> write;
        int asInt;
        double asDouble;
        BoolRead asBool;
        const char* asText;
    };
    const int F = -99;       // the default given for reads that cannot convert
    const double FD = -99.5; // same, for doubles
    using S = KeyValueStore;
    // The table fixes the conversion rules. Doubles lose their fraction toward zero (-2.75 gives
    // -2) and stop at INT_MAX. A bool comes from the number itself, not from its integer form: 0.5
    // reads as integer 0 but as true. Text converts only if all of it is a number or a bool word,
    // so "12abc" yields the default and not 12. A float 0.1 reads as the double 0.1, not as the
    // widened 0.10000000149.
    const std::vector<Case> cases = {
        {"int 5", [](S& s) { s.setIntegerForKey("k", 5); }, 5, 5, Yes, "5"},
        {"int 0", [](S& s) { s.setIntegerForKey("k", 0); }, 0, 0, No, "0"},
        {"bool true", [](S& s) { s.setBoolForKey("k", true); }, 1, 1, Yes, "true"},
        {"bool false", [](S& s) { s.setBoolForKey("k", false); }, 0, 0, No, "false"},
        {"double 2.75", [](S& s) { s.setDoubleForKey("k", 2.75); }, 2, 2.75, Yes, "2.75"},
        {"double -2.75", [](S& s) { s.setDoubleForKey("k", -2.75); }, -2, -2.75, Yes, "-2.75"},
        {"double 1e300 saturates", [](S& s) { s.setDoubleForKey("k", 1e300); }, INT_MAX, 1e300, Yes,
         "1e+300"},
        {"double NaN", [](S& s) { s.setDoubleForKey("k", std::nan("")); }, F, NAN, Fallback, "nan"},
        {"float 0.5", [](S& s) { s.setFloatForKey("k", 0.5f); }, 0, 0.5, Yes, "0.5"},
        {"float 0.1 reads as 0.1", [](S& s) { s.setFloatForKey("k", 0.1f); }, 0, 0.1, Yes, "0.1"},
        {"text 42", [](S& s) { s.setStringForKey("k", "42"); }, 42, 42, Yes, "42"},
        {"text 3.5", [](S& s) { s.setStringForKey("k", "3.5"); }, 3, 3.5, Yes, "3.5"},
        {"text true", [](S& s) { s.setStringForKey("k", "true"); }, 1, 1, Yes, "true"},
        {"text false", [](S& s) { s.setStringForKey("k", "false"); }, 0, 0, No, "false"},
        {"text abc", [](S& s) { s.setStringForKey("k", "abc"); }, F, FD, Fallback, "abc"},
        {"text 12abc", [](S& s) { s.setStringForKey("k", "12abc"); }, F, FD, Fallback, "12abc"},
        {"empty text", [](S& s) { s.setStringForKey("k", ""); }, F, FD, Fallback, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KeyValueStore store;
        c.write(store);
        EXPECT_EQ(store.getIntegerForKey("k", F), c.asInt);
        // A NaN expectation needs its own branch, since EXPECT_EQ on two NaNs fails.
        if (std::isnan(c.asDouble))
            EXPECT_TRUE(std::isnan(store.getDoubleForKey("k", FD)));
        else
            EXPECT_EQ(store.getDoubleForKey("k", FD), c.asDouble);
        // Reading with both defaults separates the three outcomes: Yes gives true and true, No
        // gives false and false, Fallback gives false and then true.
        EXPECT_EQ(store.getBoolForKey("k", false), c.asBool == Yes);
        EXPECT_EQ(store.getBoolForKey("k", true), c.asBool != No);
        EXPECT_EQ(store.getStringForKey("k", "?"), c.asText);
    }
}

TEST_F(StoreTest, WritingAnotherTypeReplacesTheValue)
{
    {
        KeyValueStore store(storePath());
        store.setStringForKey("k", "hello");
        // The second set uses the same key with another type. Reading "3" as text after the reopen
        // proves that no "hello" is left beside the integer.
        store.setIntegerForKey("k", 3);
    }
    KeyValueStore store(storePath());
    EXPECT_EQ(store.getIntegerForKey("k"), 3);
    EXPECT_EQ(store.getStringForKey("k"), "3");
}

TEST_F(StoreTest, EverySetIsOnDiskAtOnceAndDeleteToo)
{
    KeyValueStore store(storePath());
    store.setIntegerForKey("score", 10);
    // The store is still open here, so a second connection seeing "10" means that the set was
    // committed on its own, without waiting for a close.
    EXPECT_EQ(valueOnDisk("score"), "10");
    store.deleteKey("score");
    EXPECT_FALSE(store.hasKey("score"));
    EXPECT_EQ(valueOnDisk("score"), std::nullopt);
    store.deleteKey("never-there"); // harmless
}

TEST_F(StoreTest, ABatchReachesTheDiskOnlyWhenTheOutermostCommits)
{
    KeyValueStore store(storePath());
    store.setIntegerForKey("a", 1);
    // The nesting depth runs 1, 2, 1, 0 over the four batch calls, and only the step to 0 writes.
    // The value 1 set before the batch gives the outside reader something old to see.
    store.beginBatch();
    store.setIntegerForKey("a", 2);
    store.beginBatch();
    store.setIntegerForKey("b", 2);
    store.commitBatch();
    // The inner commit ends nothing: others still see the state before the batch.
    EXPECT_EQ(valueOnDisk("a"), "1");
    EXPECT_EQ(valueOnDisk("b"), std::nullopt);
    // This process reads its own writes at once.
    EXPECT_EQ(store.getIntegerForKey("a"), 2);
    store.commitBatch();
    EXPECT_EQ(valueOnDisk("a"), "2");
    EXPECT_EQ(valueOnDisk("b"), "2");
}

TEST_F(StoreTest, AnUnbalancedCommitIsIgnoredAndAnOpenBatchIsKeptOnClose)
{
    {
        KeyValueStore store(storePath());
        // The stray commit must not upset the count either: the batch begun next still has to
        // work, and its value has to survive closing the store without a commit.
        store.commitBatch();
        EXPECT_EQ(logCount("commitBatch without beginBatch"), 1u);
        store.beginBatch();
        store.setIntegerForKey("left-open", 5);
    }
    KeyValueStore store(storePath());
    EXPECT_EQ(store.getIntegerForKey("left-open"), 5);
}

// Lowers the largest file size this process may write (writes past it fail
// as on a full disk) for one scope.
class FileSizeLimit {
public:
    // The limit holds for the whole process, so other files written during the scope are limited
    // as well. Keep the scope tight around the writes meant to fail.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved_);
        // The default action of SIGXFSZ ends the process. It has to be ignored before the limit
        // drops, so that a write past the limit returns an error instead.
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lower = saved_;
        // Only the soft limit is lowered. The hard limit stays, so the destructor can raise the
        // soft one again without privileges.
        lower.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lower);
    }
    ~FileSizeLimit()
    {
        // The limit goes back up before the signal handler returns, so no write can meet the low
        // limit with the default handler in place.
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit saved_{};
    void (*oldHandler_)(int) = nullptr;
};

TEST_F(StoreTest, ASaveThatCannotBeWrittenChangesNothingAndGoesOutWithTheNext)
{
    KeyValueStore store(storePath());
    store.beginBatch();
    store.setIntegerForKey("save", 1);
    store.setStringForKey("big", "small");
    // This first batch succeeds and gives the file a known state, 1 and "small", to compare with
    // after the failures.
    store.commitBatch();
    const std::string big(1 << 20, 'b');
    {
        // The limit is the log's present size plus 8192 bytes, while each batch below carries a
        // value of 1,048,576 bytes, so its commit cannot fit.
        FileSizeLimit full(fs::file_size(storePath() + "-wal") + 8192);
        for (int save = 2; save <= 3; ++save) {
            store.beginBatch();
            store.setIntegerForKey("save", save);
            store.setStringForKey("big", big);
            store.commitBatch();
        }
        // Nothing of the failed saves reached the file; this run still sees them.
        EXPECT_EQ(valueOnDisk("save"), "1");
        EXPECT_TRUE(valueOnDisk("big") == "small"); // no 1 MB print on failure
        // The store in memory has moved on to the second failed save, while the file still shows
        // the state before both.
        EXPECT_EQ(store.getIntegerForKey("save"), 3);
        EXPECT_EQ(logCount("KeyValueStore"), 1u); // one line for the run of failures
        EXPECT_THAT(store.problem(), testing::HasSubstr(storePath()));
    }
    // Room again: the next save carries what the failed ones could not.
    store.setIntegerForKey("coins", 5);
    EXPECT_EQ(store.problem(), "");
    EXPECT_EQ(valueOnDisk("save"), "3");
    EXPECT_TRUE(valueOnDisk("big") == big);
    EXPECT_EQ(valueOnDisk("coins"), "5");
}

TEST_F(StoreTest, FileIsInWalModeWithOneTable)
{
    {
        KeyValueStore store(storePath());
    }
    // WAL mode is recorded in the database file, so a new connection reports it after the store
    // has closed.
    EXPECT_EQ(pragma("journal_mode"), "wal");
    EXPECT_EQ(pragma("quick_check"), "ok");
}

// Damaged files must never stop the game: they are moved aside and the
// store starts empty, with one log line.
TEST_F(StoreTest, ADamagedFileIsMovedAsideAndTheStoreStartsFresh)
{
    auto garbage = [](const std::string& path) {
        std::ofstream out(path, std::ios::binary);
        // The formula gives the same bytes, between 0 and 250, on every run, so a failure can be
        // repeated.
        for (int i = 0; i < 5000; ++i)
            out.put(static_cast<char>((i * 7919) % 251));
    };
    auto text = [](const std::string& path) { std::ofstream(path) << "level1=3\nlevel2=1\n"; };
    // A real store with 500 values, checkpointed so that all is in the main file.
    auto realStore = [](const std::string& path) {
        {
            // The inner block closes the store before the raw connection below checkpoints the
            // file.
            KeyValueStore store(path);
            store.beginBatch();
            for (int i = 0; i < 500; ++i)
                store.setStringForKey("key" + std::to_string(i), std::string(100, 'v'));
            store.commitBatch();
        }
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        // Pages left in the log would take precedence over those in the main file and hide the
        // damage done there later. TRUNCATE copies them over and empties the log.
        sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE type = 'index'", -1, &st,
                           nullptr);
        // Returns the page number where the index tree starts, or 0 if the schema lists no index.
        int indexRoot = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : 0;
        sqlite3_finalize(st);
        sqlite3_close(db);
        return indexRoot;
    };
    auto overwrite = [](const std::string& path, long offset, int n) {
        // Opening with both in and out keeps the rest of the file; out alone would empty it first.
        std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(offset);
        for (int i = 0; i < n; ++i)
            f.put(static_cast<char>(0xa5));
    };
    auto brokenPages = [&](const std::string& path) {
        realStore(path);
        overwrite(path, 4096, 8192); // the second and third pages
    };
    // Only the key index is hit: reading the values goes fine, the first
    // save would fail. Found at open all the same.
    auto brokenIndex = [&](const std::string& path) {
        int root = realStore(path);
        // 0 would mean that no index was found, and page 1 holds the schema, so neither can be the
        // target. The assertion leaves only this lambda, not the test.
        ASSERT_GT(root, 1);
        // Pages count from 1: a root of 3 gives offset (3 - 1) * 4096 = 8192, and exactly that one
        // page is overwritten.
        overwrite(path, (root - 1) * 4096L, 4096);
    };
    // SQLite itself would take these for a new database and write over them.
    auto oneByte = [](const std::string& path) { std::ofstream(path) << 'x'; };
    auto headerOnly = [](const std::string& path) {
        // The length 16 includes the closing nul, which is part of SQLite's header string.
        std::ofstream(path, std::ios::binary) << std::string("SQLite format 3\0", 16);
    };
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
        bool keepsValues; // the rows are still readable
    };
    const std::vector<Case> cases = {
        {"one byte", oneByte, false},         {"a database header alone", headerOnly, false},
        {"garbage bytes", garbage, false},    {"a text file", text, false},
        {"broken pages", brokenPages, false}, {"broken key index", brokenIndex, true}};
    for (const auto& [what, make, keepsValues] : cases) {
        SCOPED_TRACE(what);
        // Each case starts with an empty folder, so a copy moved aside by an earlier case cannot
        // count toward this one.
        fs::remove_all(tempDir());
        fs::create_directories(tempDir());
        make(storePath());
        // The log is cleared after the damage is made, because some makers open a store
        // themselves. The counts below then belong to the opening of the damaged file.
        clearLog();
        {
            KeyValueStore store(storePath());
            EXPECT_TRUE(store.isPersistent());
            // Only the broken index leaves the table rows intact, so only there must "key1" be
            // carried over into the new store.
            EXPECT_EQ(store.hasKey("key1"), keepsValues);
            EXPECT_EQ(logCount("KeyValueStore"), 1u);
            // An assertion rather than an expectation: without damage there is no report worth
            // reading on the next line.
            ASSERT_TRUE(store.damage().has_value());
            EXPECT_THAT(store.damageReport(), testing::HasSubstr(".corrupt-"));
            store.setIntegerForKey("after", 1);
        }
        EXPECT_THAT(corruptCopies(), testing::SizeIs(1));
        // The replacement has to be a sound store itself: it keeps the value written after the
        // move and no longer reports damage.
        KeyValueStore reopened(storePath());
        EXPECT_EQ(reopened.getIntegerForKey("after"), 1);
        EXPECT_EQ(logCount("KeyValueStore"), 1u); // the fresh store opens quietly
        EXPECT_FALSE(reopened.damage().has_value());
    }
}

// A file a first start created and never wrote to holds nothing to lose:
// it is used as a new store, with no alarm.
TEST_F(StoreTest, AnEmptyFileIsANewStore)
{
    // Opening and closing the stream leaves a file of zero bytes.
    std::ofstream(storePath()).close();
    {
        KeyValueStore store(storePath());
        EXPECT_TRUE(store.isPersistent());
        EXPECT_FALSE(store.damage().has_value());
        store.setIntegerForKey("after", 1);
    }
    EXPECT_TRUE(corruptCopies().empty());
    EXPECT_EQ(logCount("KeyValueStore"), 0u);
    EXPECT_EQ(KeyValueStore(storePath()).getIntegerForKey("after"), 1);
}

TEST_F(StoreTest, AGarbageLogBesideAGoodFileKeepsTheCommittedValues)
{
    {
        KeyValueStore store(storePath());
        store.setIntegerForKey("stars", 3);
    }
    // The first store has closed, so its value is in the main file. These bytes form no valid log
    // header, and SQLite then takes nothing from the log.
    std::ofstream(storePath() + "-wal", std::ios::binary) << std::string(10000, '\x37');
    KeyValueStore store(storePath());
    EXPECT_EQ(store.getIntegerForKey("stars"), 3);
}

// What cannot be opened is left as it is (never waited on, never moved),
// reported once and by problem(), and the store works in memory.
TEST_F(StoreTest, AStoreThatCannotBeOpenedSaysWhyAndWorksInMemory)
{
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"a folder in its place", [&] { fs::create_directories(storePath()); }},
        {"a pipe in its place", [&] { ASSERT_EQ(mkfifo(storePath().c_str(), 0600), 0); }},
    };
    for (const auto& [what, make] : cases) {
        SCOPED_TRACE(what);
        fs::remove_all(tempDir());
        fs::create_directories(tempDir());
        make();
        clearLog();
        KeyValueStore store(storePath());
        EXPECT_FALSE(store.isPersistent());
        EXPECT_THAT(store.problem(), testing::HasSubstr(storePath()));
        EXPECT_EQ(logCount("in memory only"), 1u);
        EXPECT_TRUE(corruptCopies().empty());
        // The fallback must still take writes and give them back, so the caller needs no special
        // path for a store without a file.
        store.setIntegerForKey("k", 4);
        EXPECT_EQ(store.getIntegerForKey("k"), 4);
    }
    // No room for a new file at all: as on a full disk.
    fs::remove_all(tempDir());
    fs::create_directories(tempDir());
    clearLog();
    // With a limit of 0 a file can be created but not one byte written to it. The limit is
    // declared before the store and so outlasts it, covering the store's closing too.
    FileSizeLimit full(0);
    KeyValueStore store(storePath());
    EXPECT_FALSE(store.isPersistent());
    EXPECT_THAT(store.problem(), testing::HasSubstr("cannot open " + storePath()));
}

// A folder where no file can be made (read-only, or immutable): the
// store's file is there, its log files cannot be; the problem says so, and
// a reader still reads the file.
TEST_F(StoreTest, AFolderThatAllowsNoNewFilesIsNamedAsTheCause)
{
    const std::string folder = tempDir() + "/locked";
    const std::string path = folder + "/orblix.sqlite";
    {
        // Nothing in this test makes the folder, so opening the store has to create it.
        KeyValueStore store(path);
        store.setIntegerForKey("coins", 9);
    }
    // A log left behind would spare the next open from creating one, and the locked folder would
    // no longer be what stops it.
    ASSERT_FALSE(fs::exists(path + "-wal")) << "a clean close leaves no log";
    // Unwritable for this user: by its mode, or for root by the immutable flag.
    const bool root = ::geteuid() == 0;
    const std::string lock = root ? "chattr +i '" + folder + "' 2>/dev/null" : "";
    // Either branch is true when locking failed, for instance on a file system without the
    // immutable flag. The test is then skipped before there is anything to undo.
    if (root ? std::system(lock.c_str()) != 0 : ::chmod(folder.c_str(), 0555) != 0)
        GTEST_SKIP() << "the folder cannot be made unwritable here";
    // Unlocks in its destructor, so that an early return cannot leave behind a folder that cleanup
    // is unable to empty. Declared before the reader, it runs after the reader has closed.
    struct Unlock {
        std::string folder;
        bool root;
        ~Unlock()
        {
            if (root)
                (void)std::system(("chattr -i '" + folder + "'").c_str());
            else
                ::chmod(folder.c_str(), 0755);
        }
    } unlock{folder, root};
    {
        KeyValueStore store(path);
        EXPECT_FALSE(store.isPersistent());
        EXPECT_THAT(store.problem(), testing::HasSubstr("the folder " + folder));
        EXPECT_THAT(store.problem(), testing::HasSubstr("orblix.sqlite-wal"));
        // The bare system error would point to a missing file although the database is there; the
        // message has to name the folder instead.
        EXPECT_THAT(store.problem(), testing::Not(testing::HasSubstr("No such file")));
    }
    // The folder is still locked here, so reading must work without creating any file.
    KeyValueStore reader(path, KeyValueStore::Access::ReadOnly);
    EXPECT_EQ(reader.problem(), "");
    EXPECT_EQ(reader.getIntegerForKey("coins"), 9);
}

TEST_F(StoreTest, ACommitDoesNotWaitForAnotherProcesssLockAndGoesOutWithTheNext)
{
    KeyValueStore store(storePath());
    store.setIntegerForKey("coins", 1);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(storePath().c_str(), &other), SQLITE_OK);
    // Takes the write lock at once and holds it. In WAL mode others can still read meanwhile, but
    // no second writer can commit.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    const auto before = std::chrono::steady_clock::now();
    store.setIntegerForKey("coins", 2);
    // Waiting out the lock would take a frame (and more) hostage.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(500));
    EXPECT_THAT(store.problem(), testing::HasSubstr("locked"));
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // Releasing the lock brings out nothing by itself: the file keeps 1 until the store commits
    // again, which the set of "lives" triggers for both keys.
    EXPECT_EQ(valueOnDisk("coins"), "1");
    store.setIntegerForKey("lives", 3);
    EXPECT_EQ(valueOnDisk("coins"), "2");
    EXPECT_EQ(valueOnDisk("lives"), "3");
    EXPECT_EQ(store.problem(), "");
}

TEST_F(StoreTest, AReadOnlyStoreReadsTheFileAndWritesNothing)
{
    {
        KeyValueStore absent(storePath(), KeyValueStore::Access::ReadOnly);
        EXPECT_FALSE(absent.isPersistent());
        EXPECT_EQ(absent.problem(), ""); // nothing saved yet is no problem
        // A read-only open must not leave an empty file behind.
        EXPECT_FALSE(fs::exists(storePath()));
    }
    KeyValueStore writer(storePath());
    writer.setIntegerForKey("level", 7);
    // The third argument is the reason for being read-only, and problem() hands it back unchanged.
    KeyValueStore reader(storePath(), KeyValueStore::Access::ReadOnly, "someone else's");
    EXPECT_TRUE(reader.isReadOnly());
    EXPECT_EQ(reader.getIntegerForKey("level"), 7);
    reader.setIntegerForKey("level", 1);
    // The write is visible to this reader alone; the file keeps the writer's 7, and the count of
    // commits stays at 0.
    EXPECT_EQ(reader.getIntegerForKey("level"), 1); // this run sees its change
    EXPECT_EQ(valueOnDisk("level"), "7");
    EXPECT_EQ(reader.problem(), "someone else's");
    EXPECT_EQ(reader.commits(), 0u);
}

TEST_F(StoreTest, TheWorldKeepsItsStoreInTheDataFolder)
{
    WorldOptions options = defaultOptions();
    // Neither of the two folder levels is made here, so reopening the world has to create both.
    options.dataDir = tempDir() + "/nested/data";
    reopen(options);
    ASSERT_EQ(KeyValueStore::getInstance(), &world().store());
    KeyValueStore::getInstance()->setIntegerForKey("level3", 2);
    reopen(options); // the game starts again
    // The instance is fetched again after the reopen, not kept in a variable, because the pointer
    // belongs to the world that was open before.
    EXPECT_EQ(KeyValueStore::getInstance()->getIntegerForKey("level3"), 2);
    EXPECT_TRUE(fs::exists(options.dataDir + "/" + World::kStoreFileName));
}

// Sets environment variables for one scope and restores them after.
class EnvScope {
public:
    // A null value removes the variable, which differs from setting it to an empty string. The old
    // value is copied before the change, since setenv may invalidate the pointer from getenv.
    void set(const char* name, const char* value)
    {
        const char* old = std::getenv(name);
        saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvScope()
    {
        // Undoing in reverse order matters if a name is set twice: with "x" before and "1" after
        // the first set, the undo puts back "1" and then "x".
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(StoreTest, DataFolderFollowsTheSettingsInOrderAndIsCreated)
{
    using Env = std::optional<std::string>; // nullopt: not set
    const std::string t = tempDir();
    struct Case {
        Env own, xdg, home;
        std::string expected;
    };
    // The rows run from the strongest setting to the weakest. The program's own variable is used
    // as it stands, while the other two get "orblix" appended. A relative XDG path is passed over
    // in favour of the home folder, and a closing slash is dropped. "home" and "home2" differ so
    // that the fifth row must create its folder and cannot find the fourth row's.
    const std::vector<Case> cases = {
        {t + "/own", t + "/xdg", t, t + "/own"},
        {{}, t + "/xdg", t, t + "/xdg/orblix"},
        {"", t + "/xdg", t, t + "/xdg/orblix"}, // empty counts as unset
        {{}, {}, t + "/home", t + "/home/.local/share/orblix"},
        {{}, "relative/xdg", t + "/home2", t + "/home2/.local/share/orblix"},
        {t + "/slash/", {}, t, t + "/slash"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // One scope per case, so the variables are back to their former state before the next case
        // sets its own.
        EnvScope env;
        env.set("ORBLIX_DATA_DIR", c.own ? c.own->c_str() : nullptr);
        env.set("XDG_DATA_HOME", c.xdg ? c.xdg->c_str() : nullptr);
        env.set("HOME", c.home ? c.home->c_str() : nullptr);
        EXPECT_EQ(defaultDataDir(), c.expected);
        EXPECT_TRUE(fs::is_directory(c.expected));
    }
}

} // namespace
