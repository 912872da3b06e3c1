// Score entries of devices and their ranks, shared by the score and
// backup endpoints.
#pragma once

#include "server/Sql.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace server {

// The lowest and highest score the server keeps.
inline constexpr double kMaxScore = 1e12;

// An entry storeScore set, for the rank cache.
struct ScoreChange {
    std::string game, period, did;
    double score;
};

// The device's entry in the day, week and all-time lists becomes `score`.
void storeScore(SqlSession& db, const std::string& game, const std::string& did, double score,
                std::int64_t now);
// The device's score in a period, when it has one.
std::optional<double> scoreOf(SqlSession& db, const std::string& game, const std::string& period,
                              const std::string& did);
// 1 + the number of entries above `score`; ties share a rank.
std::int64_t rankOf(SqlSession& db, const std::string& game, const std::string& period,
                    double score);
std::int64_t entriesIn(SqlSession& db, const std::string& game, const std::string& period);
// The games that have entries, one index look-up per game.
std::vector<std::string> gamesWithScores(SqlSession& db);
// The entries storeScore set on this thread since the last call: the
// transaction that set them hands them on (Service::transact).
std::vector<ScoreChange> takeScoreChanges();
bool deviceExists(SqlSession& db, const std::string& did);
// In one look-up: nothing for an unknown device, else the device's score in
// the period when it has one.
std::optional<std::optional<double>> deviceScore(SqlSession& db, const std::string& game,
                                                 const std::string& period, const std::string& did);
// A score as the lists write it: a whole number.
std::string scoreText(double score);

} // namespace server
