// The persistent key-value store for player settings and progress.
//
// Crash safety: every set* is its own committed transaction in an SQLite
// database in WAL mode, and a batch (beginBatch/commitBatch) commits as one
// transaction. A commit that fails (a full disk) changes nothing in the
// file; its keys are written again with the next commit. A process killed at any moment leaves, on
// the next open, the values of the last completed commit, never a broken store. Reads are served
// from an in-memory copy loaded at open. A file found damaged at open (not a database, or failing
// its integrity check) is renamed to <path>.corrupt-<time>, logged once, and a fresh store started.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace eng {

class KeyValueStore {
public:
    // Opens (creating when needed) the store file; on failure the store
    // works in memory only and says so once in the log.
    explicit KeyValueStore(const std::string& path);
    // In memory only (tests that need no file).
    KeyValueStore();
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    // The current world's store.
    static KeyValueStore* getInstance();

    int getIntegerForKey(const std::string& key, int fallback = 0) const;
    double getDoubleForKey(const std::string& key, double fallback = 0) const;
    float getFloatForKey(const std::string& key, float fallback = 0) const;
    bool getBoolForKey(const std::string& key, bool fallback = false) const;
    std::string getStringForKey(const std::string& key, const std::string& fallback = "") const;
    bool hasKey(const std::string& key) const;

    void setIntegerForKey(const std::string& key, int value);
    void setDoubleForKey(const std::string& key, double value);
    void setFloatForKey(const std::string& key, float value);
    void setBoolForKey(const std::string& key, bool value);
    void setStringForKey(const std::string& key, const std::string& value);
    void deleteKey(const std::string& key);

    // Groups the writes until commitBatch into one transaction (nestable).
    void beginBatch();
    void commitBatch();
    // Writes are already durable at each commit; this only tries again the
    // keys of a commit that failed (outside a batch).
    void flush();

    const std::string& path() const { return path_; }
    bool isPersistent() const { return db_ != nullptr; }

private:
    int open(); // an SQLite result code
    int checkAndLoad();
    void close();
    int exec(const char* sql);
    void reportFailure(const char* what, int code);
    void write(const std::string& key, const std::string& type, const std::string& value);
    void markDirty(const std::string& key);
    // Writes every pending key in one transaction; on failure none of them.
    void flushPending();
    int stepOnce(sqlite3_stmt* stmt, const std::string& key,
                 const std::pair<std::string, std::string>* value);
    std::optional<std::pair<std::string, std::string>> find(const std::string& key) const;

    std::string path_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* remove_ = nullptr;
    bool failing_ = false; // a write failed and was logged; quiet until one succeeds
    int batchDepth_ = 0;
    std::set<std::string> pending_; // keys changed in memory and not yet committed
    std::map<std::string, std::pair<std::string, std::string>> values_; // key -> (type, text)
};

// Where the game's store lives on Linux: $ORBLIX_DATA_DIR, else
// $XDG_DATA_HOME/orblix, else ~/.local/share/orblix. The folder is created.
std::string defaultDataDir();

} // namespace eng
