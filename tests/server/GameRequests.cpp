/*
 * Turns each call into one JSON body, posts it to the path that belongs to its command, and hands
 * back the HTTP status with the untouched reply text. Every request goes through send(), so path
 * lookup and headers are handled in one place. An Answer is parsed only when a member is asked
 * for, and again at each question. The request methods keep no state between calls: ids such as
 * did and pid come out of one reply and are passed by the caller into the next request, as
 * playerWithCredits does.
 */
#include "tests/server/GameRequests.h"

#include "app/ReplyBody.h"
#include "host/Endpoints.h"
#include "host/JSONX.h"
#include "host/base64.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace {
// Used by the score, rank and backup requests. Methods that take a `game` argument send that
// instead, and getReferralBonus names its own game.
const char* kGame = "qorlix";
std::string b64(const std::string& text)
{
    return base64::base64_encode(text);
}
} // namespace

std::string Answer::text(const char* name) const
{
    return ReplyBody(body).text(name);
}

int Answer::integer(const char* name, int fallback) const
{
    return ReplyBody(body).integer(name, fallback);
}

// Text that is not JSON, a missing member and a member that is not an array all give an empty
// vector, just like an empty list. A test that expects no items should therefore check ok() as
// well.
std::vector<std::string> Answer::items(const char* list) const
{
    std::vector<std::string> out;
    rapidjson::Document doc;
    doc.Parse(body.c_str());
    // The order of the tests matters: a failed parse leaves a null document, HasMember needs an
    // object, and indexing needs a member that exists.
    if (!doc.IsObject() || !doc.HasMember(list) || !doc[list].IsArray()) return out;
    for (const auto& item : doc[list].GetArray()) {
        // Buffer and writer are new for each item, because a writer produces one complete JSON
        // value and the buffer would otherwise still hold the previous item.
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        item.Accept(writer);
        out.emplace_back(buffer.GetString(), buffer.GetSize());
    }
    return out;
}

std::string itemText(const std::string& item, const char* name)
{
    return ReplyBody(item).text(name);
}

// Returns plain JSON. backupdata() does the Base64 step, so encoding it here as well would encode
// it twice.
std::string backupPayload(float score, float games, const char* sound)
{
    JSONX json;
    json.addfloat("score", score);
    json.addfloat("gamecount", games);
    json.add("sound", sound);
    return json.getJSON();
}

// The HTTP status and the outcome are separate: `http` holds the transport status, while ok()
// looks only at the "status" member of the body.
Answer GameRequests::send(const std::string& command, const std::string& body,
                          const std::vector<std::string>& headers) const
{
    const testsupport::HttpReply reply = server_.post(endpointPath(command), body, headers);
    return {reply.status, reply.body};
}

// Both values are encoded here, so callers pass plain text. The pid that most player requests need
// is read from this reply.
Answer GameRequests::login(const std::string& user, const std::string& password) const
{
    JSONX json;
    json.add("uid", b64(user));
    json.add("pass", b64(password));
    return send("login", json.getJSON());
}

Answer GameRequests::recoverPwd(const std::string& email) const
{
    JSONX json;
    json.add("email", b64(email));
    return send("pwdreset", json.getJSON());
}

// The display name travels as plain text, while email, user and password are encoded. The user
// name goes out as "uid", the same member that login() sends.
Answer GameRequests::createAccount(const std::string& name, const std::string& user,
                                   const std::string& email, const std::string& password) const
{
    JSONX json;
    json.add("name", name);
    json.add("email", b64(email));
    json.add("uid", b64(user));
    json.add("pass", b64(password));
    json.addInt("type", 1);
    return send("account", json.getJSON());
}

Answer GameRequests::getProfile(const std::string& pid) const
{
    JSONX json;
    json.add("pid", pid);
    return send("profile", json.getJSON());
}

// The account is identified by pid alone, and each field is sent on every call, even when it is
// empty.
Answer GameRequests::updateProfile(const std::string& pid, const std::string& name,
                                   const std::string& email, const std::string& password,
                                   const std::string& city, const std::string& country) const
{
    JSONX json;
    json.add("name", name);
    json.add("email", b64(email));
    json.add("pid", pid);
    json.add("pass", b64(password));
    json.add("city", city);
    json.add("cont", country);
    return send("updateprofile", json.getJSON());
}

// `index` counts messages to skip from the newest, not pages: index 10 with count 10 asks for the
// eleventh message onwards. Here "pid" is the number 0, whereas createMessage() sends it as a
// string.
Answer GameRequests::getMessages(const std::string& game, int type, int index, int count) const
{
    JSONX json;
    json.add("game", game);
    json.addInt("type", type);
    json.addInt("thid", 0);
    json.addInt("pid", 0);
    json.addInt("index", index);
    json.addInt("count", count);
    return send("messages", json.getJSON());
}

