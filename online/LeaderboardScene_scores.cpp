// The score side: the score requests, the background work of the hidden
// instance (device registration, rank fetch, score upload), the backup
// payload, restoring it, and the replies to those requests.
//   send / outstanding   every request goes out here and is counted until answered
//   background work      getUniqueKey, getMyLeaderboardRank
//   payload              getBackupData, restoreData
//   requests             devkey, myrank, postscore, backup, activate, restore
//   replies              devkey, myrank, backup/activate/postscore, restore
#include "online/LeaderboardScene.h"

#include "app/Notifications.h"
#include "app/ReplyBody.h"
#include "app/gameData.h"
#include "engine/World.h"
#include "host/JSONX.h"
#include "host/JsonText.h"
#include "host/base64.h"
#include "host/javaInvoke.h"
#include "online/OnlineText.h"
#include "online/OnlineWidgets.h"

#include <rapidjson/document.h>

#include <cmath>
#include <cstdio>
#include <limits>

namespace {

constexpr eng::Color3B kGreen = eng::Color3B::green();
constexpr double kLargestTotal = std::numeric_limits<int32_t>::max(); // 2^31 - 1

using eng::notifications;

// A total as the server reads it: an exact whole number within 0 to 2^31-1.
int wholeTotal(double value)
{
    // The finiteness test comes first, so even positive infinity becomes 0 and does not reach the
    // upper clamp.
    if (!std::isfinite(value) || value <= 0) return 0;
    if (value >= kLargestTotal) return static_cast<int>(kLargestTotal);
    // Rounding is to the nearest whole number, halves away from zero: 12.5 gives 13. The clamp
    // above has already taken the largest values, so the result fits an int; 2147483646.7 still
    // rounds to 2147483647.
    return static_cast<int>(std::llround(value));
}

// A number member of a restored payload, when it is one that can be kept.
bool restoredNumber(const rapidjson::Value& doc, const char* name, double& out)
{
    // FindMember needs a JSON object, so the caller must have checked IsObject first. On false,
    // out is left as it was.
    auto it = doc.FindMember(name);
    if (it == doc.MemberEnd() || !it->value.IsNumber()) return false;
    const double value = it->value.GetDouble();
    // Out-of-range values are refused here, where wholeTotal would clamp them. 0 and 2147483647
    // are both accepted; -1 is not.
    if (!std::isfinite(value) || value < 0 || value > kLargestTotal) return false;
    out = value;
    return true;
}

} // namespace

// --- send / outstanding ---

void LeaderboardScene::send(const std::string& command, const std::string& path,
                            const std::string& body)
{
    // Counted before the request goes out, so a reply can already find its count however soon it
    // arrives. The counts are per command: two backups in flight make 2.
    ++outstanding_[command];
    javaInvoke::executeHTTPRequest(command, path, body);
}

// Uses up one counted request for this command and tells whether there was one. A count stops at
// 0, so a surplus reply cannot push it negative, and the entry stays in the map afterwards.
bool LeaderboardScene::takeOutstanding(const std::string& command)
{
    auto it = outstanding_.find(command);
    if (it == outstanding_.end() || it->second == 0) return false;
    --it->second;
    return true;
}

// Ends the hidden instance's observing once its main exchange is over and no counted request is
// waiting. For a rank fetch, the myrank reply starts a backup, so the first call here finds that
// count at 1 and returns; the backup's reply lowers it to 0 and calls again, which stops the
// observing.
void LeaderboardScene::stopWhenSettled()
{
    if (!backgroundMode || !exchangeDone_) return;
    // Answered commands remain in the map with a count of 0, so the counts have to be looked at;
    // an empty map is not the sign of being settled.
    for (const auto& [command, count] : outstanding_)
        if (count > 0) return;
    stopObservingReplies();
}

// --- background work ---

void LeaderboardScene::getUniqueKey()
{
    // A device that already has an id leaves here, before the instance is switched to background
    // mode.
    if (!gameData::getData()->devid.empty()) return;
    backgroundMode = true;
    // Cleared before the request, so a value left from an earlier exchange cannot end the
    // observing before this reply comes. Observing also starts before sending, so the reply has a
    // receiver.
    exchangeDone_ = false;
    observeReplies();
    getDevKey(gameData::gameName);
}

