// Ranks held in Redis beside the database: served from Redis once it is
// filled, the database's answers while it is away or refilling, a Redis
// that restarts empty filled again, and the offline check of the two.
#include "tests/server/RedisServer.h"
#include "tests/server/ServerFixture.h"
#include "tests/support/RunProgram.h"

#include <chrono>
#include <thread>

namespace {

class RedisRankTest : public ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        redis_ = std::make_unique<RedisServer>();
        if (redis_->absent()) GTEST_SKIP() << redis_->problem();
        ASSERT_TRUE(redis_->problem().empty()) << redis_->problem();
        restartWith({"--ranks", redis_->url()});
    }
    void TearDown() override
    {
        ServerTest::TearDown();
        redis_.reset();
    }

    std::string device(const std::string& name, float score)
    {
        const std::string did = game().getDevKey().text("devid");
        EXPECT_TRUE(game().backupdata(did, name, "", "", score, "").ok());
        return did;
    }
    // Waits until a server has filled Redis from the database.
    bool filled()
    {
        for (int i = 0; i < 400; ++i) {
            if (redis_->cli("GET orblix:ranks:ready") != "\n") return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        return false;
    }
    testsupport::ProgramRun check()
    {
        return testsupport::runProgram("orblix-server", "--check --db '" + server().database() +
                                                            "' --ranks " + redis_->url());
    }
    RedisServer& redis() { return *redis_; }

private:
    std::unique_ptr<RedisServer> redis_;
};
ORBLIX_ON_BOTH_DATABASES(RedisRankTest);

TEST_P(RedisRankTest, RanksComeFromRedisOnceFilledWithTiesAsInTheDatabase)
{
    device("A", 500);
    const std::string b = device("B", 300);
    const std::string c = device("C", 300);
    const std::string d = device("D", 100);
    ASSERT_TRUE(filled());
    EXPECT_EQ(redis().cli("ZCARD orblix:ranks:qorlix:all"), "4\n");
    // Ties share a rank; the lists are the database's, in its order.
    EXPECT_EQ(game().getMyRank(b).text("rank"), "2/4");
    EXPECT_EQ(game().getMyRank(c).text("rank"), "2/4");
    EXPECT_EQ(game().getMyRank(d).text("rank"), "4/4");
    EXPECT_EQ(game().getMyRank(d, "daily").text("rank"), "4/4");
    EXPECT_EQ(game().getTopScorer("all", c, 2, 2).text("rank"), "2");
    // The day's and week's sets go by themselves; the all-time set stays.
    EXPECT_EQ(redis().cli("TTL orblix:ranks:qorlix:all"), "-1\n");
    for (const std::string& key : {std::string("d"), std::string("w")}) {
        const std::string keys = redis().cli("--scan --pattern 'orblix:ranks:qorlix:" + key + "*'");
        ASSERT_FALSE(keys.empty());
        const int ttl = std::stoi(redis().cli("TTL " + keys.substr(0, keys.find('\n'))));
        EXPECT_GT(ttl, 86400) << key;
        EXPECT_LE(ttl, 8 * 86400 + 86400) << key;
    }

    const auto agreed = check();
    EXPECT_EQ(agreed.exitCode, 0) << agreed.out;
    // An entry only Redis has shows in the ranks (they come from Redis) and
    // in the check.
    redis().cli("ZADD orblix:ranks:qorlix:all 1000 intruder");
    EXPECT_EQ(game().getMyRank(d).text("rank"), "5/5");
    const auto differs = check();
    EXPECT_NE(differs.exitCode, 0);
    EXPECT_NE(differs.out.find("has 4 entries, Redis 5"), std::string::npos) << differs.out;
    redis().cli("ZADD orblix:ranks:qorlix:all 7 " + b);
    EXPECT_NE(check().out.find("device " + b), std::string::npos);
}

TEST_P(RedisRankTest, ARedisThatRestartsEmptyIsFilledAgainAndRanksStayRightMeanwhile)
{
    const std::string a = device("A", 500);
    const std::string b = device("B", 300);
    ASSERT_TRUE(filled());

    // Redis away: posts still land in the database, ranks come from it.
    redis().stop();
    const std::string d = device("D", 900);
    ASSERT_TRUE(game().postScore(b, 700).ok());
    EXPECT_EQ(game().getMyRank(d).text("rank"), "1/3");
    EXPECT_EQ(game().getMyRank(a).text("rank"), "3/3");

    // Back, empty: right at once (from the database), then filled.
    ASSERT_TRUE(redis().start()) << redis().problem();
    EXPECT_EQ(game().getMyRank(b).text("rank"), "2/3");
    ASSERT_TRUE(filled());
    for (int i = 0; i < 200 && redis().cli("ZSCORE orblix:ranks:qorlix:all " + b) != "700\n"; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    EXPECT_EQ(redis().cli("ZSCORE orblix:ranks:qorlix:all " + d), "900\n");
    EXPECT_EQ(redis().cli("ZSCORE orblix:ranks:qorlix:all " + b), "700\n");
    EXPECT_EQ(game().getMyRank(a).text("rank"), "3/3");
    const auto agreed = check();
    EXPECT_EQ(agreed.exitCode, 0) << agreed.out;
}

TEST_P(RedisRankTest, AServerStartsWithRedisAwayAndFillsItWhenItComes)
{
    redis().stop();
    restartWith({"--ranks", redis().url()});
    const std::string a = device("A", 50);
    device("B", 60);
    EXPECT_EQ(game().getMyRank(a).text("rank"), "2/2");
    ASSERT_TRUE(redis().start());
    ASSERT_TRUE(filled());
    EXPECT_EQ(redis().cli("ZCARD orblix:ranks:qorlix:all"), "2\n");
    EXPECT_EQ(game().getMyRank(a).text("rank"), "2/2");
}

} // namespace
