/*
 * Collects one line of text per problem and goes on after each, so a single run reports them all.
 */
#include "server/Check.h"

namespace server {

std::vector<std::string> checkDatabase(Database& database)
{
    std::vector<std::string> problems;
    auto session = database.connect();
    database.createSchema(*session);
    const std::string integrity = database.checkIntegrity(*session);
    if (integrity != "ok") problems.push_back("integrity: " + integrity);
    // The LEFT JOIN keeps accounts without ledger entries, and COALESCE turns their missing sums
    // into 0: an account with 5 coins and no entries is reported as 5 vs 0.
    for (const SqlRow& row :
         session->run("SELECT a.pid, a.coins, a.credits, COALESCE(SUM(l.coins_delta), 0), "
                      "COALESCE(SUM(l.credits_delta), 0) FROM accounts a LEFT JOIN ledger l ON "
                      "l.pid = a.pid GROUP BY a.pid, a.coins, a.credits")) {
        if (row.integer(1) != row.integer(3) || row.integer(2) != row.integer(4))
            problems.push_back("ledger of player " + row.text(0) + " does not add up: coins " +
                               row.text(1) + " vs " + row.text(3) + ", credits " + row.text(2) +
                               " vs " + row.text(4));
        if (row.integer(1) < 0 || row.integer(2) < 0)
            problems.push_back("negative balance for player " + row.text(0));
    }
    // Grouping by player, kind and request id means that the same id used by two players, or for
    // two kinds, is no duplicate. Entries without an id are left out.
    for (const SqlRow& row :
         session->run("SELECT request_id, COUNT(*), pid FROM ledger WHERE request_id IS NOT NULL "
                      "GROUP BY pid, kind, request_id HAVING COUNT(*) > 1"))
        problems.push_back("request " + row.text(0) + " of player " + row.text(2) + " applied " +
                           row.text(1) + " times");
    return problems;
}

} // namespace server
