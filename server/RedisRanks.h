// Ranks served from Redis: each game's day, week and all-time lists as
// sorted sets (score, device id), written in the same transaction as the
// database's rows, before its commit. The database stays the record: a
// Redis that comes back empty (its "ready" mark is gone) is filled again
// from the database by one server at a time, and until it is marked ready
// every server answers ranks from the database. Entries a server could not
// write (Redis down, or a commit that failed after the write) are set
// again from the database once Redis answers; until then that server too
// answers from the database.
#pragma once

#include "server/RedisClient.h"
#include "server/Scores.h"
#include "server/Sql.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace server {

class RedisRanks {
public:
    // `now` is the service's clock (which picks the current day and week).
    // Without `keepUp` nothing is filled or repaired (the offline check).
    RedisRanks(const std::string& url, Database& database, std::function<std::int64_t()> now,
               bool keepUp = true);
    ~RedisRanks();
    RedisRanks(const RedisRanks&) = delete;
    RedisRanks& operator=(const RedisRanks&) = delete;

    struct Standing {
        std::int64_t above = 0;   // entries with a higher score
        std::int64_t entries = 0; // entries in the list
    };
    // From Redis when it is ready and this server missed no write; nothing
    // otherwise (the caller asks the database).
    std::optional<Standing> standing(const std::string& game, const std::string& period,
                                     double score);
    // Called with a transaction's changed entries before its commit.
    void write(const std::vector<ScoreChange>& changes);
    // The entries of a transaction whose commit failed after write().
    void unsure(const std::vector<ScoreChange>& changes);

    // Redis against the database, list by list and entry by entry, for the
    // current periods: what differs (empty when they agree).
    std::vector<std::string> compare();
    std::string describe() const { return client_.describe(); }

private:
    using Entry = std::tuple<std::string, std::string, std::string>; // game, period, did

    void upkeep();
    bool repair(SqlSession& db, const std::set<Entry>& entries);
    bool fill(SqlSession& db);
    bool clearLists(SqlSession& db);
    bool isReady();
    bool stopping();
    void wake();

    RedisClient client_;
    Database& database_;
    std::function<std::int64_t()> now_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    bool woken_ = false;
    std::set<Entry> missed_;
    // Too many missed entries to keep: the whole of Redis is filled again.
    bool overflowed_ = false;
    std::thread upkeep_;
};

} // namespace server
