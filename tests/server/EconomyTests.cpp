// Credits and coins cannot be minted: a backup is activated once, what
// backups claim is bounded by what the game can earn, and four server
// processes at once keep both.
#include "host/base64.h"
#include "tests/server/ServerFixture.h"
#include "tests/support/RunProgram.h"

#include <rapidjson/document.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

constexpr int kCashOut = 3;

class EconomyTest : public ServerTest {
protected:
    long long coins(const std::string& pid) { return std::stoll(game().getCoins(pid).text("crd")); }
    double credits(const std::string& pid)
    {
        rapidjson::Document payload;
        payload.Parse(base64::base64_decode(game().restoreScore(pid).text("backup")).c_str());
        return payload.IsObject() ? payload["score"].GetDouble() : -1;
    }
    Answer backup(const GameRequests& via, const std::string& did, float score)
    {
        return via.backupdata(did, "ann", "", "", score, backupPayload(score, 1));
    }
    std::string check()
    {
        return testsupport::runProgram("orblix-server",
                                       "--check --db '" + server().database() + "'")
            .out;
    }
};
ORBLIX_ON_BOTH_DATABASES(EconomyTest);

TEST_P(EconomyTest, ABackupIsActivatedOnceAndItsCreditsReachCoinsOnce)
{
    const auto player = game().playerWithCredits("ann", 5000);
    ASSERT_TRUE(game().updateCredits(player.pid, "5000", kCashOut).ok());
    for (int round = 0; round < 3; ++round) {
        EXPECT_TRUE(game().activateBackup(player.did, player.pid).ok());
        EXPECT_FALSE(game().updateCredits(player.pid, "5000", kCashOut).ok()) << round;
    }
    EXPECT_EQ(coins(player.pid), 5);
    EXPECT_EQ(credits(player.pid), 0);
    // A new backup is a new claim: the credits it shows now are there.
    ASSERT_TRUE(backup(game(), player.did, 2000).ok());
    ASSERT_TRUE(game().activateBackup(player.did, player.pid).ok());
    EXPECT_EQ(credits(player.pid), 2000);
    // The same backup for another player brings that player nothing.
    game().createAccount("bob", "bob", "bob@example.org", "pwbob");
    const std::string bob = game().login("bob", "pwbob").text("pid");
    EXPECT_TRUE(game().activateBackup(player.did, bob).ok());
    EXPECT_EQ(rows("SELECT coins, credits FROM accounts WHERE pid = '" + bob + "'"),
              std::vector<std::string>{"0|0"});
    EXPECT_EQ(check(), "ok\n");
}

TEST_P(EconomyTest, BackupsClaimNoMoreThanTheGameCanEarnOverAnAccountsLife)
{
    const auto player = game().playerWithCredits("ann", 1e11f);
    const double bound = credits(player.pid);
    // Generous (every level played far past its best), yet far below
    // what a forged backup asks.
    EXPECT_GT(bound, 1e8);
    EXPECT_LT(bound, 1e11);
    // Once the bound is claimed, a higher backup claims nothing more, even
    // after the credits went to coins.
    ASSERT_TRUE(game().updateCredits(player.pid, "900000000", kCashOut).ok());
    ASSERT_TRUE(backup(game(), player.did, 2e11f).ok());
    ASSERT_TRUE(game().activateBackup(player.did, player.pid).ok());
    EXPECT_EQ(credits(player.pid), bound - 900000000);
    EXPECT_EQ(check(), "ok\n");
}

TEST_P(EconomyTest, FourProcessesAtOnceMintNothing)
{
    std::vector<std::unique_ptr<testsupport::ServerProcess>> servers;
    std::vector<std::unique_ptr<GameRequests>> via;
    for (int i = 0; i < 3; ++i) {
        testsupport::ServerProcess::Config config;
        config.database = server().database();
        servers.push_back(std::make_unique<testsupport::ServerProcess>(config));
        ASSERT_TRUE(servers.back()->running()) << servers.back()->log();
        via.push_back(std::make_unique<GameRequests>(*servers.back()));
    }
    const GameRequests* clients[] = {&game(), via[0].get(), via[1].get(), via[2].get()};
    for (int trial = 0; trial < 3; ++trial) {
        const std::string name = "p" + std::to_string(trial);
        const auto player = game().playerWithCredits(name, 5000);
        std::atomic<int> cashedOut{0};
        std::vector<std::thread> threads;
        for (int i = 0; i < 8; ++i)
            threads.emplace_back([&, i] {
                const GameRequests& client = *clients[i % 4];
                for (int round = 0; round < 4; ++round) {
                    client.activateBackup(player.did, player.pid);
                    if (client.updateCredits(player.pid, "1000", kCashOut).ok()) ++cashedOut;
                }
            });
        for (auto& t : threads)
            t.join();
        // The one backup of 5000 credits makes at most 5 coins, whatever
        // ran at once, and what is left is still credits.
        EXPECT_EQ(cashedOut.load(), 5) << name;
        EXPECT_EQ(coins(player.pid), 5) << name;
        EXPECT_EQ(credits(player.pid), 0) << name;
    }
    EXPECT_EQ(check(), "ok\n");
}

} // namespace
