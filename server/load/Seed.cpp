#include "server/load/Seed.h"

#include "server/Periods.h"
#include "server/Sql.h"

#include <libpq-fe.h>

#include <cstdio>
#include <functional>
#include <string_view>

namespace serverload {

namespace {

std::uint64_t mix(std::uint64_t x)
{
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

// Which of the day's and week's lists a player is in, and with what score.
struct Entry {
    std::string did, name, city, country;
    double all, day, week;
    bool inDay, inWeek;
};

Entry entryOf(std::int64_t i, const SeedOptions& options)
{
    const std::uint64_t r = mix(mix(options.seed) ^ static_cast<std::uint64_t>(i) ^ 0x5eed);
    Entry e;
    e.did = seededDevice(i, options.seed);
    e.name = "Player " + std::to_string(i);
    static const char* const kCities[] = {"Oslo", "Lima", "Pune", "Kyiv", "Cork", "Nice"};
    static const char* const kCountries[] = {"NO", "PE", "IN", "UA", "IE", "FR"};
    e.city = kCities[r % 6];
    e.country = kCountries[r % 6];
    e.all = seededScore(i, options);
    const double u = static_cast<double>((r >> 8) & 0xFFFF) / 65536.0;
    e.inDay = u < options.dailyShare;
    e.inWeek = u < options.weeklyShare;
    e.day = static_cast<double>(static_cast<std::int64_t>(e.all / 4));
    e.week = static_cast<double>(static_cast<std::int64_t>(e.all / 2));
    return e;
}

std::string number(double value)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f", value);
    return buf;
}

void seedSqlite(const SeedOptions& options)
{
    auto database = server::openDatabase(options.databaseUrl);
    auto db = database->connect();
    database->createSchema(*db);
    const auto periods = server::periodsOf(options.now);
    // The rows go in past the rank triggers; creating the schema again
    // puts the triggers back and builds the counts from the rows.
    for (const char* trigger :
         {"score_counts_insert", "score_counts_update", "score_counts_delete"})
        db->run(std::string("DROP TRIGGER IF EXISTS ") + trigger);
    db->begin(true);
    for (std::int64_t i = 0; i < options.players; ++i) {
        const Entry e = entryOf(i, options);
        db->run("INSERT INTO devices (did, game, name, city, country, created) VALUES (?, "
                "'qorlix', ?, ?, ?, ?)",
                {e.did, e.name, e.city, e.country, options.now});
        auto score = [&](const std::string& period, double value) {
            db->run("INSERT INTO scores (game, period, did, score, updated) VALUES ('qorlix', ?, "
                    "?, ?, ?)",
                    {period, e.did, value, options.now - (i % 86400)});
        };
        if (e.inDay) score(periods[0], e.day);
        if (e.inWeek) score(periods[1], e.week);
        score(periods[2], e.all);
    }
    db->commit();
    database->createSchema(*db);
}

// COPY text format: tab-separated, no value here needs escaping.
bool copyRows(PGconn* conn, const char* statement, const SeedOptions& options,
              const std::function<void(const Entry&, std::int64_t, std::string&)>& rowsOf,
              std::string& error)
{
    PGresult* started = PQexec(conn, statement);
    const bool copying = PQresultStatus(started) == PGRES_COPY_IN;
    PQclear(started);
    if (!copying) {
        error = PQerrorMessage(conn);
        return false;
    }
    std::string chunk;
    for (std::int64_t i = 0; i < options.players; ++i) {
        rowsOf(entryOf(i, options), i, chunk);
        if (chunk.size() > (1 << 20) || i + 1 == options.players) {
            if (PQputCopyData(conn, chunk.data(), static_cast<int>(chunk.size())) != 1) {
                error = PQerrorMessage(conn);
                return false;
            }
            chunk.clear();
        }
    }
    if (PQputCopyEnd(conn, nullptr) != 1) {
        error = PQerrorMessage(conn);
        return false;
    }
    PGresult* result = PQgetResult(conn);
    const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
    if (!ok) error = PQresultErrorMessage(result);
    PQclear(result);
    while ((result = PQgetResult(conn)))
        PQclear(result);
    return ok;
}

bool seedPostgres(const SeedOptions& options, std::string& error)
{
    {
        // The tables, made as the server makes them.
        auto database = server::openDatabase(options.databaseUrl);
        auto db = database->connect();
        database->createSchema(*db);
    }
    PGconn* conn = PQconnectdb(options.databaseUrl.c_str());
    if (PQstatus(conn) != CONNECTION_OK) {
        error = PQerrorMessage(conn);
        PQfinish(conn);
        return false;
    }
    const auto periods = server::periodsOf(options.now);
    const std::string now = std::to_string(options.now);
    // As for SQLite: the rows go in past the rank trigger, and the next
    // server start (or check) builds the counts from them at once.
    PQclear(PQexec(conn, "ALTER TABLE scores DISABLE TRIGGER score_counts_follow"));
    const bool ok =
        copyRows(
            conn, "COPY devices (did, game, name, city, country, created) FROM STDIN", options,
            [&](const Entry& e, std::int64_t, std::string& out) {
                out += e.did + "\tqorlix\t" + e.name + "\t" + e.city + "\t" + e.country + "\t" +
                       now + "\n";
            },
            error) &&
        copyRows(
            conn, "COPY scores (game, period, did, score, updated) FROM STDIN", options,
            [&](const Entry& e, std::int64_t i, std::string& out) {
                const std::string updated = std::to_string(options.now - (i % 86400));
                auto row = [&](const std::string& period, double value) {
                    out += "qorlix\t" + period + "\t" + e.did + "\t" + number(value) + "\t" +
                           updated + "\n";
                };
                if (e.inDay) row(periods[0], e.day);
                if (e.inWeek) row(periods[1], e.week);
                row(periods[2], e.all);
            },
            error);
    PQclear(PQexec(conn, "ALTER TABLE scores ENABLE TRIGGER score_counts_follow"));
    if (ok) PQclear(PQexec(conn, "ANALYZE devices; ANALYZE scores"));
    PQfinish(conn);
    if (ok) {
        auto database = server::openDatabase(options.databaseUrl);
        auto db = database->connect();
        database->createSchema(*db);
    }
    return ok;
}

} // namespace

std::string seededDevice(std::int64_t index, std::uint32_t seed)
{
    char buf[40];
    std::snprintf(
        buf, sizeof buf, "%016llx%016llx",
        static_cast<unsigned long long>(mix(mix(seed) + static_cast<std::uint64_t>(index))),
        static_cast<unsigned long long>(index));
    return buf;
}

double seededScore(std::int64_t index, const SeedOptions& options)
{
    const std::uint64_t r = mix(mix(options.seed) ^ static_cast<std::uint64_t>(index) ^ 0x5eed);
    return static_cast<double>((r >> 24) % static_cast<std::uint64_t>(options.maxScore));
}

bool seedPlayers(const SeedOptions& options, std::string& error)
{
    try {
        const std::string_view url(options.databaseUrl);
        if (url.starts_with("sqlite:")) {
            seedSqlite(options);
            return true;
        }
        return seedPostgres(options, error);
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
}

} // namespace serverload
