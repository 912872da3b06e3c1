/*
 * Gives each test a running server and a GameRequests object built on it, and lets the test read
 * the stored rows directly. SetUp picks the database and must succeed before game() or server() is
 * used. The first call of rows() opens a separate connection that later calls share, and
 * fingerprint() uses rows() to turn the tables into one comparable text.
 */
#include "tests/server/ServerFixture.h"

#include "server/Sql.h"
#include "tests/server/PostgresCluster.h"

#include <algorithm>

void ServerTest::SetUp()
{
    testsupport::ServerProcess::Config config;
    if (GetParam() == Backend::Postgres) {
        PostgresCluster& cluster = PostgresCluster::shared();
        // The skip leaves SetUp at once. TearDown still runs, and resetting the empty pointers
        // does nothing.
        if (cluster.absent()) GTEST_SKIP() << cluster.problem();
        config.database = cluster.freshDatabase();
        ASSERT_FALSE(config.database.empty())
            << "the PostgreSQL cluster did not start: " << cluster.problem();
    }
    server_ = std::make_unique<testsupport::ServerProcess>(config);
    ASSERT_TRUE(server_->running()) << server_->log();
    game_ = std::make_unique<GameRequests>(*server_);
}

void ServerTest::TearDown()
{
    // Users go before what they use: the session before its database, the requests before the
    // server they were built on.
    session_.reset();
    database_.reset();
    game_.reset();
    server_.reset();
}

void ServerTest::restartWith(const std::vector<std::string>& args)
{
    server_->stop();
    ASSERT_TRUE(server_->start(args)) << server_->log();
}

std::vector<std::string> ServerTest::rows(const std::string& sql)
{
    if (!session_) {
        database_ = server::openDatabase(server_->database());
        session_ = database_->connect();
    }
    std::vector<std::string> out;
    for (const server::SqlRow& row : session_->run(sql)) {
        std::string line;
        // A row of 1, NULL and x becomes "1|NULL|x".
        for (std::size_t i = 0; i < row.values.size(); ++i)
            line += (i ? "|" : "") + row.values[i].value_or("NULL");
        out.push_back(line);
    }
    return out;
}

std::string ServerTest::fingerprint()
{
    std::string all;
    // A new table must be added here, or changes in it go unnoticed.
    for (const char* table : {"accounts", "devices", "scores", "ledger", "replies",
                              "login_failures", "messages", "referral_keys", "referrals"}) {
        auto lines = rows(std::string("SELECT * FROM ") + table);
        // SQL promises no row order without ORDER BY.
        std::sort(lines.begin(), lines.end());
        all += std::string(table) + ":\n";
        for (const auto& line : lines)
            all += "  " + line + "\n";
    }
    return all;
}

std::string backendName(const ::testing::TestParamInfo<Backend>& info)
{
    return info.param == Backend::Sqlite ? "Sqlite" : "Postgres";
}
