// The coin store's exchange of credits and coins: the limits held by the
// server, the ledger, and an exchange applied at most once.
#include "host/base64.h"
#include "tests/server/ServerFixture.h"
#include "tests/support/RunProgram.h"

#include <rapidjson/document.h>

#include <atomic>
#include <thread>

namespace {

// Exchanges credits and coins at 1000 credits a coin and checks that the limits hold for single
// requests, repeated ones, parallel ones, and two server processes on one database. A player first
// gets credits through playerWithCredits; exchanges then move value between the two balances, read
// back as coins from getCoins and as credits from a restored backup. Several tests finish with the
// server program's own --check on the database, which must print ok. In the parallel tests the
// threads are joined before a balance is read.
constexpr int kCashOut = 3;
// The amount is counted in what the player gives: credits for a cash-out, so "1000" buys one coin,
// but coins for a cash-in, so "2" brings 2000 credits.
constexpr int kCashIn = 2;

class CoinTest : public ServerTest {
protected:
    // std::stoi throws on an empty text, so a refused request ends the test and is not mistaken
    // for zero coins.
    int coins(const std::string& pid) { return std::stoi(game().getCoins(pid).text("crd")); }
    // The backup comes as Base64 around a JSON object whose "score" holds the credits. Without
    // such an object the result is -1, which matches none of the expected balances.
    double restoredCredits(const std::string& pid)
    {
        rapidjson::Document payload;
        payload.Parse(base64::base64_decode(game().restoreScore(pid).text("backup")).c_str());
        return payload.IsObject() ? payload["score"].GetDouble() : -1;
    }
    // Starts the server program a second time, as a checker on the database of the running server,
    // and returns what it prints.
    std::string check()
    {
        return testsupport::runProgram("orblix-server",
                                       "--check --db '" + server().database() + "'")
            .out;
    }
};
ORBLIX_ON_BOTH_DATABASES(CoinTest);

TEST_P(CoinTest, TheServerHoldsTheStoreLimits)
{
    struct Case {
        float credits;  // backed up before the exchange
        int coinsFirst; // cashed out first, to have coins to cash in
        int op;
        const char* amount;
        const char* error; // "" when the exchange succeeds
        int coinsAfter;
        double creditsAfter;
    };
    // The last two columns include the first cash-out. With 3000 credits and 3 coins first, the
    // player stands at 0 credits and 3 coins; cashing in 2 leaves 1 coin and 2000 credits. Asking
    // for 4 coins with 3 in hand must name the limit of 3000 credits, not the lack of coins.
    const std::vector<Case> cases{
        {1000, 0, kCashOut, "1000", "", 1, 0},
        {5000, 0, kCashOut, "3000", "", 3, 2000},
        {1000, 0, kCashOut, "1500", "multiple of 1000", 0, 1000},
        {1000, 0, kCashOut, "0", "valid amount", 0, 1000},
        {1000, 0, kCashOut, "abc", "valid amount", 0, 1000},
        {1000, 0, kCashOut, "-1000", "valid amount", 0, 1000},
        {1000, 0, kCashOut, "2000", "Insufficient credits", 0, 1000},
        {3000, 3, kCashIn, "2", "", 1, 2000},
        {3000, 3, kCashIn, "4", "more than 3000", 3, 0},
        {3000, 2, kCashIn, "3", "Insufficient coins", 2, 1000},
        {6000, 2, kCashIn, "1", "sufficient credits", 2, 4000},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Built before n is raised in the next statement, so the number in the label is also the
        // one in the player's name.
        const std::string label = std::to_string(n) + ": op " + std::to_string(c.op) + " of " +
                                  c.amount + " with " + std::to_string(c.credits);
        const auto player = game().playerWithCredits("p" + std::to_string(n++), c.credits);
        // Skipped for 0, since an amount of "0" is itself refused.
        if (c.coinsFirst > 0) {
            ASSERT_TRUE(
                game()
                    .updateCredits(player.pid, std::to_string(c.coinsFirst * 1000), kCashOut)
                    .ok())
                << label;
        }
        const Answer answer = game().updateCredits(player.pid, c.amount, c.op);
        if (*c.error) {
            EXPECT_FALSE(answer.ok()) << label;
            EXPECT_NE(answer.text("error").find(c.error), std::string::npos)
                << label << ": " << answer.body;
        } else {
            EXPECT_TRUE(answer.ok()) << label << ": " << answer.body;
        }
        // Checked after refusals too: a refused exchange must move neither balance.
        EXPECT_EQ(coins(player.pid), c.coinsAfter) << label;
        EXPECT_EQ(restoredCredits(player.pid), c.creditsAfter) << label;
    }
    EXPECT_EQ(check(), "ok\n");
}

TEST_P(CoinTest, AnExchangeSentAgainWithItsRequestIdIsAppliedOnce)
{
    // 3000 credits would pay for three exchanges, so the repeat could go through on its merits.
    // Only the request id keeps the coins at 1.
    const auto player = game().playerWithCredits("ann", 3000);
    const Answer first = game().updateCredits(player.pid, "1000", kCashOut, "exchange-1");
    const Answer again = game().updateCredits(player.pid, "1000", kCashOut, "exchange-1");
    EXPECT_TRUE(first.ok());
    EXPECT_EQ(again.body, first.body);
    EXPECT_EQ(coins(player.pid), 1);
    // The same amount under a new id is a new exchange, not a repeat.
    EXPECT_TRUE(game().updateCredits(player.pid, "1000", kCashOut, "exchange-2").ok());
    EXPECT_EQ(coins(player.pid), 2);
    // The repeated request leaves no row: one backup and two cash-outs for three exchange
    // requests.
    EXPECT_EQ(rows("SELECT kind, coins_delta, credits_delta FROM ledger ORDER BY id"),
              (std::vector<std::string>{"backup|0|3000", "cashout|1|-1000", "cashout|1|-1000"}));
}

TEST_P(CoinTest, ARequestIdIsKeptApartPerEndpointAndPlayerAndBoundToItsBody)
{
    const auto ann = game().playerWithCredits("ann", 3000);
    const auto bob = game().playerWithCredits("bob", 3000);
    ASSERT_TRUE(game().updateCredits(ann.pid, "1000", kCashOut, "same-id").ok());
    // Another player with the same id: a request of its own, applied.
    const Answer bobs = game().updateCredits(bob.pid, "2000", kCashOut, "same-id");
    EXPECT_TRUE(bobs.ok()) << bobs.body;
    EXPECT_EQ(bobs.text("crd"), "2");
    EXPECT_EQ(coins(bob.pid), 2);
    // Another endpoint with the same id gets its own reply, not the
    // exchange's (nor any player's id).
    const Answer device = game().send("devkey", R"({"game":"qorlix"})", {"X-Request-Id: same-id"});
    EXPECT_TRUE(device.ok()) << device.body;
    EXPECT_FALSE(device.text("devid").empty()) << device.body;
    // The same id and player with another body is refused and applies
    // nothing.
    const Answer other = game().updateCredits(ann.pid, "2000", kCashOut, "same-id");
    EXPECT_FALSE(other.ok());
    EXPECT_EQ(other.http, 409);
    EXPECT_EQ(coins(ann.pid), 1);
    EXPECT_EQ(check(), "ok\n");
}

TEST_P(CoinTest, ExchangesAtOnceCannotSpendTheSameCredits)
{
    const auto player = game().playerWithCredits("ann", 3000);
    std::atomic<int> succeeded{0};
    std::vector<std::thread> clients;
    // Twelve threads each ask for 1000 of the same 3000 credits, so exactly three may succeed
    // however they interleave.
    for (int i = 0; i < 12; ++i)
        clients.emplace_back([&] {
            if (game().updateCredits(player.pid, "1000", kCashOut).ok()) ++succeeded;
        });
    for (auto& t : clients)
        t.join();
    EXPECT_EQ(succeeded.load(), 3);
    EXPECT_EQ(coins(player.pid), 3);
    EXPECT_EQ(restoredCredits(player.pid), 0);
    EXPECT_EQ(check(), "ok\n");
}

TEST_P(CoinTest, ActivationsAndExchangesAtOnceKeepTheLedgerTrue)
{
    const auto player = game().playerWithCredits("ann", 2000);
    std::vector<std::thread> clients;
    for (int i = 0; i < 8; ++i)
        clients.emplace_back([&, i] {
            for (int round = 0; round < 6; ++round) {
                // Odd threads activate the backup while even ones cash out and in again. Which
                // requests succeed depends on timing, so their answers are ignored and only the
                // ledger is checked at the end.
                if (i % 2) {
                    game().activateBackup(player.did, player.pid);
                } else {
                    game().updateCredits(player.pid, "1000", kCashOut);
                    game().updateCredits(player.pid, "1", kCashIn);
                }
            }
        });
    for (auto& t : clients)
        t.join();
    EXPECT_EQ(check(), "ok\n");
}

TEST_P(CoinTest, ARestoreAfterACashOutDoesNotGiveTheCreditsBack)
{
    const auto player = game().playerWithCredits("ann", 2500);
    ASSERT_TRUE(game().updateCredits(player.pid, "2000", kCashOut).ok());
    // 2500 less the 2000 cashed out leaves 500; a restore that returned the backup as first stored
    // would give 2500.
    EXPECT_EQ(restoredCredits(player.pid), 500);
}

TEST_P(CoinTest, CoinsAndTheRichestList)
{
    const auto rich = game().playerWithCredits("rich", 3000);
    const auto poor = game().playerWithCredits("poor", 1000);
    game().updateCredits(rich.pid, "3000", kCashOut);
    game().updateCredits(poor.pid, "1000", kCashOut);
    EXPECT_EQ(game().getCoins(rich.pid).text("crd"), "3");
    // An unknown player is an error, not a player with zero coins.
    EXPECT_FALSE(game().getCoins("ffffffffffffffffffffffffffffffff").ok());

    const Answer list = game().getRichestList(poor.pid);
    ASSERT_TRUE(list.ok());
    EXPECT_EQ(list.text("rank"), "2");
    const auto items = list.items("list");
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(itemText(items[0], "name"), "rich");
    EXPECT_EQ(itemText(items[0], "scr"), "3");
    // The list shows names and coins but must not give away the id of another player.
    EXPECT_EQ(items[0].find(rich.pid), std::string::npos);
    EXPECT_EQ(game().getRichestList("").text("rank"), "");
}

} // namespace

