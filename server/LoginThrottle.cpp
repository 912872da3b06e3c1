/*
 * Keeps a sliding window of failure times in login_failures. Recording a failure first trims the
 * key's expired rows, the check reads only the newest few, and forgetting clears the key.
 */
#include "server/LoginThrottle.h"

namespace server {

std::int64_t loginRefusedFor(SqlSession& db, const std::string& who, std::int64_t now)
{
    const SqlRows rows =
        db.run("SELECT at FROM login_failures WHERE who = ? AND at > ? "
               "ORDER BY at DESC LIMIT ?",
               {who, now - kLoginWindowSeconds, static_cast<std::int64_t>(kLoginFailuresAllowed)});
    if (rows.size() < static_cast<std::size_t>(kLoginFailuresAllowed)) return 0;
    const std::int64_t oldest = rows.back().integer(0);
    // The oldest of the five newest failures decides: if it happened 840 seconds ago, 900 - 840
    // leaves 60 seconds to wait.
    return std::max<std::int64_t>(1, oldest + kLoginWindowSeconds - now);
}

void recordLoginFailure(SqlSession& db, const std::string& who, std::int64_t now)
{
    db.run("DELETE FROM login_failures WHERE who = ? AND at <= ?",
           {who, now - kLoginWindowSeconds});
    db.run("INSERT INTO login_failures (who, at) VALUES (?, ?)", {who, now});
}

void forgetLoginFailures(SqlSession& db, const std::string& who)
{
    db.run("DELETE FROM login_failures WHERE who = ?", {who});
}

} // namespace server
