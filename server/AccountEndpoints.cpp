// Accounts: login, password recovery, sign-up, profile and its update.
//
// Sections:
//   login          checks a user name and password, throttled per account and address
//   pwdreset       mails a one-time temporary password
//   account        creates an account
//   profile        reads a profile; the password is never sent back
//   updateprofile  changes a profile; an empty password keeps the old one
#include "host/base64.h"
#include "server/Endpoints.h"
#include "server/Fields.h"
#include "server/LoginThrottle.h"
#include "server/Outbox.h"
#include "server/Passwords.h"

#include <algorithm>

namespace server {

namespace {

// 86400 seconds. The mail text in handlePasswordReset says "24 hours" in words, so the two must
// change together.
constexpr std::int64_t kTemporaryPasswordSeconds = 24 * 60 * 60;
// The game's password box holds 10 characters.
constexpr int kTemporaryPasswordLength = 10;

std::string lowerAscii(std::string text)
{
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold for bytes above 0x7F.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// E-mail addresses are compared without regard to ASCII case and stored
// so; no address is stored as NULL, which the unique key allows many of.
SqlValue emailValue(const std::string& email)
{
    if (email.empty()) return nullptr;
    return lowerAscii(email);
}

// Reads the address as the client typed it; lower case is applied later by emailValue. Callers
// still test for an empty result: the reset rejects it, while sign-up and profile update store
// NULL.
std::string emailMember(const RequestBody& body)
{
    const std::string email = body.base64Text("email", rules::kEmail);
    if (!plausibleEmail(email)) throw BadInput("\"email\" is not an e-mail address");
    return email;
}

Reply refused(std::int64_t seconds)
{
    // Rounds up, so a wait is never announced as 0 minutes: 1 to 60 seconds give 1, 61 seconds
    // give (61 + 59) / 60 = 2.
    const std::int64_t minutes = (seconds + 59) / 60;
    return Reply::failure("Too many failed logins: try again in " + std::to_string(minutes) +
                              (minutes == 1 ? " minute" : " minutes"),
                          429);
}

// Sign-ups and password resets an address may ask for within an hour, and
// resets mailed to one address within an hour.
constexpr std::int64_t kHour = 60 * 60;
constexpr int kResetsPerAddress = 10;
constexpr int kResetsPerEmail = 3;

Reply tooMany(const char* what, std::int64_t seconds)
{
    const std::int64_t minutes = (seconds + 59) / 60;
    return Reply::failure(std::string("Too many ") + what + " from your address: try again in " +
                              std::to_string(minutes) + (minutes == 1 ? " minute" : " minutes"),
                          429);
}

// Counts one more `kind` request from the caller's address; a refusal when
// it has made `allowed` within the hour.
Reply throttled(Call& call, const char* kind, const char* what, int allowed)
{
    Service& service = call.service;
    const std::string who = std::string(kind) + ":" + call.info.clientAddress;
    return service.transact(true, {}, [&](SqlSession& db) {
        if (const std::int64_t wait = eventsRefusedFor(db, who, allowed, kHour, service.now());
            wait > 0)
            return tooMany(what, wait);
        recordEvent(db, who, kHour, service.now());
        return Reply::success();
    });
}

// Carries what the first login transaction read to the hash check and the second transaction,
// which both run after the first has ended. With `found` false the other members keep their
// defaults.
struct StoredLogin {
    bool found = false;
    std::string pid, hash, tempHash;
    std::int64_t tempExpires = 0;
};

} // namespace

Reply handleLogin(Call& call)
{
    const std::string uid = call.body.base64Text("uid", rules::kUserName);
    const std::string pass = call.body.base64Text("pass", rules::kPassword);
    const std::string& address = call.info.clientAddress;
    Service& service = call.service;
    const auto refusedFor = [&](SqlSession& db) {
        return std::max(accountRefusedFor(db, uid, address, service.now()),
                        addressRefusedFor(db, address, service.now()));
    };

    // 1. Refused or not, and what is stored, without holding a write lock.
    StoredLogin stored;
    Reply early = service.transact(false, {}, [&](SqlSession& db) {
        if (const std::int64_t wait = refusedFor(db); wait > 0) return refused(wait);
        const SqlRows rows = db.run(
            "SELECT pid, pass_hash, temp_hash, temp_expires FROM accounts WHERE uid = ?", {uid});
        if (!rows.empty()) {
            stored = {true, rows[0].text(0), rows[0].text(1), rows[0].text(2), rows[0].integer(3)};
        }
        return Reply::success();
    });
    if (!early.succeeded()) return early;

    // 2. The slow hash, outside any transaction.
    bool matches = false, temporaryMatches = false;
    if (stored.found) {
        matches = verifyPassword(stored.hash, pass);
        if (!matches && !stored.tempHash.empty() && stored.tempExpires > service.now())
            temporaryMatches = verifyPassword(stored.tempHash, pass);
    } else {
        verifyNothing(pass);
    }

    // 3. Count the outcome; failures that came in meanwhile still refuse.
    return service.transact(true, {}, [&](SqlSession& db) {
        if (const std::int64_t wait = refusedFor(db); wait > 0) return refused(wait);
        if (!matches && !temporaryMatches) {
            recordLoginFailure(db, uid, address, service.now());
            return Reply::success().set("pid", "").set("valid", "no");
        }
        if (temporaryMatches) {
            // The temporary password becomes the password; it works once
            // as a temporary one and the old password no longer does.
            db.run("UPDATE accounts SET pass_hash = temp_hash, temp_hash = NULL, "
                   "temp_expires = NULL WHERE pid = ? AND temp_hash = ?",
                   {stored.pid, stored.tempHash});
        }
        recordLoginSuccess(db, uid, address, service.now());
        return Reply::success().set("pid", stored.pid).set("valid", "yes");
    });
}

Reply handlePasswordReset(Call& call)
{
    const std::string email = emailMember(call.body);
    if (email.empty()) throw BadInput("\"email\" is empty");
    Service& service = call.service;
    if (Reply refused = throttled(call, "reset", "password requests", kResetsPerAddress);
        !refused.succeeded())
        return refused;
    // The reply is the same whether an account has the address or not, and
    // whether its mail went out or was held back by the per-address limit:
    // it tells nobody which addresses have accounts.
    const std::string mailKey = "reset-mail:" + lowerAscii(email);
    bool mailAllowed = false;
    std::string pid;
    Reply reply = service.transact(false, {}, [&](SqlSession& db) {
        const SqlRows rows =
            db.run("SELECT pid FROM accounts WHERE email = ?", {emailValue(email)});
        if (!rows.empty()) pid = rows[0].text(0);
        return Reply::success();
    });
    // Hashed whether or not there is an account, so that the time taken
    // tells nothing either.
    const std::string temporary = newCode(kTemporaryPasswordLength);
    const std::string hash = hashPassword(temporary);
    if (pid.empty()) return Reply::success();
    std::string uid, storedEmail;
    reply = service.transact(true, call.info, [&](SqlSession& db) {
        mailAllowed = eventsRefusedFor(db, mailKey, kResetsPerEmail, kHour, service.now()) == 0;
        if (!mailAllowed) return Reply::success();
        const SqlRows rows = db.run("SELECT pid, uid, email FROM accounts WHERE pid = ?", {pid});
        if (rows.empty()) return Reply::success();
        recordEvent(db, mailKey, kHour, service.now());
        uid = rows[0].text(1);
        storedEmail = rows[0].text(2);
        db.run("UPDATE accounts SET temp_hash = ?, temp_expires = ? WHERE pid = ?",
               {hash, service.now() + kTemporaryPasswordSeconds, pid});
        return Reply::success();
    });
    if (!reply.succeeded() || uid.empty()) return reply;
    const std::string text = "Hello,\r\n\r\nsomeone asked for a new password for the account \"" +
                             uid + "\".\r\n\r\nTemporary password: " + temporary +
                             "\r\n\r\nIt works once, for 24 hours, and then stays your password: "
                             "log in with it and choose a new one in your profile.\r\n"
                             "Your old password keeps working until you use this one.\r\n";
    if (!writeMail(service.settings().outboxDir, storedEmail, "Your temporary password", text))
        return Reply::failure("The password mail could not be sent; please try again later", 500);
    return reply;
}

Reply handleAccount(Call& call)
{
    const std::string name = call.body.text("name", rules::kDisplayName);
    const std::string email = emailMember(call.body);
    const std::string uid = call.body.base64Text("uid", rules::kUserName);
    const std::string pass = call.body.base64Text("pass", rules::kPassword);
    call.body.integer("type", 0, 1000000);
    if (Reply refused =
            throttled(call, "signup", "new accounts", call.service.settings().signUpsPerAddress);
        !refused.succeeded())
        return refused;
    const std::string hash = hashPassword(pass);
    Service& service = call.service;
    return service.transact(true, call.info, [&](SqlSession& db) {
        if (!db.run("SELECT 1 FROM accounts WHERE uid = ?", {uid}).empty())
            return Reply::failure("The user name " + uid + " is taken; please choose another");
        if (!email.empty() &&
            !db.run("SELECT 1 FROM accounts WHERE email = ?", {emailValue(email)}).empty())
            return Reply::failure("That e-mail address already has an account");
        const std::string pid = newId();
        db.run("INSERT INTO accounts (pid, uid, email, name, city, country, pass_hash, created) "
               "VALUES (?, ?, ?, ?, '', '', ?, ?)",
               {pid, uid, emailValue(email), name, hash, service.now()});
        return Reply::success().set("pid", pid);
    });
}

// The empty "pass" fits handleUpdateProfile: a client that sends the profile back unchanged keeps
// its password.
Reply handleProfile(Call& call)
{
    const std::string pid = call.body.text("pid", rules::kId);
    return call.service.transact(false, {}, [&](SqlSession& db) {
        const SqlRows rows =
            db.run("SELECT name, city, country, email FROM accounts WHERE pid = ?", {pid});
        if (rows.empty()) return Reply::failure("There is no such player");
        const std::string email = rows[0].text(3);
        // The address goes out in base64, the form in which requests carry it; "cont" holds the
        // country column.
        return Reply::success()
            .set("name", rows[0].text(0))
            .set("city", rows[0].text(1))
            .set("cont", rows[0].text(2))
            .set("email", base64::base64_encode(email))
            .set("pass", "");
    });
}

// Name, address, city and country are all overwritten with what was sent, so an empty address
// clears the stored one. Only the password is left alone when empty.
Reply handleUpdateProfile(Call& call)
{
    const std::string name = call.body.text("name", rules::kDisplayName);
    const std::string email = emailMember(call.body);
    const std::string pid = call.body.text("pid", rules::kId);
    const std::string pass = call.body.base64Text("pass", rules::kNewPassword);
    const std::string city = call.body.text("city", rules::kPlace);
    const std::string country = call.body.text("cont", rules::kPlace);
    // An empty hash marks "no new password" for the second update below.
    const std::string hash = pass.empty() ? std::string() : hashPassword(pass);
    return call.service.transact(true, call.info, [&](SqlSession& db) {
        // Without this test an unknown pid would update no row and still be answered with success.
        if (db.run("SELECT 1 FROM accounts WHERE pid = ?", {pid}).empty())
            return Reply::failure("There is no such player");
        // The player's own row is left out; otherwise saving a profile with its address unchanged
        // would be refused.
        if (!email.empty() &&
            !db.run("SELECT 1 FROM accounts WHERE email = ? AND pid <> ?", {emailValue(email), pid})
                 .empty())
            return Reply::failure("That e-mail address belongs to another account");
        db.run("UPDATE accounts SET name = ?, email = ?, city = ?, country = ? WHERE pid = ?",
               {name, emailValue(email), city, country, pid});
        // A new password also drops any pending temporary one, so a reset mail sent earlier stops
        // working.
        if (!hash.empty())
            db.run("UPDATE accounts SET pass_hash = ?, temp_hash = NULL, temp_expires = NULL "
                   "WHERE pid = ?",
                   {hash, pid});
        return Reply::success();
    });
}

} // namespace server