// Starts a chain: myRankReply posts the rank for the menu and then uploads the score, and the
// observing goes on until that upload is answered too.
void LeaderboardScene::getMyLeaderboardRank()
{
    backgroundMode = true;
    exchangeDone_ = false;
    observeReplies();
    getMyRank(gameData::gameName, gameData::getData()->devid, "all", 0);
}

// Sends the total as it is now, both as the request's own score and inside the payload.
// submitCallback differs: its request score comes from scoreText.
void LeaderboardScene::uploadScore()
{
    const gameData* data = gameData::getData();
    backupdata(gameData::gameName, data->devid, data->name, data->city, data->country,
               data->totalScore, getBackupData());
}

// --- payload ---

std::string LeaderboardScene::getBackupData()
{
    const gameData* data = gameData::getData();
    JSONX payload;
    // Both numbers are stored as whole, clamped values, so a total of 1234.6 is backed up as 1235.
    // The member names must match those restoreData looks up.
    payload.addInt("score", wholeTotal(data->totalScore));
    payload.addInt("gamecount", wholeTotal(data->games));
    payload.add("sound", "1");
    return payload.getJSON();
}

bool LeaderboardScene::restoreData(const std::string& text)
{
    rapidjson::Document doc;
    const bool parsed = parseJson(doc, text);
    double total = 0;
    // Without a total to restore, nothing is touched: a broken backup must
    // not wipe the player's progress.
    if (!parsed || !doc.IsObject() || !restoredNumber(doc, "score", total)) return false;
    double games = 0;
    // Only the score is required. A missing, negative or oversized game count becomes 0 and the
    // restore goes on.
    if (!restoredNumber(doc, "gamecount", games)) games = 0;
    // Sound stays on unless the payload holds the string "0"; a member of another type, such as
    // the number 0, leaves the default.
    std::string sound = "1";
    if (auto it = doc.FindMember("sound"); it != doc.MemberEnd() && it->value.IsString())
        sound = it->value.GetString();

    gameData* data = gameData::getData();
    data->totalScore = std::round(total);
    data->games = std::round(games);
    data->setSound(sound != "0");
    data->save();
    char shown[64];
    // The total is at most 2147483647 here, ten digits, so the buffer has ample room. The same
    // text goes to the score label and to the notification.
    std::snprintf(shown, sizeof shown, "%.0f", data->totalScore);
    showMyScore("My Score:     ", shown);
    notifications().postNotification(notify::kUpdateInventory, std::string(shown));
    return true;
}

// --- requests ---

void LeaderboardScene::getDevKey(const std::string& game)
{
    JSONX body;
    body.add("game", game);
    send("devkey", "/Score.svc/Rest/devid", body.getJSON());
}

void LeaderboardScene::getMyRank(const std::string& game, const std::string& devID,
                                 const std::string& report, int asc)
{
    JSONX body;
    body.add("game", game);
    body.add("devID", devID);
    body.addInt("asc", asc);
    // Fixed here for the rank request, whereas postScore takes its value from the caller.
    body.addInt("ahead", 2);
    body.add("report", report);
    send("myrank", "/Score.svc/Rest/myrank", body.getJSON());
}

void LeaderboardScene::postScore(const std::string& game, const std::string& did, double scoreValue,
                                 int ahead)
{
    JSONX body;
    body.add("game", game);
    body.add("did", did);
    // A negative or non-finite score goes out as 0, and one above 2^31-1 as that limit.
    body.addInt("scr", wholeTotal(scoreValue));
    body.addInt("ahead", ahead);
    send("postscore", "/Score.svc/Rest/score", body.getJSON());
}

void LeaderboardScene::backupdata(const std::string& game, const std::string& did,
                                  const std::string& name, const std::string& city,
                                  const std::string& country, double scoreValue,
                                  const std::string& payload)
{
    JSONX body;
    body.add("game", game);
    body.add("did", did);
    body.add("name", name);
    body.add("city", city);
    body.add("cont", country);
    // The payload is itself JSON text. Base64 keeps its quotes and braces out of the surrounding
    // body, and restoreReply decodes it before parsing, so the two must change together.
    body.add("data", base64::base64_encode(payload));
    body.addInt("scr", wholeTotal(scoreValue));
    send("backup", "/Score.svc/Rest/backup", body.getJSON());
}

