/*
 * Keeps each device's score in three period lists and answers questions about rank, list size and
 * single scores. storeScore() writes the rows and also notes them in a list private to the thread,
 * which takeScoreChanges() empties, so both must run on the same thread. Ranks and sizes come from
 * kept counts when the session has them, otherwise from counting rows.
 */
#include "server/Scores.h"

#include "server/Periods.h"
#include "server/RankCounts.h"

#include <cstdio>
#include <utility>

namespace server {

namespace {
thread_local std::vector<ScoreChange> changed;
} // namespace

void storeScore(SqlSession& db, const std::string& game, const std::string& did, double score,
                std::int64_t now)
{
    // The three lists in one statement: one round trip to the database.
    const std::vector<std::string> periods = periodsOf(now);
    // A device has one row per list, and a new score replaces the old one even when it is lower.
    db.run("INSERT INTO scores (game, period, did, score, updated) VALUES (?, ?, ?, ?, ?), (?, ?, "
           "?, ?, ?), (?, ?, ?, ?, ?) ON CONFLICT (game, period, did) DO UPDATE SET score = "
           "excluded.score, updated = excluded.updated",
           {game, periods.at(0), did, score, now, game, periods.at(1), did, score, now, game,
            periods.at(2), did, score, now});
    // Reached only once the statement has run; if it throws, no change is noted.
    for (const std::string& period : periods)
        changed.push_back({game, period, did, score});
}

std::vector<ScoreChange> takeScoreChanges()
{
    // Leaves the list empty, so each change is handed out once.
    return std::exchange(changed, {});
}

std::optional<double> scoreOf(SqlSession& db, const std::string& game, const std::string& period,
                              const std::string& did)
{
    const SqlRows rows = db.run(
        "SELECT score FROM scores WHERE game = ? AND period = ? AND did = ?", {game, period, did});
    if (rows.empty()) return std::nullopt;
    return rows[0].real(0);
}

std::int64_t rankOf(SqlSession& db, const std::string& game, const std::string& period,
                    double score)
{
    // Only strictly higher scores count, so ties share a rank: 90, 80, 80, 70 rank 1, 2, 2, 4.
    if (db.countsRanks()) return 1 + countedAbove(db, game, period, score);
    const SqlRows rows =
        db.run("SELECT COUNT(*) FROM scores WHERE game = ? AND period = ? AND score > ?",
               {game, period, score});
    return 1 + rows.at(0).integer(0);
}

std::int64_t entriesIn(SqlSession& db, const std::string& game, const std::string& period)
{
    if (db.countsRanks()) return countedEntries(db, game, period);
    return db.run("SELECT COUNT(*) FROM scores WHERE game = ? AND period = ?", {game, period})
        .at(0)
        .integer(0);
}

std::vector<std::string> gamesWithScores(SqlSession& db)
{
    std::vector<std::string> games;
    // Each step looks up the next greater game through the primary key, which begins with game,
    // instead of reading every row. The step after the last game yields NULL, which ends the
    // recursion and is filtered out; an empty table gives no games.
    for (const SqlRow& row :
         db.run("WITH RECURSIVE g(game) AS (SELECT MIN(game) FROM scores UNION ALL SELECT "
                "(SELECT MIN(game) FROM scores WHERE game > g.game) FROM g WHERE g.game IS NOT "
                "NULL) SELECT game FROM g WHERE game IS NOT NULL"))
        games.push_back(row.text(0));
    return games;
}

std::optional<std::optional<double>> deviceScore(SqlSession& db, const std::string& game,
                                                 const std::string& period, const std::string& did)
{
    // Game and period belong in the join condition: in WHERE they would drop a device that has no
    // score.
    const SqlRows rows =
        db.run("SELECT s.score FROM devices d LEFT JOIN scores s ON s.game = ? AND "
               "s.period = ? AND s.did = d.did WHERE d.did = ?",
               {game, period, did});
    if (rows.empty()) return std::nullopt;
    // Returning std::nullopt here would empty the outer layer and report the device as unknown.
    if (rows[0].isNull(0)) return std::optional<double>();
    return std::optional<double>(rows[0].real(0));
}

bool deviceExists(SqlSession& db, const std::string& did)
{
    return !db.run("SELECT 1 FROM devices WHERE did = ?", {did}).empty();
}

std::string scoreText(double score)
{
    char buf[48];
    // Prints a whole number without point or exponent: 1500.0 becomes "1500".
    std::snprintf(buf, sizeof buf, "%.0f", score);
    return buf;
}

} // namespace server
