/*
 * Holds the player's record: getData() makes it on first use, loads it from the key-value store
 * and subscribes it to the notifications it acts on. Loading reads each value with a default, puts
 * unusable ones right, raises the unlocked level to what the per-level records prove and passes
 * the sound settings to gameSound. Purchases and referral replies arrive as notifications, change
 * the fields and are stored before other observers are told. The referral requests at the end send
 * the commands whose replies appSettingsParse() picks up.
 */
#include "app/gameData.h"

#include "app/HostAmount.h"
#include "app/ReplyBody.h"
#include "app/gameSound.h"
#include "engine/Audio.h"
#include "engine/KeyValueStore.h"
#include "engine/NotificationCenter.h"
#include "engine/World.h"
#include "host/JSONX.h"
#include "host/ReplyEnvelope.h"
#include "host/javaInvoke.h"

#include "app/Notifications.h"
#include "engine/Log.h"
#include "puzzle/Gamelogic.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

int gameData::DownloadMarket = 1;
const char* const gameData::packageID = "com.qv.orblix";
#ifndef ORBLIX_SUPPORT_ID
#define ORBLIX_SUPPORT_ID "318204"
#endif
const char* const gameData::supportID = ORBLIX_SUPPORT_ID;
const char* const gameData::gameName = "qorlix";

namespace {

eng::KeyValueStore& store()
{
    return *eng::KeyValueStore::getInstance();
}

using eng::notifications;

// Balances stop at the largest int instead of wrapping round.
int saturatingAdd(int a, int b)
{
    // Added as long long because overflow of a signed int is undefined: 2147483647 + 5 gives
    // 2147483652 here and is then cut to 2147483647.
    const long long sum = static_cast<long long>(a) + b;
    if (sum > INT_MAX) return INT_MAX;
    if (sum < INT_MIN) return INT_MIN;
    return static_cast<int>(sum);
}

// A stored text as a log line shows it: bytes outside printable ASCII
// (a flipped bit, a blob) as \xNN, and cut short when long.
std::string printable(const std::string& text)
{
    // The limit counts bytes of the stored text, not of the output: 40 unprintable bytes come out
    // as 160 characters.
    constexpr size_t kShown = 40;
    std::string out;
    for (size_t i = 0; i < text.size() && i < kShown; ++i) {
        // As a plain char, a byte such as 0xff could be negative and print as \xffffffff, which
        // would not fit in hex. Unsigned, it gives \xff.
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        }
    }
    if (text.size() > kShown) out += "...";
    return out;
}

// Reads the stored values and puts back to their defaults those that no
// screen can work with: values that do not read as a number, and values
// out of range. Each kind is named together in one log line.
class LoadCheck {
public:
    explicit LoadCheck(const eng::KeyValueStore& store) : store_(store) {}
    ~LoadCheck()
    {
        // The lines are written when the object goes out of scope, so one object has to live
        // through both the reading and the range checks to gather every key.
        if (!unreadable_.empty())
            ENG_LOGW("gameData", "stored values that are not numbers, read as their defaults:%s",
                     unreadable_.c_str());
        if (!replaced_.empty())
            ENG_LOGW("gameData", "stored values out of range, replaced by their defaults:%s",
                     replaced_.c_str());
    }
    int integer(const char* key, int fallback)
    {
        // An empty optional stands both for an absent key and for one that does not read as a
        // number; noteUnreadable() tells them apart for the log.
        if (auto v = store_.readInteger(key)) return *v;
        noteUnreadable(key);
        return fallback;
    }
    double number(const char* key, double fallback)
    {
        if (auto v = store_.readDouble(key)) return *v;
        noteUnreadable(key);
        return fallback;
    }
    float ratio(const char* key, float fallback)
    {
        return static_cast<float>(number(key, fallback));
    }
    bool flag(const char* key, bool fallback)
    {
        if (auto v = store_.readBool(key)) return *v;
        noteUnreadable(key);
        return fallback;
    }

