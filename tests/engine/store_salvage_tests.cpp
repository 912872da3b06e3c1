// A damaged store keeps what can be read of it: the rows SQLite still
// reads, the levels won found anywhere in its bytes, and the saves a
// damaged log would otherwise take back, each told by damageReport().
#include "engine/KeyValueStore.h"
#include "tests/support/WorldTest.h"

#include <gmock/gmock.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using namespace eng;
namespace fs = std::filesystem;

namespace {

// Levels are numbered from 0, so the keys run from level0 to level39, while the key "level" holds
// the count, 40.
constexpr int kLevelsWon = 40;

class StoreSalvageTest : public WorldTest {
protected:
    std::string storePath() { return tempDir() + "/orblix.sqlite"; }

    // A game well on: 40 levels won, coins, and enough other values to
    // spread the table over many pages; checkpointed into the main file.
    void writeGame(const std::string& path)
    {
        {
            // The inner block closes the batch and then the store before sql() opens its own
            // connection for the checkpoint.
            KeyValueStore store(path);
            KeyValueStore::Batch batch(store);
            for (int i = 0; i < kLevelsWon; ++i)
                store.setFloatForKey("level" + std::to_string(i), 1.5f);
            store.setIntegerForKey("level", kLevelsWon);
            store.setIntegerForKey("coins", 77);
            // 300 texts of 100 bytes are 30,000 bytes, far more than one page of 4096. The table's
            // top page therefore only points to other pages, and the rows survive in those when it
            // is overwritten.
            for (int i = 0; i < 300; ++i)
                store.setStringForKey("note" + std::to_string(i), std::string(100, 'n'));
        }
        // TRUNCATE copies the log into the main file and empties it. Otherwise good pages in the
        // log could hide the damage done to the main file.
        sql(path, "PRAGMA wal_checkpoint(TRUNCATE)");
    }

    // Runs one statement on a connection of its own, so nothing stays open between steps. It
    // returns void because the ASSERT macros need that.
    static void sql(const std::string& path, const std::string& statement)
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, statement.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
            << statement << ": " << sqlite3_errmsg(db);
        sqlite3_close(db);
    }

    // The number of the table's top page, or 0 if there is no such table. SQLite counts pages from
    // 1, so 0 cannot be mistaken for a page.
    static int rootPage(const std::string& path, const std::string& table)
    {
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(
            db, ("SELECT rootpage FROM sqlite_master WHERE name = '" + table + "'").c_str(), -1,
            &st, nullptr);
        const int root = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : 0;
        sqlite3_finalize(st);
        sqlite3_close(db);
        return root;
    }

