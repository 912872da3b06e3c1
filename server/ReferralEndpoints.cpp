// Referral keys and bonuses.
//
// Sections:
//   referralKey    a new installation's key (public, for the invitation) and
//                  its secret referral id (for asking after its bonus)
//   referralbonus  coins earned by referrals not yet reported, reported once
//
// An installation that arrives through an invitation may send the
// inviter's key as "ref"; the inviter then earns a bonus.
#include "server/Endpoints.h"
#include "server/Fields.h"

namespace server {

namespace {
constexpr std::int64_t kPerReferral = 5;
constexpr std::int64_t kSchemeOn = 1;
constexpr int kKeyLength = 8;
} // namespace

Reply handleReferralKey(Call& call)
{
    const std::string game = gameMember(call.body);
    const std::string ref = call.body.has("ref") ? call.body.text("ref", TextRule{16, true}) : "";
    Service& service = call.service;
    return service.transact(true, call.info, [&](SqlSession& db) {
        const std::string uid = newId();
        const std::string key = newCode(kKeyLength);
        db.run("INSERT INTO referral_keys (uid, key, game, created) VALUES (?, ?, ?, ?)",
               {uid, key, game, service.now()});
        if (!ref.empty()) {
            const SqlRows inviter = db.run("SELECT uid FROM referral_keys WHERE key = ?", {ref});
            if (!inviter.empty())
                db.run("INSERT INTO referrals (referred_uid, referrer_uid, at) VALUES (?, ?, ?)",
                       {uid, inviter[0].text(0), service.now()});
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