    void range(int& value, const char* key, int lo, int hi, int fallback)
    {
        // Both ends count as valid. The old value is noted before it is overwritten, so the log
        // shows what was stored.
        if (value >= lo && value <= hi) return;
        note(key, std::to_string(value));
        value = fallback;
    }
    void atLeastZero(int& value, const char* key, int fallback)
    {
        range(value, key, 0, INT_MAX, fallback);
    }
    void atLeastZero(double& value, const char* key, double fallback)
    {
        // The isfinite test is needed for infinity, which would pass as a value above 0.
        if (std::isfinite(value) && value >= 0) return;
        note(key, std::to_string(value));
        value = fallback;
    }
    void finite(double& value, const char* key, double fallback)
    {
        if (std::isfinite(value)) return;
        note(key, std::to_string(value));
        value = fallback;
    }
    void unitRange(float& value, const char* key, float fallback)
    {
        // A NaN fails both comparisons and so falls through to the default without a test of its
        // own.
        if (value >= 0 && value <= 1) return;
        note(key, std::to_string(value));
        value = fallback;
    }

private:
    void noteUnreadable(const char* key)
    {
        // Absent is the normal first run; present and unreadable is damage.
        if (!store_.hasKey(key)) return;
        unreadable_ +=
            std::string(" ") + key + "=\"" + printable(store_.getStringForKey(key)) + "\"";
    }
    void note(const char* key, const std::string& value)
    {
        replaced_ += std::string(" ") + key + "=" + value;
    }
    const eng::KeyValueStore& store_;
    std::string unreadable_;
    std::string replaced_;
};

// Works on fields already filled by load(). The defaults given here repeat those used for reading,
// so a change to one belongs in both places.
void checkLoadedValues(gameData& d, LoadCheck& check)
{
    // A level outside the table would block all progress; a negative
    // balance could never be spent from. Counts and clocks kept as doubles
    // never run backwards past 0.
    check.range(d.level, "level", 0, Gamelogic::kLevelCount - 1, 0);
    check.atLeastZero(d.lives, "lives", gameData::bAdSupported ? 100 : 25);
    check.atLeastZero(d.coins, "coins", gameData::bAdSupported ? 50 : 25);
    check.atLeastZero(d.drops, "drops", 5);
    check.atLeastZero(d.duration, "duration", 0);
    check.atLeastZero(d.referralBonus, "referralbonus", 0);
    check.atLeastZero(d.games, "games", 0);
    check.atLeastZero(d.totalScore, "totalscore", 0);
    check.atLeastZero(d.bonusTime, "bonustime", 0);
    // These three may be negative; only infinities and NaN are put back.
    check.finite(d.score, "score", 0);
    check.finite(d.wheelShow, "wheelshow", 0);
    check.finite(d.rateGameTime, "rategametime", 0);
    check.unitRange(d.musicVol, "musicvol", 0.5f);
    check.unitRange(d.effectVol, "effectvol", 0.5f);
}

// The unlocked level the per-level records prove: every level with a
// stored ratio was won, and a won level unlocks the next.
int levelProvenByRecords()
{
    int proven = 0;
    // The highest level with a record decides, and gaps below it do not matter: ratios for levels
    // 0 and 4 alone give 5. The cap keeps a win on the last level from pointing past the table.
    for (int i = 0; i < Gamelogic::kLevelCount; ++i)
        if (gameData::levelRatio(i) > 0) proven = std::min(i + 1, Gamelogic::kLevelCount - 1);
    return proven;
}

} // namespace

gameData* gameData::getData()
{
    if (mydata) return mydata.get();
    // mydata is set before load() runs, so a getData() call made during loading gets this record
    // instead of starting a second one.
    mydata = eng::makeRef<gameData>();
    gameData* data = mydata.get();
    data->load();
    // The lambdas hold a bare pointer to the record. The record is also given as the observer,
    // which lets destroyInstance() take all three off with one call.
    auto& center = notifications();
    center.addObserver(
        data, [data](const eng::NotificationCenter::Object& o) { data->dataRecieved(o); },
        notify::kDataReceived);
    center.addObserver(
        data, [data](const eng::NotificationCenter::Object& o) { data->inAppRecieved(o); },
        notify::kInAppAssigned);
    center.addObserver(
        data, [data](const eng::NotificationCenter::Object& o) { data->appSettingsParse(o); },
        notify::kHttpResponse);
    return data;
}

// Does not save: field changes made since the last save() are not written. The observers go first,
// while the pointer that names them is still there, and the next getData() builds and loads a new
// record.
void gameData::destroyInstance()
{
    // Observers hold the record weakly: a dropped record is never called again.
    if (mydata && eng::World::current()) notifications().removeAllObservers(mydata.get());
    mydata.reset();
}

