/*
 * Keeps sorted sets in Redis in step with the scores table and answers rank queries from them.
 * Request threads call write() and standing(); when a write fails, its entries land in missed_,
 * which shuts standing() off until the upkeep thread has copied the database's values over. That
 * thread also runs fill() when the ready mark is absent, and rebuilds the lists after an overflow.
 * mutex_ guards the flags and missed_, and is let go before calls to Redis or the database.
 * compare() reads both sides and reports differences without changing either.
 */
#include "server/RedisRanks.h"

#include "server/Periods.h"
#include "server/Scores.h"

#include <sodium.h>

#include <cstdio>
#include <future>
#include <map>

namespace server {

namespace {

const std::string kReady = "orblix:ranks:ready";
const std::string kFilling = "orblix:ranks:filling";
constexpr std::size_t kMissedKept = 100000;
constexpr int kFillPage = 2000;
// A day's or week's set outlives its period by a day, then goes.
constexpr std::int64_t kKeptAfterPeriod = 86400;
// Has to outlast the sending of one page, as fill() renews it page by page.
constexpr const char* kFillLockSeconds = "30";

std::string keyOf(const std::string& game, const std::string& period)
{
    return "orblix:ranks:" + game + ":" + period;
}

// Seventeen significant digits bring a double back exactly through strtod, which compare() depends
// on: 0.1 goes out as 0.10000000000000001.
std::string number(double score)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", score);
    return buf;
}

// False for a lost connection or an error reply. Nil passes, so callers that need a value test the
// type as well.
bool allAnswered(const std::optional<std::vector<RedisReply>>& replies)
{
    if (!replies) return false;
    for (const RedisReply& reply : *replies)
        if (reply.type == RedisReply::Type::Error) return false;
    return true;
}

} // namespace

// The thread starts in the body, after the members it uses are set up. It calls now_ while request
// threads may do so in write(), so the clock must allow concurrent calls, and the database must
// outlive this object.
RedisRanks::RedisRanks(const std::string& url, Database& database,
                       std::function<std::int64_t()> now, bool keepUp)
    : client_(url), database_(database), now_(std::move(now))
{
    if (keepUp) upkeep_ = std::thread([this] { upkeep(); });
}

// Waits for the upkeep round in progress; fill() looks at stopping_ before each page, so a long
// fill ends early. The join has to come before the members the thread uses are destroyed.
RedisRanks::~RedisRanks()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (upkeep_.joinable()) upkeep_.join();
}

void RedisRanks::wake()
{
    {
        std::lock_guard lock(mutex_);
        woken_ = true;
    }
    wake_.notify_all();
}

std::optional<RedisRanks::Standing> RedisRanks::standing(const std::string& game,
                                                         const std::string& period, double score)
{
    {
        std::lock_guard lock(mutex_);
        // One missed entry turns Redis off for all lists on this server, not just for the list it
        // belongs to.
        if (!missed_.empty() || overflowed_) return std::nullopt;
    }
    const std::string key = keyOf(game, period);
    // The ready mark travels with the counts to save a round trip. The opening parenthesis makes
    // the lower bound exclusive, so ties do not count as above: for scores 10, 20, 20, 30 and a
    // score of 20, above is 1 and entries is 4.
    const auto replies = client_.pipeline(
        {{"GET", kReady}, {"ZCOUNT", key, "(" + number(score), "+inf"}, {"ZCARD", key}});
    if (!allAnswered(replies) || (*replies)[0].type != RedisReply::Type::Text) {
        wake();
        return std::nullopt;
    }
    return Standing{(*replies)[1].integer, (*replies)[2].integer};
}

void RedisRanks::write(const std::vector<ScoreChange>& changes)
{
    if (changes.empty()) return;
    std::vector<RedisCommand> commands;
    const std::int64_t now = now_();
    for (const ScoreChange& change : changes) {
        const std::string key = keyOf(change.game, change.period);
        // The last score posted holds, a lower one too: a plain ZADD.
        commands.push_back({"ZADD", key, number(change.score), change.did});
        // An end of 0 means the list gets no expiry. A period with 3600 s left gets 3600 + 86400 =
        // 90000 s, one already over gets 86400. EXPIRE follows ZADD because it does nothing on a
        // key that does not exist yet.
        if (const std::int64_t end = periodEnd(change.period))
            commands.push_back(
                {"EXPIRE", key,
                 std::to_string(std::max<std::int64_t>(end - now, 0) + kKeptAfterPeriod)});
    }
    // Part of the batch may have been applied, and there is no telling which from a lost
    // connection, so all of its entries are marked for repair.
    if (!allAnswered(client_.pipeline(commands))) unsure(changes);
}

void RedisRanks::unsure(const std::vector<ScoreChange>& changes)
{
    {
        std::lock_guard lock(mutex_);
        for (const ScoreChange& change : changes) {
            // Once the set is full the remaining entries need no record, since the refill reads
            // the lists from the database again.
            if (missed_.size() >= kMissedKept) {
                overflowed_ = true;
                break;
            }
            missed_.insert({change.game, change.period, change.did});
        }
        woken_ = true;
    }
    wake_.notify_all();
}

