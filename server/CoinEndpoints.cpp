// Coins held for players, and their exchange against the game's credits.
//
// Sections:
//   richest      the players with the most coins
//   coins        a player's coin balance
//   coinsupdate  cash out (credits to coins) or cash in (coins to credits)
//
// The exchange limits are checked in the transaction that applies the
// exchange, by updates that change nothing unless the limits hold, so two
// exchanges at once cannot both spend the same balance.
#include "server/Endpoints.h"
#include "server/Fields.h"
#include "server/Ledger.h"
#include "server/Scores.h"

#include <algorithm>

namespace server {

namespace {

// Both directions use this one rate: 2000 credits cash out to 2 coins, and 2 coins cash in to 2000
// credits.
constexpr std::int64_t kCreditsPerCoin = 1000;
// Cash in is refused once the credits reach this, and may bring at most this many.
constexpr std::int64_t kCashInLimit = 3 * kCreditsPerCoin;
// Values of the request's "op" member. handleCoinsUpdate accepts the range from kCashIn to
// kCashOut, so the two must stay adjacent and in this order for the range to admit nothing else.
constexpr std::int64_t kCashOut = 3;
constexpr std::int64_t kCashIn = 2;

// The amount as the player typed it: 1 to 9 digits, nothing else.
std::int64_t amountOf(const std::string& typed)
{
    // Nine digits bound the value at 999999999, so neither stoll nor the later multiplication by
    // kCreditsPerCoin can overflow. Malformed text becomes 0, which the caller refuses together
    // with a typed 0.
    if (typed.empty() || typed.size() > 9 ||
        !std::all_of(typed.begin(), typed.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    return std::stoll(typed);
}

// The shared end of both exchanges. It appends the ledger entry through the caller's session,
// inside the transaction that changed the balances, so that the entries keep adding up to them.
// `after` must hold coins and then credits, the order of the RETURNING clauses below.
Reply exchanged(SqlSession& db, Call& call, const char* kind, std::int64_t coinsDelta,
                std::int64_t creditsDelta, const SqlRow& after, const std::string& pid)
{
    appendLedger(db, {pid, kind, coinsDelta, creditsDelta, after.integer(0), after.integer(1)},
                 call.info.requestId, call.service.now());
    return Reply::success().set("crd", std::to_string(after.integer(0)));
}

} // namespace

// The rank is one more than the number of accounts with more coins, so equal balances share a
// rank: with 9, 5 and 5 coins, both fives are second. An empty or unknown pid leaves the rank
// empty, and the list is still filled.
Reply handleRichest(Call& call)
{
    const std::string pid = call.body.text("pid", rules::kIdOrEmpty);
    return call.service.transact(false, {}, [&](SqlSession& db) {
        Reply reply = Reply::success();
        std::string rank;
        if (!pid.empty()) {
            const SqlRows mine = db.run("SELECT coins FROM accounts WHERE pid = ?", {pid});
            if (!mine.empty())
                rank = std::to_string(1 + db.run("SELECT COUNT(*) FROM accounts WHERE coins > ?",
                                                 {mine[0].integer(0)})
                                              .at(0)
                                              .integer(0));
        }
        reply.set("rank", rank);
        reply.list("list");
        // Creation time and then pid settle ties, so the cut after ten rows does not vary between
        // calls on the same data.
        for (const SqlRow& row :
             db.run("SELECT name, city, country, coins FROM accounts WHERE coins > 0 "
                    "ORDER BY coins DESC, created ASC, pid LIMIT 10")) {
            ReplyItem item = reply.item();
            item.set("name", row.text(0))
                .set("city", row.text(1))
                .set("cont", row.text(2))
                .set("scr", std::to_string(row.integer(3)));
            reply.append("list", item);
        }
        return reply;
    });
}

Reply handleCoins(Call& call)
{
    const std::string pid = call.body.text("pid", rules::kId);
    return call.service.transact(false, {}, [&](SqlSession& db) {
        const SqlRows rows = db.run("SELECT coins FROM accounts WHERE pid = ?", {pid});
        if (rows.empty()) return Reply::failure("There is no such player");
        return Reply::success().set("crd", std::to_string(rows[0].integer(0)));
    });
}

// The typed amount counts credits when cashing out but coins when cashing in. Checks that need no
// balance run first and answer without opening a transaction; the ones that depend on balances are
// conditions of the updates.
Reply handleCoinsUpdate(Call& call)
{
    const std::string pid = call.body.text("pid", rules::kId);
    const std::string typed = call.body.text("crd", TextRule{16, true});
    const std::int64_t op = call.body.integer("op", kCashIn, kCashOut);
    const std::int64_t amount = amountOf(typed);
    if (amount < 1)
        return Reply::failure(op == kCashOut ? "Enter a valid amount to cash out"
                                             : "Enter a valid amount to cash in");
    if (op == kCashOut && amount % kCreditsPerCoin != 0)
        return Reply::failure("Enter a multiple of " + std::to_string(kCreditsPerCoin));
    // An amount of 3 coins makes 3000 credits and passes; 4 coins make 4000 and are refused.
    if (op == kCashIn && amount * kCreditsPerCoin > kCashInLimit)
        return Reply::failure("You can not cash in more than " + std::to_string(kCashInLimit) +
                              " credits at a time");
    return call.service.transact(true, call.info, [&](SqlSession& db) {
        // This read tells an unknown player from a short balance and supplies the figures for the
        // refusal texts. It does not guard the exchange; the WHERE clauses below do.
        const SqlRows account = db.run("SELECT coins, credits FROM accounts WHERE pid = ?", {pid});
        if (account.empty()) return Reply::failure("There is no such player");
        if (op == kCashOut) {
            const std::int64_t coins = amount / kCreditsPerCoin;
            // No row comes back when the credits are short. With 2500 credits, cashing out 2000
            // leaves 500 and adds 2 coins.
            const SqlRows after =
                db.run("UPDATE accounts SET credits = credits - ?, coins = coins + ? "
                       "WHERE pid = ? AND credits >= ? RETURNING coins, credits",
                       {amount, coins, pid, amount});
            if (after.empty())
                return Reply::failure("Insufficient credits to cash out: the server knows " +
                                      std::to_string(account[0].integer(1)) +
                                      " credits from your last backup");
            return exchanged(db, call, "cashout", coins, -amount, after[0], pid);
        }
        const std::int64_t credits = amount * kCreditsPerCoin;
        // The limit applies to the credits held before the exchange, so a player with 2999 may
        // cash in 3 coins and end at 5999.
        const SqlRows after = db.run("UPDATE accounts SET coins = coins - ?, credits = credits + ? "
                                     "WHERE pid = ? AND coins >= ? AND credits < ? "
                                     "RETURNING coins, credits",
                                     {amount, credits, pid, amount, kCashInLimit});
        // Either condition can have stopped the update. Credits are looked at first, so a player
        // who fails both is told about the credits.
        if (after.empty())
            return Reply::failure(account[0].integer(1) >= kCashInLimit
                                      ? "You have sufficient credits, no need to cash in"
                                      : "Insufficient coins in store");
        return exchanged(db, call, "cashin", -amount, credits, after[0], pid);
    });
}

} // namespace server
