/*
 * Deletes the score entries of periods that ended long enough ago, on a background thread that
 * lives as long as its object. Each round opens its own connection, walks every game and its
 * periods, and removes the entries in short transactions. The mutex guards only the stop flag,
 * which the destructor sets and the work reads between pages. The database object must outlive
 * this one.
 */
#include "server/PeriodUpkeep.h"

#include "server/Periods.h"
#include "server/Scores.h"

#include <string>
#include <vector>

namespace server {

namespace {

constexpr std::int64_t kPage = 2000;
constexpr std::int64_t kKeptAfterEnd = 86400;
constexpr auto kFirstRun = std::chrono::seconds(2);

// The values of a column in index order, one look-up each (the column
// leads an index, or follows the fixed game in the primary key).
std::vector<std::string> periodsOf(SqlSession& db, const std::string& game)
{
    // Each step looks up the smallest period above the last one. After the largest, MIN gives
    // NULL, which ends the recursion and is filtered out, as it is for a game without scores.
    std::vector<std::string> periods;
    for (const SqlRow& row :
         db.run("WITH RECURSIVE p(period) AS (SELECT MIN(period) FROM scores WHERE game = ? "
                "UNION ALL SELECT (SELECT MIN(period) FROM scores WHERE game = ? AND period > "
                "p.period) FROM p WHERE p.period IS NOT NULL) SELECT period FROM p WHERE period "
                "IS NOT NULL",
                {game, game}))
        periods.push_back(row.text(0));
    return periods;
}

} // namespace

std::int64_t PeriodUpkeep::removeEnded(SqlSession& db, std::int64_t now,
                                       const std::function<bool()>& stop)
{
    std::int64_t removed = 0;
    for (const std::string& game : gamesWithScores(db)) {
        for (const std::string& period : periodsOf(db, game)) {
            const std::int64_t end = periodEnd(period);
            // An end of 0 marks the all-time list or an unknown key, which must stay. "d0" ends at
            // 86400, so its entries go from 172800 on.
            if (end == 0 || end + kKeptAfterEnd > now) continue;
            for (;;) {
                if (stop && stop()) return removed;
                db.begin(true);
                try {
                    const SqlRows page = db.run("SELECT did FROM scores WHERE game = ? AND "
                                                "period = ? ORDER BY did LIMIT ?",
                                                {game, period, kPage});
                    if (!page.empty())
                        db.run("DELETE FROM scores WHERE game = ? AND period = ? AND did <= ?",
                               {game, period, page.back().text(0)});
                    db.commit();
                    removed += static_cast<std::int64_t>(page.size());
                    // A short page was the last one. When exactly 2000 entries remain, one more
                    // round finds an empty page and ends here.
                    if (static_cast<std::int64_t>(page.size()) < kPage) break;
                } catch (...) {
                    db.rollback();
                    throw;
                }
            }
        }
    }
    return removed;
}

PeriodUpkeep::PeriodUpkeep(Database& database, std::function<std::int64_t()> now,
                           std::chrono::seconds every)
    : database_(database), now_(std::move(now))
{
    thread_ = std::thread([this, every] {
        std::unique_lock lock(mutex_);
        auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(kFirstRun);
        while (!wake_.wait_for(lock, wait, [this] { return stopping_; })) {
            // The stop callback locks this same mutex, so holding it during the work would
            // deadlock; the destructor needs it too.
            lock.unlock();
            try {
                auto db = database_.connect();
                removeEnded(*db, now_(), [this] {
                    std::lock_guard guard(mutex_);
                    return stopping_;
                });
            } catch (const SqlError&) {
                // The database is away or busy: the next round goes on.
            }
            lock.lock();
            wait = std::chrono::duration_cast<std::chrono::milliseconds>(every);
        }
    });
}

PeriodUpkeep::~PeriodUpkeep()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

} // namespace server
