// The store's values as the game sees them: typed getters and setters over
// the (type, text) pairs held in memory, and the batching that decides when
// changed keys go to the backing storage. Shared by the desktop store
// (a database file) and the browser's; each keeps its own flushPending().
#include "engine/KeyValueStore.h"

#include "engine/Log.h"
#include "engine/StoredValue.h"

namespace eng {
namespace {

constexpr const char* kTag = "KeyValueStore";

} // namespace

// Hands back a copy of the (type, text) pair, so a later write to the same key does not change
// what the caller holds. An absent key gives nullopt, which keeps it distinct from a stored empty
// string.
std::optional<std::pair<std::string, std::string>> KeyValueStore::find(const std::string& key) const
{
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

bool KeyValueStore::hasKey(const std::string& key) const
{
    return values_.count(key) != 0;
}

// Nothing comes back in two cases: the key is absent, or stored::asInteger cannot read the text
// under its stored type.
std::optional<int> KeyValueStore::readInteger(const std::string& key) const
{
    auto found = find(key);
    if (!found) return std::nullopt;
    return stored::asInteger(found->first, found->second);
}

std::optional<double> KeyValueStore::readDouble(const std::string& key) const
{
    auto found = find(key);
    if (!found) return std::nullopt;
    return stored::asDouble(found->first, found->second);
}

std::optional<bool> KeyValueStore::readBool(const std::string& key) const
{
    auto found = find(key);
    if (!found) return std::nullopt;
    return stored::asBool(found->first, found->second);
}

int KeyValueStore::getIntegerForKey(const std::string& key, int fallback) const
{
    return readInteger(key).value_or(fallback);
}

double KeyValueStore::getDoubleForKey(const std::string& key, double fallback) const
{
    return readDouble(key).value_or(fallback);
}

float KeyValueStore::getFloatForKey(const std::string& key, float fallback) const
{
    auto found = find(key);
    if (!found) return fallback;
    return stored::asFloat(found->first, found->second).value_or(fallback);
}

bool KeyValueStore::getBoolForKey(const std::string& key, bool fallback) const
{
    return readBool(key).value_or(fallback);
}

// Unlike the numeric getters, this uses the fallback only for an absent key; a stored "" is
// returned as "".
std::string KeyValueStore::getStringForKey(const std::string& key,
                                           const std::string& fallback) const
{
    auto found = find(key);
    if (!found) return fallback;
    return stored::asString(found->first, found->second);
}

void KeyValueStore::setIntegerForKey(const std::string& key, int value)
{
    write(key, stored::kInt, std::to_string(value));
}

void KeyValueStore::setDoubleForKey(const std::string& key, double value)
{
    write(key, stored::kDouble, stored::formatNumber(value));
}

void KeyValueStore::setFloatForKey(const std::string& key, float value)
{
    write(key, stored::kFloat, stored::formatNumber(value));
}

void KeyValueStore::setBoolForKey(const std::string& key, bool value)
{
    write(key, stored::kBool, value ? "1" : "0");
}

void KeyValueStore::setStringForKey(const std::string& key, const std::string& value)
{
    write(key, stored::kText, value);
}

// Replaces type and text together, so setting 5 and then "abc" under one key leaves only the text
// entry. The map must change before markDirty, which may flush at once.
void KeyValueStore::write(const std::string& key, const std::string& type, const std::string& value)
{
    values_[key] = {type, value};
    markDirty(key);
}

// The key is marked even though its value is gone: a pending key with no entry in values_ stands
// for a removal.
void KeyValueStore::deleteKey(const std::string& key)
{
    values_.erase(key);
    markDirty(key);
}

void KeyValueStore::markDirty(const std::string& key)
{
    // With no database or a read-only one the change stays in memory, and pending_ does not grow.
    if (!db_ || readOnly_) return;
    // A set of names, not values: a key written three times in a batch is pending once, with its
    // last value in values_.
    pending_.insert(key);
    if (batchDepth_ == 0) flushPending();
}

void KeyValueStore::beginBatch()
{
    ++batchDepth_;
}

void KeyValueStore::commitBatch()
{
    // Without this guard the depth would drop to -1, and the next beginBatch would bring it to 0,
    // so writes inside that batch would flush one by one.
    if (batchDepth_ == 0) {
        ENG_LOGW(kTag, "commitBatch without beginBatch ignored");
        return;
    }
    // Only the outermost commit flushes: two nested batches go 2, 1, 0 and write at 0.
    if (--batchDepth_ == 0) flushPending();
}

void KeyValueStore::flush()
{
    // Inside a batch this does nothing, so a half-finished group is not committed early.
    if (batchDepth_ == 0) flushPending();
}

} // namespace eng
