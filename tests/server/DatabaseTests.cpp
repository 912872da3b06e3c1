// The server and its database: a bounded pool of connections, whose
// requests wait their turn rather than fail when every connection is busy,
// and failures of the database logged with their cause.
#include "tests/server/ServerFixture.h"

#include <atomic>
#include <thread>

namespace {

class DatabaseTest : public ServerTest {};
ORBLIX_ON_BOTH_DATABASES(DatabaseTest);

TEST_P(DatabaseTest, ManyClientsShareAFewConnectionsAndAllAreAnswered)
{
    restartWith({"--db-pool", "2", "--threads", "32"});
    std::atomic<int> failed{0};
    std::vector<std::thread> clients;
    for (int i = 0; i < 32; ++i)
        clients.emplace_back([&] {
            for (int k = 0; k < 5; ++k)
                if (!game().getDevKey().ok()) ++failed;
        });
    for (auto& t : clients)
        t.join();
    EXPECT_EQ(failed.load(), 0);
    if (GetParam() == Backend::Postgres) {
        // The server's connections to its own database: at most the pool.
        const auto open = rows("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = "
                               "current_database() AND pid <> pg_backend_pid()");
        ASSERT_EQ(open.size(), 1u);
        EXPECT_LE(std::stoi(open[0]), 2);
    }
}

TEST_P(DatabaseTest, AFailingDatabaseIsLoggedWithItsCauseAndAnsweredAsUnreachable)
{
    const std::string pid = game().createAccount("Ann", "ann", "", "secret").text("pid");
    ASSERT_FALSE(pid.empty());
    rows("DROP TABLE messages");
    const Answer post = game().createMessage(kSupportGame, pid, 1, "hello");
    EXPECT_EQ(post.http, 503);
    EXPECT_NE(post.text("error").find("could not reach its database"), std::string::npos)
        << post.body;
    const std::string log = server().log();
    EXPECT_NE(log.find("database error on /Message.svc/Rest/message: "), std::string::npos) << log;
    EXPECT_NE(log.find("messages"), std::string::npos) << log;
}

} // namespace
