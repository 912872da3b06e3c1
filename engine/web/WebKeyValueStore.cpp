// The key-value store of the browser build, on the page's IndexedDB.
//
// The page reads the whole store before the game starts (web/store.js):
// the values, and whether this tab owns the saved game. One tab at a time
// owns it, through a lock that the browser drops when the tab goes,
// however it goes; a second tab reads the values as they are and writes
// nothing, and problem() says why, as a second desktop game does.
//
// Reads are served from memory. Every commit (each set* outside a batch,
// a batch as a whole) is one IndexedDB transaction holding all the keys it
// changed, so a closed tab or a crashed browser leaves the values of the
// last transaction that completed, never half of one. The page counts the
// completed ones (acknowledged), and a failed one is reported by problem()
// and its keys go out again with the next commit.
#include "engine/KeyValueStore.h"

#include "engine/Log.h"
#include "engine/StoredValue.h"
#include "engine/World.h"

#include <emscripten/emscripten.h>
#include <rapidjson/document.h>

#include <cstdlib>

namespace eng {
namespace {

constexpr const char* kTag = "KeyValueStore";

// What the page read before the start, as JSON: {"owner": bool, "problem":
// text, "records": [[key, type, value], ...]}; a malloc'd text.
// clang-format off
EM_JS(char*, orblix_store_opening, (), {
    const s = Module.orblixStore ||
              {owner : false, problem : "the browser's storage was not opened", records : []};
    const text =
        JSON.stringify({owner : !!s.owner, problem : s.problem || "", records : s.records || []});
    const size = lengthBytesUTF8(text) + 1;
    const out = _malloc(size);
    stringToUTF8(text, out, size);
    return out;
});
// clang-format on

// Adds one change to the commit being gathered; isDelete drops the key.
// clang-format off
EM_JS(void, orblix_store_stage,
      (const char* key, const char* type, const char* value, int isDelete), {
          const s = Module.orblixStore;
          (s.staged || (s.staged = [])).push(isDelete ? [UTF8ToString(key)] : [
              UTF8ToString(key), UTF8ToString(type), UTF8ToString(value)
          ]);
      });

// Sends the gathered changes as one transaction; false when the storage
// cannot take it now (the reason is then the page's failure text).
EM_JS(int, orblix_store_commit, (), {
    const s = Module.orblixStore;
    const changes = s.staged || [];
    s.staged = [];
    return s.commit(changes) ? 1 : 0;
});
// clang-format on

// Why the last transaction failed, "" when the latest completed; malloc'd.
// clang-format off
EM_JS(char*, orblix_store_failure, (), {
    const text = (Module.orblixStore && Module.orblixStore.failure) || "";
    const size = lengthBytesUTF8(text) + 1;
    const out = _malloc(size);
    stringToUTF8(text, out, size);
    return out;
});
// clang-format on

std::string takeText(char* text)
{
    std::string out = text ? text : "";
    std::free(text);
    return out;
}

std::string member(const rapidjson::Value& v, const char* name)
{
    auto it = v.FindMember(name);
    return it != v.MemberEnd() && it->value.IsString() ? it->value.GetString() : "";
}

} // namespace

KeyValueStore::KeyValueStore() = default;

KeyValueStore::KeyValueStore(const std::string& path, Access access, const std::string& whyReadOnly)
    : path_(path), readOnly_(access == Access::ReadOnly)
{
    rapidjson::Document opening;
    opening.Parse(takeText(orblix_store_opening()).c_str());
    if (!opening.IsObject()) {
        openProblem_ = "the browser's storage could not be read";
        ENG_LOGE(kTag, "%s; values are kept in memory only", openProblem_.c_str());
        return;
    }
    if (auto it = opening.FindMember("records"); it != opening.MemberEnd() && it->value.IsArray())
        for (const auto& r : it->value.GetArray())
            if (r.IsArray() && r.Size() == 3 && r[0].IsString() && r[1].IsString() &&
                r[2].IsString())
                values_[r[0].GetString()] = {r[1].GetString(), r[2].GetString()};
    const std::string problem = member(opening, "problem");
    const bool owner = opening["owner"].IsBool() && opening["owner"].GetBool();
    if (!problem.empty()) {
        openProblem_ = problem; // no storage at all: values live in memory
        ENG_LOGE(kTag, "%s; values are kept in memory only", openProblem_.c_str());
        return;
    }
    if (!owner && !readOnly_) {
        readOnly_ = true;
        openProblem_ = "another tab of the game has the saved game open";
        ENG_LOGE(kTag, "%s; progress is not being saved", openProblem_.c_str());
    } else if (readOnly_) {
        openProblem_ = whyReadOnly;
    }
    // Commits go to the page from here on (the desktop keeps a database
    // handle; here the handle only says that there is storage behind).
    db_ = reinterpret_cast<sqlite3*>(this);
}

KeyValueStore::~KeyValueStore()
{
    flushPending();
    db_ = nullptr;
}

KeyValueStore* KeyValueStore::getInstance()
{
    World* world = World::current();
    return world ? &world->store() : nullptr;
}

// Records of the wrong shape are passed over when the page reads the
// store; there is no file to salvage.
std::string KeyValueStore::damageReport() const
{
    return "";
}

std::string KeyValueStore::problem() const
{
    if (!openProblem_.empty()) return openProblem_;
    if (db_ && !readOnly_) return takeText(orblix_store_failure());
    return saveProblem_;
}

void KeyValueStore::flushPending()
{
    if (!db_ || readOnly_ || pending_.empty()) return;
    for (const std::string& key : pending_) {
        auto value = values_.find(key);
        if (value == values_.end())
            orblix_store_stage(key.c_str(), "", "", 1);
        else
            orblix_store_stage(key.c_str(), value->second.first.c_str(),
                               value->second.second.c_str(), 0);
    }
    if (!orblix_store_commit()) {
        // The keys go out again with the next commit.
        saveProblem_ = takeText(orblix_store_failure());
        if (!failing_) ENG_LOGE(kTag, "saving failed: %s", saveProblem_.c_str());
        failing_ = true;
        return;
    }
    pending_.clear();
    failing_ = false;
    saveProblem_.clear();
    ++commits_;
}

std::string defaultDataDir()
{
    return "/data";
}

} // namespace eng
