/*
 * Carries calls from the platform host into the game along two routes. Texts meant for the screens
 * go through post(), which hands them to whatever world is current and does not keep them for a
 * later one. Score calls bypass post(): they change the gameData record in place and end with
 * save(). Numbers that arrive as text are read by wholeNumber, which yields 0 for junk instead of
 * failing.
 */
#include "host/HostCallbacks.h"

#include "app/Notifications.h"
#include "app/gameData.h"
#include "engine/KeyValueStore.h"
#include "engine/Log.h"
#include "engine/NotificationCenter.h"
#include "engine/World.h"
#include "host/JsonText.h"
#include "host/ReplyEnvelope.h"
#include "host/javaInvoke.h"

#include <rapidjson/document.h>

#include <climits>

namespace {

void post(const char* name, const eng::NotificationCenter::Object& object)
{
    eng::World* world = eng::World::current();
    if (!world) {
        ENG_LOGD(javaInvoke::logTag, "No world to post %s to; dropped", name);
        return;
    }
    world->notifications().postNotification(name, object);
}

// A number member, or the whole-number value of a text member; else 0.
double numberOf(const rapidjson::Value& object, const char* name)
{
    const auto it = object.FindMember(name);
    if (it == object.MemberEnd()) return 0;
    // A number keeps its fraction but a text loses it: 12.7 gives 12.7, while "12.7" gives 12.
    // Values such as true or null fall through to 0.
    if (it->value.IsNumber()) return it->value.GetDouble();
    if (it->value.IsString())
        return HostCallbacks::wholeNumber(
            std::string_view(it->value.GetString(), it->value.GetStringLength()));
    return 0;
}

} // namespace

int HostCallbacks::wholeNumber(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Stopping here keeps value from overflowing however many digits follow. The bound is one
        // above INT_MAX so that -2147483648 is still read exactly; 9999999999 breaks out and is
        // clamped to INT_MAX.
        if (value > static_cast<long long>(INT_MAX) + 1) break; // clamped below
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

void HostCallbacks::ApiHTTPResponse(const std::string& command, const std::string& body)
{
    if (body.empty()) return;
    post(notify::kHttpResponse, makeReplyEnvelope(command, body));
}

void HostCallbacks::ApiInAppResponse(const std::string& coins)
{
    post(notify::kInAppAssigned, coins);
}

void HostCallbacks::ApiInAppAdResponse(const std::string& reward)
{
    post(notify::kAdReward, reward);
}

void HostCallbacks::ApiProductInfo1(const std::string& details)
{
    post(notify::kShowBuyScreen, details);
}

void HostCallbacks::ApiRankUpdate(const std::string& rank)
{
    post(notify::kRankUpdate, rank);
}

void HostCallbacks::ApiResponse(const std::string& text)
{
    post(notify::kDataReceived, text);
}

void HostCallbacks::ApiStartChallenge(const std::string&)
{
    post(notify::kChallengeStart, std::nullopt);
}

void HostCallbacks::ApiScoreUpdate(const std::string& value)
{
    gameData* data = gameData::getData();
    data->score = wholeNumber(value);
    data->save();
}

void HostCallbacks::ApiCoinUpdate(const std::string& amount, int operation)
{
    gameData* data = gameData::getData();
    const int n = wholeNumber(amount);
    // The amount's own sign counts too: from a score of 100, "30" gives 130 under operation 1 and
    // 70 under any other, and "-30" swaps the two.
    if (operation == 1)
        data->score += n;
    else
        data->score -= n;
    data->save();
}

void HostCallbacks::ApiScoreRestore(const std::string& backup)
{
    rapidjson::Document doc;
    // Members can be looked up only in an object, so valid JSON such as [1] must be screened out
    // too; the isObject tests below keep numberOf away from it.
    const bool isObject = parseJson(doc, backup) && doc.IsObject();

    gameData* data = gameData::getData();
    eng::KeyValueStore::Batch restore(*eng::KeyValueStore::getInstance());
    data->score = isObject ? numberOf(doc, "score") : 0;
    data->games = isObject ? numberOf(doc, "gamecount") : 0;
    data->setSound(isObject && numberOf(doc, "sound") == 1);
    data->save();
}

std::string HostCallbacks::ApiOnBackup()
{
    return {};
}

void HostCallbacks::ApiMiniGameDisabled() {}
