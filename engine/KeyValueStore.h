// The persistent key-value store for player settings and progress.
//
// Crash safety: every set* is its own committed transaction in an SQLite
// database in WAL mode, and a batch (beginBatch/commitBatch, or a Batch
// in scope) commits as one transaction: everything one game event changes
// goes in one batch. A commit that fails (a full disk, another process
// holding the write lock) changes nothing in the file; its keys are
// written again with the next commit, and problem() says why meanwhile. A
// commit never waits more than a few milliseconds for another process's
// lock. A process killed at any moment leaves, on the next open, the
// values of the last completed commit, never a broken store. Reads are
// served from an in-memory copy loaded at open. A file found damaged at
// open (not a database, shorter than a database header, a damaged header,
// failing its integrity check, its table of values missing or of the
// wrong shape) is renamed to <path>.corrupt-<time>, and a fresh store is
// started with every row that can still be read from it and the highest
// results ("level", "level<N>") found anywhere in its bytes. A log (-wal)
// that would silently take back committed saves is copied aside the same
// way, and the results found in it are kept. Either is logged once and
// told by damageReport(). An empty file is a store never written: used as
// new. Something other than a file in its place (a folder, a pipe) is left
// alone and the store works in memory.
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
    enum class Access {
        ReadWrite, // creates the file when needed; every commit goes to disk
        ReadOnly,  // reads the file as it is (none: an empty store); writes stay in memory
    };

    // Opens the store file; on failure the store works in memory only,
    // says so once in the log and in problem(). `whyReadOnly`, for a
    // ReadOnly store that ought to be saving (another program holds the
    // data folder), is what problem() reports.
    explicit KeyValueStore(const std::string& path, Access access = Access::ReadWrite,
                           const std::string& whyReadOnly = "");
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
    // The stored value as a number, or nothing when the key is absent or
    // its value does not read as one ("abc", "", a damaged byte; NaN has no
    // integer value). The get*ForKey readers fall back on the same terms.
    std::optional<int> readInteger(const std::string& key) const;
    std::optional<double> readDouble(const std::string& key) const;
    std::optional<bool> readBool(const std::string& key) const;

    void setIntegerForKey(const std::string& key, int value);
    void setDoubleForKey(const std::string& key, double value);
    void setFloatForKey(const std::string& key, float value);
    void setBoolForKey(const std::string& key, bool value);
    void setStringForKey(const std::string& key, const std::string& value);
    void deleteKey(const std::string& key);

    // Groups the writes until commitBatch into one transaction (nestable).
    void beginBatch();
    void commitBatch();
    // A batch for one scope.
    class Batch {
    public:
        explicit Batch(KeyValueStore& store) : store_(store) { store_.beginBatch(); }
        ~Batch() { store_.commitBatch(); }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        KeyValueStore& store_;
    };
    // Writes are already durable at each commit; this only tries again the
    // keys of a commit that failed (outside a batch).
    void flush();

    const std::string& path() const { return path_; }
    // True when the values were read from a file (a ReadOnly store too).
    bool isPersistent() const { return db_ != nullptr; }
    bool isReadOnly() const { return readOnly_; }
    // Why changes are not reaching the disk: the file could not be opened,
    // the store is read-only against its will, or the last commit failed
    // (cleared by the next one that succeeds). "" when all is saved, and
    // for a store that was made to live in memory.
    std::string problem() const;
    // Commits that reached the file so far.
    size_t commits() const { return commits_; }
    // The store found damaged at open, and what was made of it.
    struct Damage {
        std::string what;     // what was wrong with it
        std::string keptAs;   // where the damaged file (or log) lies now
        size_t recovered = 0; // values carried into the new store
        size_t levelsWon = 0; // of them, levels with a result
        bool logOnly = false; // the file was sound, its log of recent saves not
    };
    const std::optional<Damage>& damage() const { return damage_; }
    // The damage in a few words for the player: what was recovered and
    // where the old file lies; "" when the store opened sound.
    std::string damageReport() const;
    // True when no value is stored.
    bool empty() const { return values_.empty(); }

private:
    void openReadOnly(const std::string& whyReadOnly);
    int open(); // an SQLite result code
    // An SQLite result code in words, with the system's error where there is one.
    std::string reason(int code) const;
    // Whether the file holds the store's one table as it should be; a
    // file without tables is a new store.
    int checkSchema(bool& hasTable);
    int checkAndLoad(bool hasTable);
    // A damaged file is moved aside and what can be read of it carried
    // into a fresh store; the result of opening that.
    int startOverFrom(const std::string& what);
    // A sound file with a log that drops commits: both copied aside, the
    // results the log holds returned.
    std::map<std::string, std::pair<std::string, std::string>> keepDamagedLog();
    // Why a file that exists cannot be opened for writing, when the cause
    // is its folder; "" otherwise.
    std::string folderProblem() const;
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
    bool readOnly_ = false;
    bool immutable_ = false;  // read as a file no one changes: its folder allows no log files
    std::string openProblem_; // why the file is not in use, "" when it is
    std::string saveProblem_; // why the last commit failed, "" when it went through
    std::string damageWhy_;   // what open() found wrong with the file's contents
    std::optional<Damage> damage_;
    size_t commits_ = 0;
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
