// The rank counts against a plain count of the entries, on SQLite and on
// PostgreSQL: random lists with ties, fractions, changes and deletions, rows
// written past the triggers, and a server that starts on a database filled
// by an import.
#include "server/RankCounts.h"
#include "server/Sql.h"
#include "tests/server/GameRequests.h"
#include "tests/server/PostgresCluster.h"
#include "tests/support/ServerProcess.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <random>
#include <thread>

namespace {

namespace fs = std::filesystem;

enum class Store { Sqlite, Postgres };

// What another tool writing the rows would leave out.
void dropTriggers(server::SqlSession& db, Store store)
{
    // PostgreSQL has one trigger to drop, and its DROP TRIGGER must name the table; SQLite has one
    // for each kind of change, dropped by name alone.
    if (store == Store::Postgres) {
        db.run("DROP TRIGGER score_counts_follow ON scores");
        return;
    }
    for (const char* trigger :
         {"score_counts_insert", "score_counts_update", "score_counts_delete"})
        db.run(std::string("DROP TRIGGER ") + trigger);
}

// Works on the database code directly, without a server process. Each test gets a new database
// with the schema made by createSchema(), and compares the counted answers with SELECT COUNT(*)
// over the same rows.
class RankCountTest : public ::testing::TestWithParam<Store> {
protected:
    void SetUp() override
    {
        // mkdtemp() overwrites the six X in place, so the pattern has to be a writable string, and
        // folder_ is taken from it only afterwards.
        std::string pattern = (fs::temp_directory_path() / "orblix-ranks-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        std::string url = "sqlite:" + folder_ + "/ranks.sqlite";
        if (GetParam() == Store::Postgres) {
            PostgresCluster& cluster = PostgresCluster::shared();
            // A skip here leaves db_ and database_ null. gtest still calls TearDown(), where
            // resetting null pointers does nothing and the folder is removed.
            if (cluster.absent()) GTEST_SKIP() << cluster.problem();
            url = cluster.freshDatabase();
            ASSERT_FALSE(url.empty()) << cluster.problem();
        }
        database_ = server::openDatabase(url);
        db_ = database_->connect();
        database_->createSchema(*db_);
    }
    void TearDown() override
    {
        // The session goes before the database that made it, and both before the folder holding
        // the SQLite file.
        db_.reset();
        database_.reset();
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }

    // The comparison is strict, so entries equal to the score are not above it: with scores 5, 5
    // and 3 there are 2 above 3 and 0 above 5.
    std::int64_t bruteAbove(const std::string& period, double score)
    {
        return db_
            ->run("SELECT COUNT(*) FROM scores WHERE game = 'g' AND period = ? AND score > ?",
                  {period, score})
            .at(0)
            .integer(0);
    }
    std::int64_t bruteEntries(const std::string& period)
    {
        return db_->run("SELECT COUNT(*) FROM scores WHERE game = 'g' AND period = ?", {period})
            .at(0)
            .integer(0);
    }
    // Every stored score of the list, its neighbours and a few more.
    void expectCountsMatch(const std::string& period, std::mt19937& random)
    {
        // The fixed probes cover the ends: -1 is below every drawn score and so counts the whole
        // list, 2e12 is above them all, 255, 256 and 65536 sit at powers of 256, and 1099511627775
        // is 2^40 - 1.
        std::vector<double> probes = {-1, 0, 0.5, 1, 255, 256, 65536, 1e12, 2e12, 1099511627775.0};
        // A sample of the stored scores, each with a fraction above and
        // the whole number below it.
        for (const server::SqlRow& row :
             db_->run("SELECT score FROM scores WHERE game = 'g' AND period = ?", {period})) {
            // About one row in three is used. A stored 2.125 gives the probes 2.125, which must
            // leave out its own ties, 2.375 inside the same whole number, and 1.125.
            if (random() % 3 != 0) continue;
            const double s = row.real(0);
            probes.insert(probes.end(), {s, s + 0.25, s - 1});
        }
        std::uniform_real_distribution<double> any(0, 1e12);
        for (int i = 0; i < 50; ++i)
            probes.push_back(any(random));
        // A failed ASSERT leaves only this helper; the calling test goes on with its next period.
        // The period and score in the message tell which probe it was.
        for (double s : probes)
            ASSERT_EQ(server::countedAbove(*db_, "g", period, s), bruteAbove(period, s))
                << period << " above " << s;
        ASSERT_EQ(server::countedEntries(*db_, "g", period), bruteEntries(period)) << period;
    }

    std::string folder_;
    std::unique_ptr<server::Database> database_;
    std::unique_ptr<server::SqlSession> db_;
};

// Scores drawn to meet every edge of the tree: many ties, fractions inside
// one whole number, the ends of nodes at each level, the largest scores.
double drawScore(std::mt19937& random)
{
    // Case 0 has only twenty values, so ties are common. Case 1 gives 0 to 3.875 in eighths, which
    // a double holds exactly. Case 2 gives the numbers around 2^8, 2^16, 2^24 and 2^32, for
    // example 255, 256 and 257.
    switch (random() % 6) {
    case 0:
        return static_cast<double>(random() % 20);
    case 1:
        return (random() % 4) + (random() % 8) / 8.0;
    case 2:
        return static_cast<double>((std::int64_t{1} << (8 * (1 + random() % 4))) - 1 +
                                   random() % 3);
    case 3:
        return std::uniform_real_distribution<double>(0, 1e12)(random);
    case 4:
        return 1e12;
    default:
        return static_cast<double>(random() % 100000);
    }
}

// The function names the two runs Sqlite and Postgres; without it gtest would number them 0 and 1.
INSTANTIATE_TEST_SUITE_P(Db, RankCountTest, ::testing::Values(Store::Sqlite, Store::Postgres),
                         [](const auto& info) {
                             return info.param == Store::Sqlite ? "Sqlite" : "Postgres";
                         });

TEST_P(RankCountTest, CountsMatchAPlainCountThroughInsertsChangesAndDeletes)
{
    // A fixed seed, so that a failure comes back with the same draws on the next run.
    std::mt19937 random(20270105);
    const std::vector<std::string> periods = {"all", "d1", "w1"};
    for (int round = 0; round < 4; ++round) {
        db_->begin(true);
        for (int i = 0; i < 400; ++i) {
            // Three periods and 300 devices make 900 possible entries for 1600 steps, so many
            // steps meet an entry that is already there.
            const std::string& period = periods[random() % periods.size()];
            const std::string did = "dev" + std::to_string(random() % 300);
            switch (random() % 5) {
            case 0:
                // The device often has no entry in this period; such a delete must leave the
                // counts alone.
                db_->run("DELETE FROM scores WHERE game = 'g' AND period = ? AND did = ?",
                         {period, did});
                break;
            default:
                // A second score for the same device replaces the first, even when it is lower, so
                // an entry moves both up and down the list.
                db_->run("INSERT INTO scores (game, period, did, score, updated) VALUES ('g', ?, "
                         "?, ?, ?) ON CONFLICT (game, period, did) DO UPDATE SET score = "
                         "excluded.score, updated = excluded.updated",
                         {period, did, drawScore(random), std::int64_t{i}});
            }
        }
        // A whole list moved to another period, and a list of another game
        // that must not count.
        if (round == 2) db_->run("UPDATE scores SET period = 'd2' WHERE period = 'd1'");
        db_->run("INSERT INTO scores (game, period, did, score, updated) VALUES ('other', 'all', "
                 "?, 5, 0) ON CONFLICT DO NOTHING",
                 {"x" + std::to_string(round)});
        db_->commit();
        // No step writes to d2, so it must count 0 until round 2 moves d1 there. That happens
        // once, into an empty period, so no key can clash; round 3 then fills d1 again.
        for (const char* period : {"all", "d1", "d2", "w1"})
            expectCountsMatch(period, random);
    }
    EXPECT_EQ(server::refreshRankCounts(*db_), 0) << "the triggers kept every list in step";
}

TEST_P(RankCountTest, ConcurrentWritersKeepTheCountsRight)
{
    // Several connections post at once while the changes are folded in.
    std::vector<std::thread> writers;
    // 600 posts for only 60 devices: the threads keep changing the same entries, not just adding
    // their own.
    for (int w = 0; w < 4; ++w)
        writers.emplace_back([this, w] {
            // Each thread has its own session and its own seed, so transactions overlap and the
            // draws differ.
            auto db = database_->connect();
            std::mt19937 random(100 + w);
            for (int i = 0; i < 150; ++i) {
                // A post is tried until it commits, with a new device and score drawn each time.
                // Errors of kind Other are not retried: they leave the thread function, which ends
                // the whole test program.
                for (;;) {
                    try {
                        db->begin(true);
                        db->run("INSERT INTO scores (game, period, did, score, updated) VALUES "
                                "('g', 'all', ?, ?, 0) ON CONFLICT (game, period, did) DO UPDATE "
                                "SET score = excluded.score",
                                {"dev" + std::to_string(random() % 60), drawScore(random)});
                        db->commit();
                        break;
                    } catch (const server::SqlError& error) {
                        db->rollback();
                        if (error.kind() == server::SqlError::Kind::Other) throw;
                    }
                }
            }
        });
    // The comparison runs two queries for each score, so the writers must be done before it
    // starts; otherwise the rows could change between the two.
    for (auto& writer : writers)
        writer.join();
    std::mt19937 random(3);
    expectCountsMatch("all", random);
}

TEST_P(RankCountTest, ListsWrittenPastTheTriggersAreRebuilt)
{
    std::mt19937 random(7);
    db_->begin(true);
    for (int i = 0; i < 200; ++i)
        db_->run("INSERT INTO scores (game, period, did, score, updated) VALUES ('g', 'all', ?, "
                 "?, 0)",
                 {"d" + std::to_string(i), drawScore(random)});
    db_->commit();
    // As an import through another tool would: no triggers.
    dropTriggers(*db_, GetParam());
    // Device names compare as text: below 'd5' are d0 to d4, d10 to d49 and d100 to d199, so 145
    // of the 200 scores move.
    db_->run("UPDATE scores SET score = score + 1000 WHERE did < 'd5'");
    db_->run(
        "INSERT INTO scores (game, period, did, score, updated) VALUES ('g', 'w9', 'x', 3, 0)");
    // Above 'd8' are d80 to d89, d9 and d90 to d99, which leaves 179 entries in "all". The name x
    // sorts there too, so w9 ends up without rows and must count 0.
    db_->run("DELETE FROM scores WHERE did > 'd8'");
    // Shows that the counts really are out of step; otherwise the checks after the rebuild could
    // pass with nothing rebuilt.
    EXPECT_NE(server::countedEntries(*db_, "g", "all"), bruteEntries("all"));

    database_->createSchema(*db_); // as a server start does
    for (const char* period : {"all", "w9"})
        expectCountsMatch(period, random);
    // createSchema() has already put the counts right, so a refresh after it must find nothing
    // left to do.
    EXPECT_EQ(server::refreshRankCounts(*db_), 0);
}

TEST(RankCountServerTest, AServerStartedOnAnImportedDatabaseRanksRight)
{
    std::string folder = (fs::temp_directory_path() / "orblix-import-XXXXXX").string();
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    const std::string url = "sqlite:" + folder + "/server.sqlite";
    {
        // The tables as an older server made them, then rows straight in.
        auto database = server::openDatabase(url);
        // Declared after the database, so destroyed before it; both are gone at the end of this
        // block, before the server opens the same file.
        auto db = database->connect();
        database->createSchema(*db);
        // The table and the triggers go before the rows are inserted, so the server finds entries
        // that nothing has counted.
        db->run("DROP TABLE score_counts");
        for (const char* trigger :
             {"score_counts_insert", "score_counts_update", "score_counts_delete"})
            db->run(std::string("DROP TRIGGER ") + trigger);
        db->begin(true);
        for (int i = 0; i < 50; ++i) {
            const std::string did = "imported" + std::to_string(i);
            db->run("INSERT INTO devices (did, game, created) VALUES (?, 'qorlix', 0)", {did});
            db->run("INSERT INTO scores (game, period, did, score, updated) VALUES ('qorlix', "
                    "'all', ?, ?, 0)",
                    {did, 100.0 * (i % 10)});
        }
        db->commit();
    }
    {
        testsupport::ServerProcess::Config config;
        config.database = url;
        config.folder = folder;
        testsupport::ServerProcess process(config);
        ASSERT_TRUE(process.running()) << process.log();
        GameRequests game(process);
        // Five entries at each of 0, 100, ..., 900: the ones at 300 have
        // 30 above them.
        EXPECT_EQ(game.getMyRank("imported3").text("rank"), "31/50");
        // Five devices share the top score of 900; none is above them, so each of them ranks 1.
        EXPECT_EQ(game.getTopScorer("all", "imported9", 1).text("rank"), "1");
        ASSERT_TRUE(game.postScore("imported3", 950).ok());
        // The post replaced the 300 with 950, so the list still has 50 entries. Only this one is
        // above the 900s, which makes imported19 second.
        EXPECT_EQ(game.getMyRank("imported3").text("rank"), "1/50");
        EXPECT_EQ(game.getMyRank("imported19").text("rank"), "2/50");
    }
    std::error_code ec;
    fs::remove_all(folder, ec);
}

} // namespace
