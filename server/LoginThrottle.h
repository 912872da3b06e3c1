// Failed logins, counted per account and per client address in the
// database (so that every server process sees them): after 5 failures
// within 15 minutes further logins are refused until the oldest of those
// failures is 15 minutes old.
#pragma once

#include "server/Sql.h"

#include <cstdint>
#include <string>

namespace server {

inline constexpr int kLoginFailuresAllowed = 5;
inline constexpr std::int64_t kLoginWindowSeconds = 15 * 60;

// Seconds until `who` may try again; 0 when it may now.
std::int64_t loginRefusedFor(SqlSession& db, const std::string& who, std::int64_t now);
void recordLoginFailure(SqlSession& db, const std::string& who, std::int64_t now);
void forgetLoginFailures(SqlSession& db, const std::string& who);

// The throttle keys of an account and of an address.
inline std::string accountKey(const std::string& uid)
{
    return "user:" + uid;
}
inline std::string addressKey(const std::string& address)
{
    return "addr:" + address;
}

} // namespace server
