// Devices and score lists.
//
// Sections:
//   devkey     registers a device and hands out its id
//   topscores  a day's, week's or all-time list, or the players just ahead
//   myrank     the device's rank and the number of ranked devices
//   postscore  stores the device's score
#include "server/Endpoints.h"
#include "server/Fields.h"
#include "server/Periods.h"
#include "server/RedisRanks.h"
#include "server/Scores.h"

#include <algorithm>

namespace server {

namespace {

// The two values "cat" may take. They also serve as the lower and upper bound of its range check,
// so they must stay in this order, and a new value needs that check changed.
constexpr std::int64_t kTopCategory = 1;
constexpr std::int64_t kAheadCategory = 2;

// Turns the report word into the period key used in the scores table, by the server's clock. The
// handlers call it before their transaction starts, so an unknown word is refused without touching
// the database.
std::string periodMember(Call& call, const char* name)
{
    const std::string report = call.body.text(name, TextRule{16, false});
    const std::string period = periodOfReport(report, call.service.now());
    if (period.empty())
        throw BadInput(std::string("\"") + name + "\" must be daily, weekly or all");
    return period;
}

// Rows of a list: the name, city and country a device backed up, and its
// score. No player or device id leaves the server in a list.
struct ListEntry {
    std::string name, city, country;
    double score;
};

// The entries above `score` and the list's size: from Redis when it holds
// the list, else from the database.
RedisRanks::Standing standingOf(Service& service, SqlSession& db, const std::string& game,
                                const std::string& period, double score, bool withEntries)
{
    // Redis may be absent, or present without this list; both cases fall through to the database.
    if (RedisRanks* ranks = service.ranks())
        if (const auto standing = ranks->standing(game, period, score)) return *standing;
    // rankOf() starts at 1, so three better scores give rank 4 and 3 above. Without `withEntries`
    // the size is 0 rather than counted, so such a caller must not use it.
    return {rankOf(db, game, period, score) - 1, withEntries ? entriesIn(db, game, period) : 0};
}

// Reads columns by position: every query passed here must select name, city, country and score in
// that order.
std::vector<ListEntry> entriesOf(const SqlRows& rows)
{
    std::vector<ListEntry> entries;
    for (const SqlRow& row : rows)
        entries.push_back({row.text(0), row.text(1), row.text(2), row.real(3)});
    return entries;
}

} // namespace

Reply handleDevKey(Call& call)
{
    const std::string game = gameMember(call.body);
    Service& service = call.service;
    return service.transact(true, call.info, [&](SqlSession& db) {
        const std::string did = newId();
        // Name, city and country take their empty defaults, so a device that posts a score before
        // these are filled in is listed with blanks.
        db.run("INSERT INTO devices (did, game, created) VALUES (?, ?, ?)",
               {did, game, service.now()});
        return Reply::success().set("devid", did);
    });
}

Reply handleTopScores(Call& call)
{
    const std::string game = gameMember(call.body);
    const std::string period = periodMember(call, "report");
    const std::string did = call.body.text("did", rules::kIdOrEmpty);
    const std::int64_t count = call.body.integer("count", 1, 100);
    const bool ascending = call.body.integer("asc", 0, 1) == 1;
    const std::int64_t category = call.body.integer("cat", kTopCategory, kAheadCategory);
    return call.service.transact(false, {}, [&](SqlSession& db) {
        // Stays empty both for a request without a device id and for a device with no score in
        // this period.
        const std::optional<double> own =
            did.empty() ? std::nullopt : scoreOf(db, game, period, did);
        const bool ranked = own.has_value();
        // The 0 is only a filler; `mine` is used solely where `ranked` is true.
        const double mine = own.value_or(0);
        std::vector<ListEntry> entries;
        // A device without a score has nobody ahead of it, so that request gets the top list
        // instead.
        if (category == kAheadCategory && ranked) {
            // The `count` entries just above the device's, highest first,
            // then the device's own.
            entries = entriesOf(
                db.run("SELECT d.name, d.city, d.country, s.score FROM scores s JOIN devices d ON "
                       "d.did = s.did WHERE s.game = ? AND s.period = ? AND s.score > ? "
                       "ORDER BY s.score ASC, s.updated DESC, s.did LIMIT ?",
                       {game, period, mine, count}));
            // Ascending order makes the limit keep the nearest scores. With 50 as the device's own
            // score, 60, 70 and 80 above it and a count of 2, the query yields 60, 70, reversed to
            // 70, 60. Sorting ties by latest update first puts the earliest first after the
            // reversal, as in the top list.
            std::reverse(entries.begin(), entries.end());
            const auto ownEntry = entriesOf(
                db.run("SELECT d.name, d.city, d.country, s.score FROM scores s JOIN devices d ON "
                       "d.did = s.did WHERE s.game = ? AND s.period = ? AND s.did = ?",
                       {game, period, did}));
            // The device's own entry comes on top of `count`, so the example ends as 70, 60, 50.
            entries.insert(entries.end(), ownEntry.begin(), ownEntry.end());
        } else {
            // Both orders place the earlier update first among equal scores, and the id settles
            // what is left, so repeated requests agree.
            const char* sql =
                ascending
                    ? "SELECT d.name, d.city, d.country, s.score FROM scores s JOIN devices d "
                      "ON d.did = s.did WHERE s.game = ? AND s.period = ? "
                      "ORDER BY s.score ASC, s.updated ASC, s.did LIMIT ?"
                    : "SELECT d.name, d.city, d.country, s.score FROM scores s JOIN devices d "
                      "ON d.did = s.did WHERE s.game = ? AND s.period = ? "
                      "ORDER BY s.score DESC, s.updated ASC, s.did LIMIT ?";
            entries = entriesOf(db.run(sql, {game, period, count}));
        }
        Reply reply = Reply::success();
        // "asc" changes the order of the list only; the rank still counts the higher scores. It is
        // an empty text for a device without a score.
        reply.set("rank",
                  ranked ? std::to_string(
                               1 + standingOf(call.service, db, game, period, mine, false).above)
                         : std::string());
        reply.list("list");
        for (const ListEntry& entry : entries) {
            ReplyItem item = reply.item();
            item.set("name", entry.name)
                .set("city", entry.city)
                .set("cont", entry.country)
                .set("scr", scoreText(entry.score));
            reply.append("list", item);
        }
        return reply;
    });
}

Reply handleMyRank(Call& call)
{
    const std::string game = gameMember(call.body);
    const std::string did = call.body.text("devID", rules::kDeviceId);
    // These two are read for their checks alone: a missing or out-of-range value refuses the
    // request, but neither affects the rank.
    call.body.integer("asc", 0, 1);
    call.body.integer("ahead", 0, 100);
    const std::string period = periodMember(call, "report");
    return call.service.transact(false, {}, [&](SqlSession& db) {
        // Two layers: the outer one is empty for an unknown device, the inner one for a registered
        // device without a score in this period.
        const auto device = deviceScore(db, game, period, did);
        if (!device) return Reply::failure("This device is not registered");
        const std::optional<double> mine = *device;
        // "rank/number ranked"; empty while the device has posted no score.
        std::string rank;
        if (mine) {
            // The size is needed here, so the entries are asked for: two better scores among 40
            // give "3/40".
            const auto standing = standingOf(call.service, db, game, period, *mine, true);
            rank = std::to_string(1 + standing.above) + "/" + std::to_string(standing.entries);
        }
        return Reply::success().set("rank", rank);
    });
}

Reply handlePostScore(Call& call)
{
    const std::string game = gameMember(call.body);
    const std::string did = call.body.text("did", rules::kDeviceId);
    const double score = call.body.number("scr", 0, kMaxScore);
    call.body.integer("ahead", 0, 100);
    Service& service = call.service;
    return service.transact(true, call.info, [&](SqlSession& db) {
        // The scores table has no foreign key to devices. A score under an unknown id would count
        // in ranks, yet be missing from lists, which join devices.
        if (!deviceExists(db, did)) return Reply::failure("This device is not registered");
        storeScore(db, game, did, score, service.now());
        return Reply::success();
    });
}

} // namespace server