namespace {

// Two server processes on one database: nothing is kept in a process, so
// either one answers for what the other stored, and the limits hold across
// both.
class SharedDatabaseTest : public ServerTest {};
ORBLIX_ON_BOTH_DATABASES(SharedDatabaseTest);

TEST_P(SharedDatabaseTest, TwoServersOnOneDatabaseActAsOne)
{
    testsupport::ServerProcess::Config config;
    config.database = server().database();
    testsupport::ServerProcess second(config);
    ASSERT_TRUE(second.running()) << second.log();
    GameRequests other(second);

    const auto player = game().playerWithCredits("ann", 3000);
    EXPECT_EQ(other.login("ann", "pwann").text("pid"), player.pid);
    std::atomic<int> succeeded{0};
    std::vector<std::thread> clients;
    for (int i = 0; i < 12; ++i)
        clients.emplace_back([&, i] {
            const GameRequests& via = i % 2 ? other : game();
            if (via.updateCredits(player.pid, "1000", kCashOut).ok()) ++succeeded;
        });
    for (auto& t : clients)
        t.join();
    EXPECT_EQ(succeeded.load(), 3);
    EXPECT_EQ(other.getCoins(player.pid).text("crd"), "3");

    // Failed logins through one server count at the other.
    game().createAccount("bob", "bob", "bob@example.org", "pwbob");
    for (int i = 0; i < 5; ++i)
        game().login("bob", "wrong");
    EXPECT_FALSE(other.login("bob", "pwbob").ok());
}

} // namespace
