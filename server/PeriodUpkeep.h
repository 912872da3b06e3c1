// The day's and week's lists of periods that are over are removed from the
// database, a page of entries per transaction so that posts never wait
// long: shortly after start and then every hour. A list stays for a day
// after its period ends.
#pragma once

#include "server/Sql.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace server {

class PeriodUpkeep {
public:
    PeriodUpkeep(Database& database, std::function<std::int64_t()> now,
                 std::chrono::seconds every = std::chrono::hours(1));
    ~PeriodUpkeep();
    PeriodUpkeep(const PeriodUpkeep&) = delete;
    PeriodUpkeep& operator=(const PeriodUpkeep&) = delete;

    // Removes the entries of every list whose period ended more than a day
    // before `now`; returns how many went. `stop`, when it turns true,
    // ends the work between pages.
    static std::int64_t removeEnded(SqlSession& db, std::int64_t now,
                                    const std::function<bool()>& stop = {});

private:
    Database& database_;
    std::function<std::int64_t()> now_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace server
