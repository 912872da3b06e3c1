// The database connections of a server process: a bounded pool, whose
// requests wait their turn rather than fail when every connection is busy.
#include "tests/server/ServerFixture.h"

#include <atomic>
#include <thread>

namespace {

class DatabasePoolTest : public ServerTest {};
ORBLIX_ON_BOTH_DATABASES(DatabasePoolTest);

TEST_P(DatabasePoolTest, ManyClientsShareAFewConnectionsAndAllAreAnswered)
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

} // namespace
