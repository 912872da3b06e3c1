// Referral keys and bonuses.
//
// Sections:
//   referralKey    a new installation's key (public, for the invitation) and
//                  its secret referral id (for asking after its bonus)
//   referralbonus  coins earned by referrals not yet reported, reported once
//
// An installation that arrives through an invitation may send the
// inviter's key as "ref", with its registered device as "did"; the inviter
// then earns a bonus, once for each device and each player, never for the
// inviter's own devices (the device that asked for the key, or any device
// of the same player), and for at most ten referrals a day.
#include "server/Endpoints.h"
#include "server/Fields.h"

namespace server {

namespace {
constexpr std::int64_t kPerReferral = 5;
constexpr std::int64_t kSchemeOn = 1;
constexpr int kKeyLength = 8;
constexpr std::int64_t kReferralsPerDay = 10;
constexpr std::int64_t kDay = 24 * 60 * 60;

// Whether the installation on `did` counts as a referral of `inviter`.
bool countsAsReferral(SqlSession& db, const std::string& inviter, const std::string& did,
                      std::int64_t now)
{
    const SqlRows device = db.run("SELECT pid FROM devices WHERE did = ?", {did});
    if (device.empty()) return false;
    const SqlValue pid = device[0].isNull(0) ? SqlValue(nullptr) : SqlValue(device[0].text(0));
    if (!db.run("SELECT 1 FROM referral_claims WHERE did = ?", {did}).empty()) return false;
    if (!device[0].isNull(0) &&
        !db.run("SELECT 1 FROM referral_claims WHERE pid = ?", {pid}).empty())
        return false;
    // The inviter's own device, or a device of the same player.
    const SqlRows own = db.run("SELECT d.did, d.pid FROM referral_devices r JOIN devices d ON "
                               "d.did = r.did WHERE r.uid = ?",
                               {inviter});
    if (!own.empty()) {
        if (own[0].text(0) == did) return false;
        if (!own[0].isNull(1) && !device[0].isNull(0) && own[0].text(1) == device[0].text(0))
            return false;
    }
    const std::int64_t today =
        db.run("SELECT COUNT(*) FROM referral_claims WHERE referrer_uid = ? AND at > ?",
               {inviter, now - kDay})
            .at(0)
            .integer(0);
    return today < kReferralsPerDay;
}
} // namespace

Reply handleReferralKey(Call& call)
{
    const std::string game = gameMember(call.body);
    const std::string ref = call.body.has("ref") ? call.body.text("ref", TextRule{16, true}) : "";
    const std::string did = call.body.has("did") ? call.body.text("did", rules::kDeviceId) : "";
    Service& service = call.service;
    return service.transact(true, call.info, [&](SqlSession& db) {
        const std::string uid = newId();
        const std::string key = newCode(kKeyLength);
        db.run("INSERT INTO referral_keys (uid, key, game, created) VALUES (?, ?, ?, ?)",
               {uid, key, game, service.now()});
        if (!did.empty() && !db.run("SELECT 1 FROM devices WHERE did = ?", {did}).empty())
            db.run("INSERT INTO referral_devices (uid, did) VALUES (?, ?)", {uid, did});
        if (!ref.empty() && !did.empty()) {
            const SqlRows inviter = db.run("SELECT uid FROM referral_keys WHERE key = ?", {ref});
            // Referrals of one inviter are counted one at a time (the
            // update holds its row), so two at once cannot both pass the
            // daily cap.
            if (!inviter.empty())
                db.run("UPDATE referral_keys SET created = created WHERE uid = ?",
                       {inviter[0].text(0)});
            if (!inviter.empty() && countsAsReferral(db, inviter[0].text(0), did, service.now())) {
                const SqlRows device = db.run("SELECT pid FROM devices WHERE did = ?", {did});
                db.run("INSERT INTO referral_claims (did, pid, referrer_uid, at) "
                       "VALUES (?, ?, ?, ?)",
                       {did, device[0].isNull(0) ? SqlValue(nullptr) : SqlValue(device[0].text(0)),
                        inviter[0].text(0), service.now()});
                db.run("INSERT INTO referrals (referred_uid, referrer_uid, at) VALUES (?, ?, ?)",
                       {uid, inviter[0].text(0), service.now()});
            }
        }
        return Reply::success()
            .set("key", key)
            .set("uid", uid)
            .set("type", kSchemeOn)
            .set("perreferral", kPerReferral);
    });
}

Reply handleReferralBonus(Call& call)
{
    gameMember(call.body);
    const std::string uid = call.body.text("key", rules::kId);
    return call.service.transact(true, call.info, [&](SqlSession& db) {
        if (db.run("SELECT 1 FROM referral_keys WHERE uid = ?", {uid}).empty())
            return Reply::failure("Unknown referral id");
        const std::int64_t count =
            db.run("SELECT COUNT(*) FROM referrals WHERE referrer_uid = ?", {uid}).at(0).integer(0);
        // Claimed by the update itself: two requests at once cannot both
        // report the same referral.
        const auto waiting = static_cast<std::int64_t>(
            db.run("UPDATE referrals SET claimed = 1 WHERE referrer_uid = ? AND claimed = 0 "
                   "RETURNING referred_uid",
                   {uid})
                .size());
        return Reply::success()
            .set("bonus", waiting * kPerReferral)
            .set("count", count)
            .set("perreferral", kPerReferral)
            .set("type", kSchemeOn);
    });
}

} // namespace server
