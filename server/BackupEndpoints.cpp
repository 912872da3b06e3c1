// Backups of a player's progress.
//
// Sections:
//   backup    stores a device's leaderboard entry, its score and (when sent) its backup
//   activate  makes the device's last backup the backup of a player
//   restore   hands the player's backup back
//
// A backup is the game's small JSON object {"score", "gamecount", "sound"}
// in Base64. The server reads it when it arrives and writes it anew on
// restore, with the player's credits as the score: a restore can never
// hand back credits that were since exchanged for coins.
#include "host/base64.h"
#include "server/EarnableCredits.h"
#include "server/Endpoints.h"
#include "server/Fields.h"
#include "server/Ledger.h"
#include "server/Scores.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cmath>

namespace server {

namespace {

struct Payload {
    double score = 0;
    double games = 0;
    std::string sound = "1";
};

double payloadNumber(const rapidjson::Document& doc, const char* name)
{
    const auto it = doc.FindMember(name);
    if (it == doc.MemberEnd()) return 0;
    if (!it->value.IsNumber() || !std::isfinite(it->value.GetDouble()) ||
        it->value.GetDouble() < 0 || it->value.GetDouble() > kMaxScore)
        throw BadInput(std::string("the backup's \"") + name + "\" is not a number in range");
    return it->value.GetDouble();
}

Payload parsePayload(const std::string& text)
{
    rapidjson::Document doc;
    doc.Parse<rapidjson::kParseIterativeFlag>(text.c_str(), text.size());
    if (doc.HasParseError() || !doc.IsObject())
        throw BadInput("\"data\" is not a backup (Base64 of a JSON object)");
    Payload payload;
    payload.score = payloadNumber(doc, "score");
    payload.games = payloadNumber(doc, "gamecount");
    if (const auto it = doc.FindMember("sound"); it != doc.MemberEnd()) {
        if (!it->value.IsString()) throw BadInput("the backup's \"sound\" is not a text");
        payload.sound = it->value.GetString() == std::string("0") ? "0" : "1";
    }
    return payload;
}

std::string payloadText(std::int64_t score, std::int64_t games, const std::string& sound)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("score");
    writer.Int64(score);
    writer.Key("gamecount");
    writer.Int64(games);
    writer.Key("sound");
    writer.String(sound.c_str());
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

} // namespace

Reply handleBackup(Call& call)
{
    const std::string game = gameMember(call.body);
    const std::string did = call.body.text("did", rules::kDeviceId);
    const std::string name = call.body.text("name", rules::kDisplayName);
    const std::string city = call.body.text("city", rules::kPlace);
    const std::string country = call.body.text("cont", rules::kPlace);
    const std::string data = call.body.base64Text("data", TextRule{1024, true});
    const double score = call.body.number("scr", 0, kMaxScore);
    const std::optional<Payload> payload =
        data.empty() ? std::nullopt : std::optional<Payload>(parsePayload(data));
    Service& service = call.service;
    return service.transact(true, call.info, [&](SqlSession& db) {
        if (!deviceExists(db, did)) return Reply::failure("This device is not registered");
        db.run("UPDATE devices SET name = ?, city = ?, country = ? WHERE did = ?",
               {name, city, country, did});
        if (payload) {
            db.run("UPDATE devices SET backup_score = ?, backup_games = ?, backup_sound = ? "
                   "WHERE did = ?",
                   {payload->score, payload->games, payload->sound, did});
            // A new backup: it may be activated once.
            db.run("INSERT INTO backup_claims (did, serial, activated) VALUES (?, 1, 0) "
                   "ON CONFLICT (did) DO UPDATE SET serial = backup_claims.serial + 1",
                   {did});
        }
        storeScore(db, game, did, score, service.now());
        return Reply::success();
    });
}

Reply handleActivate(Call& call)
{
    gameMember(call.body);
    const std::string did = call.body.text("did", rules::kDeviceId);
    const std::string pid = call.body.text("pid", rules::kId);
    Service& service = call.service;
    return service.transact(true, call.info, [&](SqlSession& db) {
        // A backup stored before backups were numbered counts as the first.
        db.run("INSERT INTO backup_claims (did, serial, activated) SELECT did, 1, 0 FROM devices "
               "WHERE did = ? AND backup_sound IS NOT NULL ON CONFLICT (did) DO NOTHING",
               {did});
        // One statement, so the backup and its number are read together.
        const SqlRows device =
            db.run("SELECT d.backup_score, d.backup_games, d.backup_sound, c.serial, c.activated "
                   "FROM devices d LEFT JOIN backup_claims c ON c.did = d.did WHERE d.did = ?",
                   {did});
        if (device.empty()) return Reply::failure("This device is not registered");
        if (device[0].isNull(2)) return Reply::failure("This device has no backup yet");
        const SqlRows account = db.run("SELECT coins, credits FROM accounts WHERE pid = ?", {pid});
        if (account.empty()) return Reply::failure("There is no such player");
        const std::int64_t serial = device[0].integer(3);
        const std::int64_t activated = device[0].integer(4);
        db.run("UPDATE devices SET pid = ? WHERE did = ?", {pid, did});
        // A backup activated before changes nothing the second time.
        if (activated == serial) return Reply::success();
        if (db.run("UPDATE backup_claims SET activated = ? WHERE did = ? AND serial = ? AND "
                   "activated = ? RETURNING did",
                   {serial, did, serial, activated})
                .empty())
            throw SqlError(SqlError::Kind::Retry, "the backup changed during the activation");

        const std::int64_t coins = account[0].integer(0);
        const std::int64_t before = account[0].integer(1);
        auto credits = static_cast<std::int64_t>(std::llround(device[0].real(0)));
        // Credits above the account's present ones are new earnings: over
        // the account's life they add up to at most what the game can earn.
        if (credits > before) {
            db.run("INSERT INTO account_claims (pid, claimed) VALUES (?, 0) "
                   "ON CONFLICT (pid) DO NOTHING",
                   {pid});
            const std::int64_t claimed =
                db.run("SELECT claimed FROM account_claims WHERE pid = ?", {pid}).at(0).integer(0);
            const std::int64_t room = std::max<std::int64_t>(0, maxEarnableCredits() - claimed);
            credits = before + std::min(credits - before, room);
            if (db.run("UPDATE account_claims SET claimed = claimed + ? WHERE pid = ? AND "
                       "claimed = ? RETURNING pid",
                       {credits - before, pid, claimed})
                    .empty())
                throw SqlError(SqlError::Kind::Retry, "claims changed during the activation");
        }
        // Only over the balances read above: an exchange that came in
        // between would otherwise go missing from the ledger's sum, so
        // then the whole transaction runs again.
        const SqlRows changed =
            db.run("UPDATE accounts SET credits = ?, backup_games = ?, backup_sound = ? "
                   "WHERE pid = ? AND coins = ? AND credits = ? RETURNING pid",
                   {credits, device[0].real(1), device[0].text(2), pid, coins, before});
        if (changed.empty())
            throw SqlError(SqlError::Kind::Retry, "balances changed during the activation");
        if (credits != before)
            appendLedger(db, {pid, "backup", 0, credits - before, coins, credits},
                         call.info.requestId, service.now());
        return Reply::success();
    });
}

Reply handleRestore(Call& call)
{
    gameMember(call.body);
    const std::string pid = call.body.text("pid", rules::kId);
    return call.service.transact(false, {}, [&](SqlSession& db) {
        const SqlRows rows =
            db.run("SELECT credits, backup_games, backup_sound FROM accounts WHERE pid = ?", {pid});
        if (rows.empty()) return Reply::failure("There is no such player");
        if (rows[0].isNull(2)) return Reply::failure("There is no backup for this player");
        const std::string text =
            payloadText(rows[0].integer(0), std::llround(rows[0].real(1)), rows[0].text(2));
        return Reply::success().set("backup", base64::base64_encode(text));
    });
}

} // namespace server
