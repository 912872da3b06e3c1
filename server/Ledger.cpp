/*
 * Inserts one ledger row through the caller's session, so it belongs to whatever transaction is
 * open there; an empty request id is stored as NULL, not as an empty string.
 */
#include "server/Ledger.h"

namespace server {

void appendLedger(SqlSession& db, const LedgerEntry& entry, const std::string& requestId,
                  std::int64_t now)
{
    db.run("INSERT INTO ledger (pid, kind, coins_delta, credits_delta, coins_after, "
           "credits_after, request_id, at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
           {entry.pid, entry.kind, entry.coinsDelta, entry.creditsDelta, entry.coinsAfter,
            entry.creditsAfter, requestId.empty() ? SqlValue(nullptr) : SqlValue(requestId), now});
}

} // namespace server