// Second half of a backup for a logged-in player: scoreReply sends it once the "backup" request
// has succeeded.
void LeaderboardScene::activateBackup(const std::string& game, const std::string& did,
                                      const std::string& pid)
{
    JSONX body;
    body.add("game", game);
    body.add("did", did);
    body.add("pid", pid);
    send("activate", "/Score.svc/Rest/activate", body.getJSON());
}

// Looks the backup up by player id and sends no device id, so actForPlayer asks for a login first
// when there is none.
void LeaderboardScene::restoreScore(const std::string& game, const std::string& pid)
{
    JSONX body;
    body.add("game", game);
    body.add("pid", pid);
    send("restore", "/Score.svc/Rest/restore", body.getJSON());
}

// --- replies ---

void LeaderboardScene::devKeyReply(const ServerReply& reply)
{
    takeOutstanding(reply.command);
    if (reply.succeeded()) {
        const std::string devid = online::plainText(ReplyBody(reply.data).text("devid"), 64);
        // A reply without a usable id leaves the stored one untouched and the buttons as they
        // were.
        if (!devid.empty()) {
            gameData* data = gameData::getData();
            data->devid = devid;
            data->save();
            if (backgroundMode) {
                backupdata(gameData::gameName, data->devid, data->name, data->city, data->country,
                           data->score, "");
            } else {
                // getSubmitLayer disables these two while there is no device id; this is where
                // they become usable.
                if (postButton) postButton->setEnabled(true);
                if (backupButton) backupButton->setEnabled(true);
            }
        }
    } else if (!backgroundMode) {
        if (auto list = lists.find(currentScreen); list != lists.end())
            list->second.showError("Error in registering app");
        showStatus("Error in registering app", eng::Color3B::red());
    }
    // Runs after success and failure alike. When an id was stored, the backup sent above is
    // already counted, so stopWhenSettled keeps observing until that reply arrives too.
    if (backgroundMode) {
        exchangeDone_ = true;
        stopWhenSettled();
    }
}

void LeaderboardScene::myRankReply(const ServerReply& reply)
{
    takeOutstanding(reply.command);
    if (!reply.succeeded()) {
        stopWhenSettled();
        return;
    }
    // The menu shows it: clean and short.
    const std::string rank = online::plainText(ReplyBody(reply.data).text("rank"), 24);
    // An empty rank is neither posted nor followed by an upload.
    if (!rank.empty()) {
        notifications().postNotification(notify::kRankUpdate, rank);
        uploadScore();
    }
    if (backgroundMode) {
        // Set after uploadScore, whose request is counted by then and so holds off the stop.
        exchangeDone_ = true;
        stopWhenSettled();
    }
}

void LeaderboardScene::scoreReply(const ServerReply& reply)
{
    takeOutstanding(reply.command);
    // The hidden instance shows no status and sends no activation; it only checks whether it can
    // stop observing.
    if (backgroundMode) {
        stopWhenSettled();
        return;
    }
    if (!reply.succeeded()) {
        showStatus("Error!", eng::Color3B::red());
        return;
    }
    const gameData* data = gameData::getData();
    // A backup takes two rounds for a logged-in player: this reply sends "activate", whose own
    // reply then replaces the status text.
    if (reply.command == "backup") {
        showStatus("Score updated Successfully!", kGreen);
        // Only a logged-in player has an account to tie the backup to.
        if (!data->pid.empty()) activateBackup(gameData::gameName, data->devid, data->pid);
    } else if (reply.command == "activate") {
        showStatus("Score backedup Successfully!", kGreen);
    } else {
        showStatus("Score posted Successfully!", kGreen);
    }
}

void LeaderboardScene::restoreReply(const ServerReply& reply)
{
    takeOutstanding(reply.command);
    if (backgroundMode) return;
    const std::string payload = base64::base64_decode(ReplyBody(reply.data).text("backup"));
    // The order matters: restoreData runs only after a successful reply, since it changes and
    // saves the game data. A failed request and an unusable payload show the same message.
    if (!reply.succeeded() || !restoreData(payload)) {
        showStatus("Error!", eng::Color3B::red());
        return;
    }
    showStatus("Score restored Successfully!", kGreen);
}
