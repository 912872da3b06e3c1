// orblix-sim state: prints the game-state record as loading it from the
// store leaves it, one JSON object whose members are the record's fields.
#include "app/gameData.h"
#include "engine/KeyValueStore.h"
#include "engine/World.h"
#include "tools/sim/SimCommand.h"
#include "tools/sim/SimGameArgs.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

// Loads the saved record through a read-only world and prints it as one line of JSON. runState
// checks the folder, opens the world and its store, and hands the loaded record to recordJson,
// which writes each field through the member overload for its type. stdout carries only the JSON,
// while damage reports and remarks go to stderr. The record is released while the world it was
// loaded under is still alive.
void member(Writer& w, const char* name, int v)
{
    w.Key(name);
    w.Int(v);
}

// By default the RapidJSON writer refuses NaN and infinity and writes nothing, which would leave
// the key without a value. Null keeps the object well formed.
void member(Writer& w, const char* name, double v)
{
    w.Key(name);
    if (std::isfinite(v))
        w.Double(v);
    else
        w.Null(); // JSON has no NaN or infinity
}

// A plain C string would land in this overload, not the string one, because a pointer converts to
// bool more readily than to std::string. Text must therefore be passed as a std::string, as the
// masked password is.
void member(Writer& w, const char* name, bool v)
{
    w.Key(name);
    w.Bool(v);
}

// The length is passed along, so a zero byte inside the text is escaped instead of cutting the
// value short.
void member(Writer& w, const char* name, const std::string& v)
{
    w.Key(name);
    w.String(v.c_str(), static_cast<rapidjson::SizeType>(v.size()));
}

// Members appear in the order of the calls. A field added to the record shows up only once it has
// a line here, and a secret one needs masking as pwd has. The returned string is a copy, so it
// outlives the local buffer.
std::string recordJson(const gameData& d)
{
    rapidjson::StringBuffer out;
    Writer w(out);
    w.StartObject();
    member(w, "drops", d.drops);
    member(w, "currentLevel", d.currentLevel);
    member(w, "level", d.level);
    member(w, "lives", d.lives);
    member(w, "coins", d.coins);
    member(w, "movesLeft", d.movesLeft);
    member(w, "timeLeft", d.timeLeft);
    member(w, "games", d.games);
    member(w, "score", d.score);
    member(w, "totalScore", d.totalScore);
    member(w, "levelScrollOffset", static_cast<double>(d.levelScrollOffset));
    member(w, "bonusTime", d.bonusTime);
    member(w, "wheelShow", d.wheelShow);
    member(w, "rateGameTime", d.rateGameTime);
    member(w, "duration", d.duration);
    member(w, "bonusNoti", d.bonusNoti);
    member(w, "pid", d.pid);
    member(w, "uid", d.uid);
    // A stored password is never printed; only whether there is one shows.
    member(w, "pwd", std::string(d.pwd.empty() ? "" : "********"));
    member(w, "pname", d.pname);
    member(w, "devid", d.devid);
    member(w, "name", d.name);
    member(w, "city", d.city);
    member(w, "country", d.country);
    member(w, "soundEffect", d.soundEffect);
    member(w, "music", d.music);
    member(w, "sound", d.sound);
    member(w, "speakSound", d.speakSound);
    member(w, "musicVol", static_cast<double>(d.musicVol));
    member(w, "effectVol", static_cast<double>(d.effectVol));
    member(w, "referralKey", d.referralKey);
    member(w, "referralUid", d.referralUid);
    member(w, "referralBonus", d.referralBonus);
    member(w, "referralCount", d.referralCount);
    member(w, "bonusType", d.bonusType);
    member(w, "perReferralBonus", d.perReferralBonus);
    w.EndObject();
    return out.GetString();
}

// Returns 2 for a mistake in the flags, 1 when the folder or its store can't be used, and 0
// otherwise, even when the store was damaged or is still empty.
int runState(const std::vector<std::string>& args)
{
    std::string error;
    if (!sim::checkFlags(args, {"--data-dir"}, error)) {
        std::fprintf(stderr, "orblix-sim state: %s\n", error.c_str());
        return 2;
    }
    // Only reads: a game may be running on the folder meanwhile.
    eng::WorldOptions options;
    // Kept apart from options.dataDir, because only a folder the user named is checked for
    // existence below. The default one may be absent before the first game.
    const std::string named = sim::valueOf(args, "--data-dir");
    options.dataDir = named.empty() ? eng::defaultDataDir() : named;
    options.folderUse = eng::WorldOptions::FolderUse::Read;
    // A folder named that is not there is a mistyped path, not a new game.
    std::error_code ec;
    // The error-code forms don't throw, so a path that can't be examined is reported like one that
    // isn't there.
    if (!named.empty() && !std::filesystem::is_directory(named, ec)) {
        std::fprintf(stderr, "orblix-sim state: %s is not a data folder: %s\n", named.c_str(),
                     std::filesystem::exists(named, ec) ? "it is not a folder"
                                                        : "there is no such folder");
        return 1;
    }
    eng::World world(options);
    const eng::KeyValueStore& store = world.store();
    // A problem ends the command, since there is nothing reliable to print. Damage is only
    // reported, and the record is printed as it was loaded.
    if (const std::string problem = store.problem(); !problem.empty()) {
        std::fprintf(stderr, "orblix-sim state: %s\n", problem.c_str());
        return 1;
    }
    if (const std::string damage = store.damageReport(); !damage.empty())
        std::fprintf(stderr, "orblix-sim state: %s\n", damage.c_str());
    // An empty store is no failure: the JSON then shows a new game's values, and this remark tells
    // them from saved ones.
    if (store.empty())
        std::fprintf(stderr,
                     "orblix-sim state: nothing has been saved in %s yet: the record is "
                     "a new game's\n",
                     store.path().c_str());
    const std::string json = recordJson(*gameData::getData());
    // The JSON is already a string of its own, so the record can go before it is printed. Released
    // here, it is gone before the world is destroyed at the end of the function.
    gameData::destroyInstance();
    std::printf("%s\n", json.c_str());
    return 0;
}

// Registered during static initialisation, like the other commands; the help's promise that a game
// may be running rests on the Read folder use set in runState.
sim::SimCommandRegistrar
    registrar("state", {"print the game-state record as the game loads it, as JSON",
                        "[--data-dir DIR]  (default: the game's own data folder; read only,\n"
                        "             so a game may be running on it)",
                        runState});

} // namespace