void gameData::load()
{
    {
        // The block ends this object's life before the level repair below, so its warnings about
        // damaged values are logged ahead of the one about the level.
        LoadCheck read(store());
        drops = read.integer("drops", 5);
        currentLevel = 0;
        level = read.integer("level", 0);
        lives = read.integer("lives", bAdSupported ? 100 : 25);
        coins = read.integer("coins", bAdSupported ? 50 : 25);
        // Like currentLevel, levelScrollOffset and referralCount, these two are not read from the
        // store and save() does not write them; each load starts them afresh.
        movesLeft = 0;
        timeLeft = 0;
        games = read.number("games", 0);
        score = read.number("score", 0);
        totalScore = read.number("totalscore", 0);
        levelScrollOffset = -1.0f;
        bonusTime = read.number("bonustime", 0);
        wheelShow = read.number("wheelshow", 0);
        rateGameTime = read.number("rategametime", 0);
        duration = read.integer("duration", 0);
        bonusNoti = read.integer("bonusnoti", 1);
        const auto& s = store();
        pid = s.getStringForKey("pid", "");
        uid = s.getStringForKey("uid", "");
        pwd = s.getStringForKey("pwd", "");
        pname = s.getStringForKey("pname", "");
        devid = s.getStringForKey("devid", "");
        name = s.getStringForKey("name", "");
        city = s.getStringForKey("city", "");
        country = s.getStringForKey("country", "");
        // Of the switches and volumes read here, save() writes only speakSound. setSound() stores
        // the sound switch itself.
        soundEffect = read.flag("soundeffect", true);
        music = read.flag("music", true);
        sound = read.flag("sound", true);
        speakSound = read.flag("speaksound", true);
        musicVol = read.ratio("musicvol", 0.5f);
        effectVol = read.ratio("effectvol", 0.5f);
        referralKey = s.getStringForKey("referralkey", "");
        referralUid = s.getStringForKey("referraluid", "");
        referralBonus = read.integer("referralbonus", 0);
        referralCount = 0;
        bonusType = read.integer("bonustype", 1);
        perReferralBonus = read.integer("perReferralBonus", 5);
        // Comes after every read, since it checks the whole record, and before the values are
        // passed on to gameSound.
        checkLoadedValues(*this, read);
    }
    // Whatever became of "level", the levels won stay open.
    if (const int proven = levelProvenByRecords(); level < proven) {
        // If "level" was unreadable it is 0 by now; with ratios for levels 0 to 4 the proven level
        // is 5, so 5 is used. The raised value reaches the store with the next save().
        ENG_LOGW("gameData", "stored level %d is below the %d levels won; unlocked level %d", level,
                 proven, proven);
        level = proven;
    }

    // gameSound keeps its own switches beside the record's, so a change has to be made in both, as
    // setSound() does.
    gameSound::bMusic = music;
    gameSound::bSound = sound;
    gameSound::bEffect = soundEffect;
    gameSound::musicVolume(musicVol);
    gameSound::effectVolume(effectVol);
}

void gameData::save()
{
    auto& s = store();
    // One transaction (or a part of the caller's): a crash mid-save leaves
    // the previous save whole.
    s.beginBatch();
    s.setIntegerForKey("level", level);
    s.setIntegerForKey("drops", drops);
    s.setDoubleForKey("games", games);
    s.setDoubleForKey("score", score);
    s.setDoubleForKey("totalscore", totalScore);
    s.setDoubleForKey("bonustime", bonusTime);
    s.setDoubleForKey("wheelshow", wheelShow);
    s.setIntegerForKey("duration", duration);
    s.setDoubleForKey("rategametime", rateGameTime);
    s.setIntegerForKey("bonusnoti", bonusNoti);
    s.setStringForKey("pid", pid);
    s.setStringForKey("uid", uid);
    // The password slot keeps its place in the store, but a password is
    // never written to disk in the clear: the slot is always stored empty.
    s.setStringForKey("pwd", "");
    s.setStringForKey("devid", devid);
    s.setStringForKey("name", name);
    s.setStringForKey("city", city);
    s.setStringForKey("country", country);
    s.setStringForKey("pname", pname);
    s.setIntegerForKey("lives", lives);
    s.setIntegerForKey("coins", coins);
    s.setIntegerForKey("referralbonus", referralBonus);
    s.setBoolForKey("speaksound", speakSound);
    s.commitBatch();
}

// The key is "level" with the number added, so level 3 is read from "level3", while plain "level"
// holds the unlocked level. A negative or non-finite value reads as 0, which
// levelProvenByRecords() takes as not won.
float gameData::levelRatio(int level)
{
    const std::string key = "level" + std::to_string(level);
    const float ratio = store().getFloatForKey(key, 0);
    if (std::isfinite(ratio) && ratio >= 0) return ratio;
    ENG_LOGW("gameData", "stored %s=%f is no ratio, read as 0", key.c_str(),
             static_cast<double>(ratio));
    return 0;
}