bool RedisRanks::stopping()
{
    std::lock_guard lock(mutex_);
    return stopping_;
}

bool RedisRanks::isReady()
{
    const auto replies = client_.pipeline({{"GET", kReady}});
    return allAnswered(replies) && (*replies)[0].type == RedisReply::Type::Text;
}

// A round runs on a wake or after 500 ms, so a Redis that lost its data is noticed even when no
// rank is asked for. When a repair or refill fails, missed_ and overflowed_ stay set and a later
// round tries again.
void RedisRanks::upkeep()
{
    std::unique_ptr<SqlSession> db;
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        wake_.wait_for(lock, std::chrono::milliseconds(500),
                       [this] { return stopping_ || woken_; });
        // Cleared under the same lock that covers the copies below, so a wake arriving during the
        // work stays set and starts another round.
        woken_ = false;
        if (stopping_) break;
        const std::set<Entry> missed = missed_;
        const bool overflowed = overflowed_;
        // Redis and the database can be slow; holding the mutex would stall request threads in
        // standing() and unsure().
        lock.unlock();
        try {
            if (!db || !db->healthy()) db = database_.connect();
            if (overflowed) {
                // Everything again: first take the mark away so that every
                // server answers from the database meanwhile, and the sets,
                // which may hold entries older than the database's.
                if (allAnswered(client_.pipeline({{"DEL", kReady}})) && clearLists(*db) &&
                    fill(*db)) {
                    lock.lock();
                    overflowed_ = false;
                    missed_.clear();
                    lock.unlock();
                }
            } else if (!missed.empty() && repair(*db, missed)) {
                lock.lock();
                for (const Entry& entry : missed)
                    missed_.erase(entry);
                lock.unlock();
            }
            if (!isReady()) fill(*db);
        } catch (const SqlError&) {
            db.reset(); // the database is away: the next round tries again
        }
        lock.lock();
        // Every rank asked while Redis is not ready wakes this thread: a
        // round at most every 100 ms.
        wake_.wait_for(lock, std::chrono::milliseconds(100), [this] { return stopping_; });
    }
}

// fill() adds with NX and would keep outdated entries, so the lists have to be emptied before it.
// With no games there is nothing to send, which counts as done.
bool RedisRanks::clearLists(SqlSession& db)
{
    std::vector<RedisCommand> commands;
    for (const std::string& game : gamesWithScores(db))
        for (const std::string& period : periodsOf(now_()))
            commands.push_back({"DEL", keyOf(game, period)});
    return commands.empty() || allAnswered(client_.pipeline(commands));
}

// Reads the score from the database instead of repeating the failed write, so an entry whose
// commit failed is put back to the stored score, or removed when the table has none. Running it
// twice does no harm.
bool RedisRanks::repair(SqlSession& db, const std::set<Entry>& entries)
{
    std::vector<RedisCommand> commands;
    for (const auto& [game, period, did] : entries) {
        const std::optional<double> score = scoreOf(db, game, period, did);
        if (score)
            commands.push_back({"ZADD", keyOf(game, period), number(*score), did});
        else
            commands.push_back({"ZREM", keyOf(game, period), did});
    }
    return allAnswered(client_.pipeline(commands));
}

