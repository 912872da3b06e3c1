// The ledger of coins and credits: every change of an account's balances
// is one entry, written in the transaction that changes them, so that the
// entries of an account always add up to its balances.
#pragma once

#include "server/Sql.h"

#include <cstdint>
#include <string>

namespace server {

struct LedgerEntry {
    std::string pid;
    std::string kind; // "cashout", "cashin", "backup"
    std::int64_t coinsDelta = 0;
    std::int64_t creditsDelta = 0;
    std::int64_t coinsAfter = 0;
    std::int64_t creditsAfter = 0;
};

void appendLedger(SqlSession& db, const LedgerEntry& entry, const std::string& requestId,
                  std::int64_t now);

} // namespace server