void gameData::setSound(bool on)
{
    // Sets the record, the live switch and the stored value together, so the choice is kept
    // without a full save().
    sound = on;
    gameSound::bSound = on;
    store().setBoolForKey("sound", on);
    if (on) {
        gameSound::loadSound();
        // loadSound() resets both volumes to 0.5: put the player's back.
        gameSound::musicVolume(musicVol);
        gameSound::effectVolume(effectVol);
        // Music has its own switch: turning sound on starts it only if the player has not turned
        // music off.
        if (music) gameSound::playMusic(1);
    } else {
        eng::Audio::getInstance()->end();
    }
}

void gameData::dataRecieved(const eng::NotificationCenter::Object& object)
{
    (void)object;
}

void gameData::inAppRecieved(const eng::NotificationCenter::Object& object)
{
    if (!object) return;
    // A purchase credits a positive whole number of coins; any other text
    // from the host credits and announces nothing.
    const int amount = hostAmount(object);
    if (amount <= 0) return;
    // Capped, not wrapped: 2147483600 coins plus 100 become 2147483647.
    coins = saturatingAdd(coins, amount);
    // Saved before the announcement, so an observer that reads the store finds the new balance
    // there.
    save();
    // Passes on the host's own text, not the parsed number, even when the cap cut the credit
    // short.
    notifications().postNotification(notify::kInAppReceived, *object);
}

void gameData::appSettingsParse(const eng::NotificationCenter::Object& object)
{
    if (!object) return;
    // This notification carries the replies to other requests too, so the status and the command
    // are checked before the body is parsed.
    const ServerReply reply = ServerReply::fromEnvelope(*object);
    // "appsettings" and every other command or status: nothing here.
    if (!reply.succeeded()) return;
    if (reply.command != "referralKey" && reply.command != "referralbonus") return;
    const ReplyBody body(reply.data);
    auto& s = store();
    if (reply.command == "referralKey") {
        referralKey = body.text("key");
        referralUid = body.text("uid");
        bonusType = body.integer("type", 1);
        perReferralBonus = body.integer("perreferral", 1);
        // The batch stores the five values together, so a key is not kept without the uid and
        // terms that came with it.
        s.beginBatch();
        s.setStringForKey("referralkey", referralKey);
        s.setStringForKey("referraluid", referralUid);
        s.setIntegerForKey("bonustype", bonusType);
        // This reply brings no bonus amount; the value the record already has is written.
        s.setIntegerForKey("referralbonus", referralBonus);
        s.setIntegerForKey("perReferralBonus", perReferralBonus);
        s.commitBatch();
    } else if (reply.command == "referralbonus") {
        referralBonus = body.integer("bonus", 0);
        referralCount = body.integer("count", 0);
        perReferralBonus = body.integer("perreferral", 1);
        bonusType = body.integer("type", 1);
        s.beginBatch();
        s.setIntegerForKey("bonustype", bonusType);
        s.setIntegerForKey("perReferralBonus", perReferralBonus);
        // A bonus of 0 sets the field but leaves the stored value alone in this batch; the next
        // save() writes whatever the field holds then.
        if (referralBonus > 0) s.setIntegerForKey("referralbonus", referralBonus);
        s.commitBatch();
        // Posted after the commit, so observers find both the fields and the store up to date. A
        // bonus of 0 is not announced.
        if (referralBonus > 0) notifications().postNotification(notify::kReferralAvailable, "");
    }
}

void gameData::getReferralKey(const std::string& game)
{
    JSONX body;
    body.add("game", game.c_str());
    // Kept in a named string so that the pointer passed below stays valid for the whole call.
    const std::string json = body.getJSON();
    // The first argument is the word appSettingsParse() compares reply.command with, so the two
    // have to stay the same. This call returns no key; the fields change when the reply is
    // handled.
    javaInvoke::executeHTTPRequest("referralKey", "/users.svc/Rest/key", json.c_str());
}

void gameData::getReferralBonus(const std::string& game, const std::string& key)
{
    JSONX body;
    body.add("game", game.c_str());
    body.add("key", key.c_str());
    const std::string json = body.getJSON();
    // Works as getReferralKey() does, with "referralbonus" as the command; the amount, count and
    // terms are taken over when appSettingsParse() handles the reply.
    javaInvoke::executeHTTPRequest("referralbonus", "/users.svc/Rest/bonus", json.c_str());
}
