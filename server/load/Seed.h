// Fills a server database with many players quickly, for load runs: a
// device per player with a name, city and country, and its score in the
// all-time list, and for a share of them in the day's and the week's.
// SQLite takes the rows in one transaction with the rank triggers off and
// builds the rank counts once at the end; PostgreSQL takes them by COPY.
#pragma once

#include <cstdint>
#include <string>

namespace serverload {

struct SeedOptions {
    std::string databaseUrl;
    std::int64_t players = 0;
    std::int64_t now = 0; // the clock the day and week lists belong to
    std::uint32_t seed = 1;
    double dailyShare = 0.1, weeklyShare = 0.3;
    std::int64_t maxScore = 10'000'000;
};

// The device id of seeded player `index` (32 hexadecimal digits).
std::string seededDevice(std::int64_t index, std::uint32_t seed);
// The all-time score of seeded player `index`.
double seededScore(std::int64_t index, const SeedOptions& options);

// Adds players 0 .. players-1 (a database may be seeded once per seed);
// returns false and says why on failure.
bool seedPlayers(const SeedOptions& options, std::string& error);

} // namespace serverload
