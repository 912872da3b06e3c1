// The fixture of the server tests: a fresh orblix-server for each test, on
// SQLite or on PostgreSQL (each test runs on both), the game's requests to
// it, and a fingerprint of everything in its database.
//
//   class ScoreTest : public ServerTest {};
//   ORBLIX_ON_BOTH_DATABASES(ScoreTest);
//   TEST_P(ScoreTest, ...) { auto did = game().getDevKey().text("devid"); ... }
#pragma once

#include "server/Sql.h"
#include "tests/server/GameRequests.h"
#include "tests/support/ServerProcess.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

enum class Backend { Sqlite, Postgres };

class ServerTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override;
    void TearDown() override;

    testsupport::ServerProcess& server() { return *server_; }
    GameRequests& game() { return *game_; }
    // Starts the server again on the same database with more arguments.
    void restartWith(const std::vector<std::string>& args);
    // Every row of every table, sorted: equal fingerprints mean nothing
    // was stored or changed.
    std::string fingerprint();
    // The rows of one query on the server's database, each as "a|b|c".
    std::vector<std::string> rows(const std::string& sql);

private:
    std::unique_ptr<testsupport::ServerProcess> server_;
    // One connection for looking into the database, kept for the test.
    std::unique_ptr<server::Database> database_;
    std::unique_ptr<server::SqlSession> session_;
    std::unique_ptr<GameRequests> game_;
};

std::string backendName(const ::testing::TestParamInfo<Backend>& info);

#define ORBLIX_ON_BOTH_DATABASES(Fixture)                                                          \
    INSTANTIATE_TEST_SUITE_P(Db, Fixture, ::testing::Values(Backend::Sqlite, Backend::Postgres),   \
                             backendName)
