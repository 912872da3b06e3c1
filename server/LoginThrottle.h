// Throttles kept in the database (so that every server process sees them),
// as events per key: failed logins per account and per client address,
// sign-ups per address, password resets per address and per e-mail.
//
// An account is slowed down, never locked: after 5 failures within 15
// minutes each further try must wait for a delay after the last failure
// (30 s, doubling, at most 5 minutes), and the right password after that
// delay logs in. From an address that logged in to the account before
// (within 30 days) the account's delay does not apply, so a guesser
// elsewhere cannot keep the owner out. An address may fail 50 times within
// 15 minutes (many players share one address behind a carrier's gateway).
#pragma once

#include "server/Sql.h"

#include <cstdint>
#include <string>

namespace server {

inline constexpr int kAccountFailuresFree = 5;
inline constexpr std::int64_t kLoginWindowSeconds = 15 * 60;
inline constexpr std::int64_t kFirstDelaySeconds = 30;
inline constexpr std::int64_t kMaxDelaySeconds = 5 * 60;
inline constexpr int kAddressFailuresAllowed = 50;
inline constexpr std::int64_t kKnownAddressSeconds = 30 * 24 * 60 * 60;

// Seconds until the account `uid` may be tried again from `address`; 0 when
// it may now.
std::int64_t accountRefusedFor(SqlSession& db, const std::string& uid, const std::string& address,
                               std::int64_t now);
// Seconds until `address` may try a login again; 0 when it may now.
std::int64_t addressRefusedFor(SqlSession& db, const std::string& address, std::int64_t now);
void recordLoginFailure(SqlSession& db, const std::string& uid, const std::string& address,
                        std::int64_t now);
// A login that succeeded: the account's failures go, the address is known.
void recordLoginSuccess(SqlSession& db, const std::string& uid, const std::string& address,
                        std::int64_t now);

// The general form: seconds until `who` may act again when it may act
// `allowed` times within `window` seconds; 0 when it may now.
std::int64_t eventsRefusedFor(SqlSession& db, const std::string& who, int allowed,
                              std::int64_t window, std::int64_t now);
// Counts one event of `who`, dropping its events older than `window`, and
// now and then every key's old events.
void recordEvent(SqlSession& db, const std::string& who, std::int64_t window, std::int64_t now);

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