Answer GameRequests::createMessage(const std::string& game, const std::string& pid, int type,
                                   const std::string& message) const
{
    JSONX json;
    json.add("game", game);
    json.addInt("type", type);
    json.addInt("thid", 0);
    json.add("pid", pid);
    json.add("message", message);
    return send("messagepost", json.getJSON());
}

Answer GameRequests::getDevKey(const std::string& game) const
{
    JSONX json;
    json.add("game", game);
    return send("devkey", json.getJSON());
}

Answer GameRequests::getTopScorer(const std::string& report, const std::string& did, int cat,
                                  int count) const
{
    JSONX json;
    json.add("game", kGame);
    json.add("report", report);
    json.add("did", did);
    json.addInt("count", count);
    json.addInt("asc", 0);
    json.addInt("cat", cat);
    return send("topscores", json.getJSON());
}

Answer GameRequests::getRichestList(const std::string& pid) const
{
    JSONX json;
    json.add("pid", pid);
    return send("richest", json.getJSON());
}

// The device is named by "devID" in this request, while the other score and backup requests call
// it "did".
Answer GameRequests::getMyRank(const std::string& devID, const std::string& report) const
{
    JSONX json;
    json.add("game", kGame);
    json.add("devID", devID);
    json.addInt("asc", 0);
    json.addInt("ahead", 2);
    json.add("report", report);
    return send("myrank", json.getJSON());
}

Answer GameRequests::postScore(const std::string& did, float score) const
{
    JSONX json;
    json.add("game", kGame);
    json.add("did", did);
    json.addfloat("scr", score);
    json.addInt("ahead", 2);
    return send("postscore", json.getJSON());
}

// The score is sent twice by design of the format: openly as "scr" and again inside the encoded
// payload. The two are independent arguments, so a test can make them differ.
Answer GameRequests::backupdata(const std::string& did, const std::string& name,
                                const std::string& city, const std::string& country, float score,
                                const std::string& payload) const
{
    JSONX json;
    json.add("game", kGame);
    json.add("did", did);
    json.add("name", name);
    json.add("city", city);
    json.add("cont", country);
    json.add("data", b64(payload));
    json.addfloat("scr", score);
    return send("backup", json.getJSON());
}

Answer GameRequests::activateBackup(const std::string& did, const std::string& pid) const
{
    JSONX json;
    json.add("game", kGame);
    json.add("did", did);
    json.add("pid", pid);
    return send("activate", json.getJSON());
}

Answer GameRequests::restoreScore(const std::string& pid) const
{
    JSONX json;
    json.add("game", kGame);
    json.add("pid", pid);
    return send("restore", json.getJSON());
}

Answer GameRequests::getCoins(const std::string& pid) const
{
    JSONX json;
    json.add("pid", pid);
    return send("coins", json.getJSON());
}

// The amount is a string and goes into the body unchanged, so a test can also send text that is
// not a number. The request id travels as a header, and an empty one means that no such header is
// sent.
Answer GameRequests::updateCredits(const std::string& pid, const std::string& amount, int op,
                                   const std::string& requestId) const
{
    JSONX json;
    json.add("pid", pid);
    json.add("crd", amount);
    json.addInt("op", op);
    std::vector<std::string> headers;
    if (!requestId.empty()) headers.push_back("X-Request-Id: " + requestId);
    return send("coinsupdate", json.getJSON(), headers);
}

Answer GameRequests::getReferralKey(const std::string& game) const
{
    JSONX json;
    json.add("game", game);
    return send("referralKey", json.getJSON());
}

// Despite the parameter's name, the server expects the secret uid from getReferralKey() here and
// refuses the public key.
Answer GameRequests::getReferralBonus(const std::string& key) const
{
    JSONX json;
    json.add("game", "orblix");
    json.add("key", key);
    return send("referralbonus", json.getJSON());
}

// The order is fixed by what each step needs: the account must exist before login gives a pid, and
// the backup must be stored under the did before it can be activated for that pid. For "ann" and
// 2000, the password is "pwann" and both the open score and the payload say 2000, with a game
// count of 1. Replies are not checked here, so callers rely on their own later assertions. A float
// holds whole numbers exactly only up to 16,777,216.
GameRequests::Player GameRequests::playerWithCredits(const std::string& user, float credits) const
{
    Player player;
    player.did = getDevKey().text("devid");
    createAccount(user, user, user + "@example.org", "pw" + user);
    player.pid = login(user, "pw" + user).text("pid");
    backupdata(player.did, user, "", "", credits, backupPayload(credits, 1));
    activateBackup(player.did, player.pid);
    return player;
}
