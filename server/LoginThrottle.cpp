/*
 * Turns timestamped rows into waiting times: the refusal functions read and return seconds, and
 * the recording functions write the rows they read. Address and general throttles share one
 * sliding window in eventsRefusedFor, while accounts use a delay that grows with the failure
 * count. All times are compared with the caller's `now`, not the database's clock.
 */
#include "server/LoginThrottle.h"

#include <algorithm>
#include <random>

namespace server {

namespace {

// The longest window any throttle counts in: older events mean nothing.
constexpr std::int64_t kLongestWindow = 24 * 60 * 60;

} // namespace

std::int64_t eventsRefusedFor(SqlSession& db, const std::string& who, int allowed,
                              std::int64_t window, std::int64_t now)
{
    // Takes the newest `allowed` events, so a full result means the allowance is used up and its
    // last row is the one whose expiry frees a place. With 50 allowed in 900 s, the 50th newest at
    // 1000 and now 1600, the wait is 300 s. `allowed` must be at least 1 for back() to have a row.
    const SqlRows rows = db.run("SELECT at FROM login_failures WHERE who = ? AND at > ? "
                                "ORDER BY at DESC LIMIT ?",
                                {who, now - window, static_cast<std::int64_t>(allowed)});
    if (rows.size() < static_cast<std::size_t>(allowed)) return 0;
    const std::int64_t oldest = rows.back().integer(0);
    return std::max<std::int64_t>(1, oldest + window - now);
}

void recordEvent(SqlSession& db, const std::string& who, std::int64_t window, std::int64_t now)
{
    thread_local std::minstd_rand sometimes(std::random_device{}());
    // Drops by the caller's window, so record a key with the window it is checked with: a shorter
    // one would delete events that still count.
    db.run("DELETE FROM login_failures WHERE who = ? AND at <= ?", {who, now - window});
    // Keys that stop coming would keep their rows for ever otherwise.
    if (sometimes() % 128 == 0)
        db.run("DELETE FROM login_failures WHERE at <= ?", {now - kLongestWindow});
    db.run("INSERT INTO login_failures (who, at) VALUES (?, ?)", {who, now});
}

std::int64_t accountRefusedFor(SqlSession& db, const std::string& uid, const std::string& address,
                               std::int64_t now)
{
    if (!db.run("SELECT 1 FROM login_known WHERE who = ? AND address = ? AND at > ?",
                {accountKey(uid), address, now - kKnownAddressSeconds})
             .empty())
        return 0;
    const SqlRows failures =
        db.run("SELECT COUNT(*), MAX(at) FROM login_failures WHERE who = ? AND at > ?",
               {accountKey(uid), now - kLoginWindowSeconds});
    const std::int64_t count = failures.at(0).integer(0);
    // Returning here also keeps MAX(at), NULL when no row matched, from being read below.
    if (count < kAccountFailuresFree) return 0;
    std::int64_t delay = kFirstDelaySeconds;
    // 5 failures give 30 s, 6 give 60, 7 give 120, 8 give 240 and 9 give 480, cut to 300 below.
    for (std::int64_t k = kAccountFailuresFree; k < count && delay < kMaxDelaySeconds; ++k)
        delay *= 2;
    delay = std::min(delay, kMaxDelaySeconds);
    return std::max<std::int64_t>(0, failures.at(0).integer(1) + delay - now);
}

std::int64_t addressRefusedFor(SqlSession& db, const std::string& address, std::int64_t now)
{
    return eventsRefusedFor(db, addressKey(address), kAddressFailuresAllowed, kLoginWindowSeconds,
                            now);
}

void recordLoginFailure(SqlSession& db, const std::string& uid, const std::string& address,
                        std::int64_t now)
{
    recordEvent(db, accountKey(uid), kLoginWindowSeconds, now);
    recordEvent(db, addressKey(address), kLoginWindowSeconds, now);
}

void recordLoginSuccess(SqlSession& db, const std::string& uid, const std::string& address,
                        std::int64_t now)
{
    // The address's failures stay, so logging in to one account does not refill its allowance for
    // others.
    db.run("DELETE FROM login_failures WHERE who = ?", {accountKey(uid)});
    thread_local std::minstd_rand sometimes(std::random_device{}());
    if (sometimes() % 128 == 0)
        db.run("DELETE FROM login_known WHERE at <= ?", {now - kKnownAddressSeconds});
    db.run("INSERT INTO login_known (who, address, at) VALUES (?, ?, ?) "
           "ON CONFLICT (who, address) DO UPDATE SET at = excluded.at",
           {accountKey(uid), address, now});
}

} // namespace server
