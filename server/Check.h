// The offline check of a server database: the storage's own integrity
// check, then the ledger: every account's entries add up to its balances,
// no balance is negative and no request id was applied twice.
#pragma once

#include "server/Sql.h"

#include <string>
#include <vector>

namespace server {

// What is wrong; empty when all is well.
std::vector<std::string> checkDatabase(Database& database);

} // namespace server