    static void overwrite(const std::string& path, long offset, const std::string& bytes)
    {
        // Opened for reading as well as writing, because opening for output alone would empty the
        // file. Bytes are replaced in place, so the size stays the same as long as the write ends
        // inside the file.
        std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(offset);
        f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    static int levelsOpen(const KeyValueStore& store)
    {
        int n = 0;
        // Adds 1 for each level that reads exactly 1.5, a value a float holds without rounding, so
        // the comparison is sound.
        for (int i = 0; i < kLevelsWon; ++i)
            n += store.getFloatForKey("level" + std::to_string(i)) == 1.5f;
        return n;
    }
};

TEST_F(StoreSalvageTest, ADamagedStoreKeepsTheRowsStillReadableAndEveryLevelWon)
{
    struct Case {
        const char* what;
        std::function<void(const std::string&)> damage;
        bool keepsOtherValues; // SQLite can still read the rows
    };
    // Offsets 3, 18 and 19 lie in the SQLite file header: the first in its name string, the others
    // its write and read version bytes.
    const std::vector<Case> cases = {
        {"its name string hit", [](const std::string& p) { overwrite(p, 3, "X"); }, true},
        {"its write version hit", [](const std::string& p) { overwrite(p, 18, "\x7f"); }, true},
        {"its read version hit", [](const std::string& p) { overwrite(p, 19, "\x7f"); }, true},
        {"its table renamed", [](const std::string& p) { sql(p, "ALTER TABLE kv RENAME TO old"); },
         true},
        {"a column renamed",
         [](const std::string& p) { sql(p, "ALTER TABLE kv RENAME COLUMN value TO v"); }, false},
        {"the table's top page hit",
         [](const std::string& p) {
             // Page n starts at (n - 1) * 4096, so page 2 covers bytes 4096 to 8191.
             const int root = rootPage(p, "kv");
             // A root of 0 would give a negative offset.
             ASSERT_GT(root, 0);
             overwrite(p, (root - 1) * 4096L, std::string(4096, '\xa5'));
         },
         false},
    };
    for (const auto& [what, damage, keepsOtherValues] : cases) {
        SCOPED_TRACE(what);
        // Starts from an empty folder, so that no store, log or kept copy of the case before can
        // be taken for this one's.
        fs::remove_all(tempDir());
        fs::create_directories(tempDir());
        writeGame(storePath());
        damage(storePath());
        {
            // Opening the store is what does the salvage. The block closes it before the reopen
            // below.
            KeyValueStore store(storePath());
            ASSERT_TRUE(store.isPersistent());
            EXPECT_EQ(store.problem(), "") << "the new store saves";
            ASSERT_TRUE(store.damage().has_value());
            EXPECT_EQ(levelsOpen(store), kLevelsWon);
            EXPECT_EQ(store.getIntegerForKey("level"), kLevelsWon);
            // The default of -1 shows a lost value plainly: coins comes back only where SQLite can
            // still read the rows, while the levels above are expected in every case.
            EXPECT_EQ(store.getIntegerForKey("coins", -1), keepsOtherValues ? 77 : -1);
            EXPECT_EQ(store.damage()->levelsWon, static_cast<size_t>(kLevelsWon));
            EXPECT_THAT(store.damageReport(), testing::HasSubstr("40 levels won"));
            EXPECT_TRUE(fs::exists(store.damage()->keptAs));
            EXPECT_THAT(store.damageReport(), testing::HasSubstr(store.damage()->keptAs));
        }
        // The recovered values are the new store's own: a reopen finds them, quietly.
        KeyValueStore reopened(storePath());
        EXPECT_FALSE(reopened.damage().has_value());
        EXPECT_EQ(levelsOpen(reopened), kLevelsWon);
    }
}

// The file format is the one earlier builds wrote: such a store, in either
// journal mode, opens as it is with its progress, and is no damage.
TEST_F(StoreSalvageTest, AStoreWrittenByAnEarlierBuildOpensWithItsProgress)
{
    for (const char* mode : {"WAL", "DELETE"}) {
        SCOPED_TRACE(mode);
        fs::remove_all(tempDir());
        fs::create_directories(tempDir());
        // WAL mode is recorded in the file itself, so it still holds for the later connections
        // that make and fill the table.
        sql(storePath(), std::string("PRAGMA journal_mode=") + mode);
        sql(storePath(), "CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, "
                         "value TEXT NOT NULL)");
        sql(storePath(), "INSERT INTO kv VALUES ('level', 'int', '12'), ('coins', 'int', '340'), "
                         "('level11', 'float', '2.25'), ('music', 'bool', '0'), "
                         "('name', 'text', 'Ann')");
        KeyValueStore store(storePath());
        EXPECT_FALSE(store.damage().has_value());
        EXPECT_EQ(store.problem(), "");
        EXPECT_EQ(store.getIntegerForKey("level"), 12);
        EXPECT_EQ(store.getIntegerForKey("coins"), 340);
        EXPECT_EQ(store.getFloatForKey("level11"), 2.25f);
        // The default is true, so a false here can only come from the stored '0'.
        EXPECT_FALSE(store.getBoolForKey("music", true));
        EXPECT_EQ(store.getStringForKey("name"), "Ann");
        EXPECT_EQ(logCount("KeyValueStore"), 0u);
    }
}

TEST_F(StoreSalvageTest, ADamagedFileKeepsItsNameAndIsNotChangedBySalvage)
{
    writeGame(storePath());
    overwrite(storePath(), 19, "\x7f");
    // Taken before the store opens the file, to compare with the copy kept aside.
    const auto before = fs::file_size(storePath());
    KeyValueStore store(storePath());
    ASSERT_TRUE(store.damage().has_value());
    const std::string kept = store.damage()->keptAs;
    EXPECT_EQ(fs::file_size(kept), before);
    std::ifstream in(kept, std::ios::binary);
    in.seekg(19);
    EXPECT_EQ(in.get(), 0x7f) << "the damaged file is left as it was found";
    EXPECT_FALSE(fs::exists(storePath() + ".salvage"));
}

class DamagedLogTest : public StoreSalvageTest {
protected:
    // The files of a game killed after `saves` saves (one level won each),
    // copied while it runs: the saves are all in the log.
    std::string killedGame(int saves)
    {
        const std::string running = tempDir() + "/running.sqlite";
        // Stays open until the files are copied: closing the last connection would normally move
        // the log into the main file and delete it.
        KeyValueStore store(running);
        store.setIntegerForKey("coins", 5);
        for (int i = 0; i < saves; ++i) {
            // One transaction for each pass: the batch ends with the loop body, so a level and its
            // count are saved together.
            KeyValueStore::Batch batch(store);
            store.setFloatForKey("level" + std::to_string(i), 2.0f);
            store.setIntegerForKey("level", i + 1);
        }
        fs::copy_file(running, storePath());
        fs::copy_file(running + "-wal", storePath() + "-wal");
        // Returns the path of the copied log, which the tests then damage.
        return storePath() + "-wal";
    }
    // A log frame is a 24-byte header followed by one page, 4120 bytes in all.
    static constexpr long kFrame = 24 + 4096;
    // The log's own header takes 32 bytes. The second frame thus starts at 32 + 4120 = 4152 and
    // its page at 4176.
    static constexpr long kFirstFrame = 32;
};

TEST_F(DamagedLogTest, ALogThatWouldDropCommittedSavesIsToldAndItsLevelsKept)
{
    const std::string log = killedGame(6);
    // One byte of the second frame's page: SQLite stops reading the log there.
    overwrite(log, kFirstFrame + kFrame + 24 + 200, "\x01");
    KeyValueStore store(storePath());
    ASSERT_TRUE(store.damage().has_value());
    // The main file is sound here; only the log was hit.
    EXPECT_TRUE(store.damage()->logOnly);
    EXPECT_EQ(store.problem(), "");
    // Includes the levels whose saves come after the damaged frame, which SQLite alone would drop
    // because each frame's checksum builds on those before it.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(store.getFloatForKey("level" + std::to_string(i)), 2.0f) << i;
    EXPECT_EQ(store.getIntegerForKey("level"), 6);
    EXPECT_THAT(store.damageReport(), testing::HasSubstr("log"));
    EXPECT_TRUE(fs::exists(store.damage()->keptAs + "-wal"));
    EXPECT_EQ(logCount("KeyValueStore"), 1u);
}

TEST_F(DamagedLogTest, AReaderTellsOfADamagedLogAndChangesNothing)
{
    const std::string log = killedGame(6);
    overwrite(log, kFirstFrame + kFrame + 24 + 200, "\x01");
    // The reader must leave the log at this size, neither emptying nor replacing it.
    const auto before = fs::file_size(log);
    KeyValueStore reader(storePath(), KeyValueStore::Access::ReadOnly);
    ASSERT_TRUE(reader.damage().has_value());
    EXPECT_TRUE(reader.damage()->logOnly);
    EXPECT_THAT(reader.damageReport(), testing::HasSubstr("cannot be read back"));
    EXPECT_EQ(fs::file_size(log), before);
    EXPECT_EQ(logCount(".corrupt-"), 0u) << "nothing copied aside by a reader";
}

TEST_F(DamagedLogTest, ALogTornByAKillMidSaveIsNoDamage)
{
    // Cutting 1000 bytes stays inside the last frame of 4120, so just the sixth save loses its
    // end.
    const std::string log = killedGame(6);
    // The last frame written only in part, as when the game is killed in a save.
    fs::resize_file(log, fs::file_size(log) - 1000);
    KeyValueStore store(storePath());
    // Unlike the damage to the second frame, no committed save follows the broken one, so it looks
    // like a save that never finished.
    EXPECT_FALSE(store.damage().has_value());
    EXPECT_EQ(store.getIntegerForKey("level"), 5) << "the last complete save";
    EXPECT_EQ(logCount("KeyValueStore"), 0u);

    // Its last frame garbled instead: the same.
    fs::remove_all(tempDir());
    fs::create_directories(tempDir());
    const std::string again = killedGame(6);
    // Starts 2000 bytes before the end and covers 100, all within the last frame's page. The log
    // keeps its full length, so the checksum has to show the fault, not the size.
    overwrite(again, static_cast<long>(fs::file_size(again)) - 2000, std::string(100, '\x5a'));
    KeyValueStore other(storePath());
    EXPECT_FALSE(other.damage().has_value());
    // Again the sixth save is dropped and the fifth stands.
    EXPECT_EQ(other.getIntegerForKey("level"), 5);
}

} // namespace