// True once the ready mark is set; false when another server holds the turn, a Redis call fails or
// the service is stopping.
bool RedisRanks::fill(SqlSession& db)
{
    // One server fills; the others wait for the mark.
    unsigned char random[16];
    randombytes_buf(random, sizeof random);
    std::string token;
    // Takes the low four bits of each byte, so 0x3a gives index 10, the letter a, and 16 bytes
    // make 16 characters.
    for (unsigned char c : random)
        token += "0123456789abcdef"[c & 15];
    // With NX the first server gets a Status reply and the others Nil. The expiry frees the turn
    // if its holder dies.
    const auto locked = client_.pipeline({{"SET", kFilling, token, "NX", "EX", kFillLockSeconds}});
    if (!allAnswered(locked) || (*locked)[0].type != RedisReply::Type::Status) return false;
    // Whatever stops this fill, the turn goes back at once (only if it is
    // still this server's) rather than when it runs out.
    struct Unlock {
        RedisClient& client;
        const std::string& token;
        ~Unlock()
        {
            // Comparing and deleting in one script leaves no gap in which the turn could run out
            // and pass to another server.
            client.pipeline({{"EVAL",
                              "if redis.call('GET', KEYS[1]) == ARGV[1] then return "
                              "redis.call('DEL', KEYS[1]) end return 0",
                              "1", kFilling, token}});
        }
    } unlock{client_, token};
    const std::int64_t now = now_();
    // Each page goes to Redis while the next one is read.
    std::future<bool> sending;
    // get() empties the future, so a page's result is collected once; with nothing pending the
    // answer is true.
    auto sent = [&] { return !sending.valid() || sending.get(); };
    for (const std::string& game : gamesWithScores(db)) {
        for (const std::string& period : periodsOf(now)) {
            const std::string key = keyOf(game, period);
            std::string after;
            for (;;) {
                // Leaves just the page loop. The outer loops go on and break here again, and the
                // stopping() test at the end keeps the mark from being set.
                if (stopping()) break;
                // Continues from the last did read. A list of 4500 entries takes pages of 2000,
                // 2000 and 500, then an empty read that ends the loop.
                const SqlRows rows =
                    db.run("SELECT did, score FROM scores WHERE game = ? AND period = ? AND did > "
                           "? ORDER BY did LIMIT ?",
                           {game, period, after, std::int64_t{kFillPage}});
                // Collected after the read so that reading and sending overlap, with at most one
                // page under way. It precedes the empty test so that a list's last page is checked
                // too.
                if (!sent()) return false;
                if (rows.empty()) break;
                // NX: an entry a post wrote meanwhile is newer than this
                // page's copy and stays.
                RedisCommand add = {"ZADD", key, "NX"};
                for (const SqlRow& row : rows) {
                    add.push_back(number(row.real(1)));
                    add.push_back(row.text(0));
                }
                // Restarts the 30 seconds with each page, so a long fill keeps its turn.
                std::vector<RedisCommand> commands = {add, {"EXPIRE", kFilling, kFillLockSeconds}};
                if (const std::int64_t end = periodEnd(period))
                    commands.push_back(
                        {"EXPIRE", key,
                         std::to_string(std::max<std::int64_t>(end - now, 0) + kKeptAfterPeriod)});
                sending = std::async(std::launch::async, [this, commands = std::move(commands)] {
                    return allAnswered(client_.pipeline(commands));
                });
                after = rows.back().text(0);
            }
        }
    }
    if (!sent() || stopping()) return false;
    // Set last, because servers trust the lists as soon as the mark exists. Its value is the time
    // the fill began; readers here test only that it is there.
    return allAnswered(client_.pipeline({{"SET", kReady, std::to_string(now)}}));
}

std::vector<std::string> RedisRanks::compare()
{
    std::vector<std::string> problems;
    if (!isReady()) {
        problems.push_back("ranks: " + describe() + " is not filled (no ready mark)");
        return problems;
    }
    auto db = database_.connect();
    const std::int64_t now = now_();
    for (const std::string& game : gamesWithScores(*db)) {
        for (const std::string& period : periodsOf(now)) {
            const std::string key = keyOf(game, period);
            // The totals reveal entries that Redis has and the table lacks, which the walk over
            // the table's rows below cannot see. The two counts are read at separate moments, so a
            // score posted in between can show up as a difference.
            const std::int64_t entries = db->run("SELECT COUNT(*) FROM scores WHERE game = ? AND "
                                                 "period = ?",
                                                 {game, period})
                                             .at(0)
                                             .integer(0);
            const auto card = client_.pipeline({{"ZCARD", key}});
            if (!allAnswered(card)) {
                problems.push_back("ranks: " + describe() + " did not answer");
                return problems;
            }
            if ((*card)[0].integer != entries)
                problems.push_back("ranks: list " + game + "/" + period + " has " +
                                   std::to_string(entries) + " entries, Redis " +
                                   std::to_string((*card)[0].integer));
            std::string after;
            for (;;) {
                const SqlRows rows =
                    db->run("SELECT did, score FROM scores WHERE game = ? AND period = ? AND did > "
                            "? ORDER BY did LIMIT ?",
                            {game, period, after, std::int64_t{kFillPage}});
                if (rows.empty()) break;
                // ZMSCORE answers in the order asked, with Nil for an absent member, so element i
                // belongs to row i.
                RedisCommand scores = {"ZMSCORE", key};
                for (const SqlRow& row : rows)
                    scores.push_back(row.text(0));
                const auto replies = client_.pipeline({scores});
                if (!allAnswered(replies)) {
                    problems.push_back("ranks: " + describe() + " did not answer");
                    return problems;
                }
                const auto& found = (*replies)[0].elements;
                for (std::size_t i = 0; i < rows.size() && i < found.size(); ++i) {
                    const bool same =
                        found[i].type == RedisReply::Type::Text &&
                        std::strtod(found[i].text.c_str(), nullptr) == rows[i].real(1);
                    // Stops adding entry differences at 50 problems, while the list totals are
                    // still reported.
                    if (!same && problems.size() < 50)
                        problems.push_back("ranks: device " + rows[i].text(0) + " in " + game +
                                           "/" + period + " has " + rows[i].text(1) + ", Redis " +
                                           (found[i].type == RedisReply::Type::Text
                                                ? found[i].text
                                                : std::string("nothing")));
                }
                after = rows.back().text(0);
            }
        }
    }
    return problems;
}

} // namespace server
