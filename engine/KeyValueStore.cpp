// The key-value store on SQLite.
//
// Durability settings: the journal is a write-ahead log and synchronous is
// NORMAL. In WAL mode a commit appends the transaction's pages and a commit
// frame to the log; a reader (the next start) only sees frames up to the
// last valid commit frame, so a process killed in the middle of a write
// leaves the previous commit intact. NORMAL skips the fsync at every
// commit: a committed transaction is in the operating system's cache and
// survives the process being killed, and only a power cut can take back
// the last commits (never corrupting the file). FULL would pay an fsync
// per save for nothing the game needs, so a save stays well under 2 ms.
#include "engine/KeyValueStore.h"

#include "engine/Log.h"
#include "engine/StoreSalvage.h"
#include "engine/StoredValue.h"
#include "engine/World.h"

#include <sqlite3.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <pwd.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace eng {
namespace {

constexpr const char* kTag = "KeyValueStore";
constexpr const char* kDamagedLog =
    "its log of recent saves is damaged: the saves after the damage cannot be read back";

// Type names stored beside each value.

constexpr const char* kCreateTable = "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY NOT "
                                     "NULL, type TEXT NOT NULL, value TEXT NOT NULL)";

// Opening may wait for another process (a tool reading the store) a while;
// a commit, made while a frame is being built, waits no longer than this
// and otherwise fails and is tried again with the next one.
constexpr int kOpenWaitMs = 2000;
constexpr int kCommitWaitMs = 5;

// Every SQLite database file starts with this header (and is never
// shorter than its 100 bytes).
constexpr char kDatabaseMagic[] = "SQLite format 3";
constexpr std::streamsize kDatabaseHeaderBytes = 100;
constexpr int kWriteVersionAt = 18, kReadVersionAt = 19;

enum class Place { Absent, Empty, Database, NotADatabase, NotAFile };

// What lies at `path`; for a file that is no database, `why` says what is wrong.
Place inspect(const std::string& path, std::string& why)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? Place::Absent : Place::NotAFile;
    if (S_ISLNK(st.st_mode) && ::stat(path.c_str(), &st) != 0) return Place::NotAFile;
    if (!S_ISREG(st.st_mode)) return Place::NotAFile;
    if (st.st_size == 0) return Place::Empty;
    if (st.st_size < kDatabaseHeaderBytes) {
        why = "it is shorter than a database header";
        return Place::NotADatabase;
    }
    char head[kDatabaseHeaderBytes] = {};
    std::ifstream in(path, std::ios::binary);
    if (!in.read(head, sizeof head)) return Place::NotAFile; // cannot be read
    if (std::memcmp(head, kDatabaseMagic, sizeof kDatabaseMagic) != 0) {
        why = "it is not a database";
        return Place::NotADatabase;
    }
    // The versions a reader and a writer need: 1 or 2. Anything else would
    // make SQLite refuse the file, or open it read-only and fail every save.
    for (int at : {kWriteVersionAt, kReadVersionAt})
        if (head[at] != 1 && head[at] != 2) {
            why = "its header is damaged";
            return Place::NotADatabase;
        }
    return Place::Database;
}

std::string timeStamp()
{
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

// Renames `from` to `to`, adding a counter when `to` is taken; where it
// went, "" when there was nothing to move or it could not be moved.
std::string moveAside(const std::string& from, const std::string& to)
{
    std::error_code ec;
    if (!std::filesystem::exists(from, ec)) return "";
    std::string target = to;
    for (int n = 1; std::filesystem::exists(target, ec); ++n)
        target = to + "." + std::to_string(n);
    std::filesystem::rename(from, target, ec);
    if (ec) {
        ENG_LOGE(kTag, "cannot move %s aside: %s", from.c_str(), ec.message().c_str());
        std::filesystem::remove(from, ec);
        return "";
    }
    return target;
}

// A path as the file name of an SQLite URI: bytes other than the safe ones
// percent-encoded.
std::string uriPath(const std::string& path)
{
    std::string out;
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_') {
            out += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

bool isCorruption(int code)
{
    code &= 0xff;
    return code == SQLITE_NOTADB || code == SQLITE_CORRUPT;
}

const char* envOrNull(const char* name)
{
    const char* v = std::getenv(name);
    return (v && *v) ? v : nullptr;
}

} // namespace

KeyValueStore::KeyValueStore() = default;

KeyValueStore::KeyValueStore(const std::string& path, Access access, const std::string& whyReadOnly)
    : path_(path), readOnly_(access == Access::ReadOnly)
{
    if (readOnly_) {
        openReadOnly(whyReadOnly);
        return;
    }
    std::error_code ec;
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);

    int code = SQLITE_OK;
    salvage::Rows fromLog;
    const Place place = inspect(path_, damageWhy_);
    if (place == Place::NotAFile) {
        code = SQLITE_CANTOPEN;
        openProblem_ = path_ + " is not a file that can be read";
    } else if (place == Place::NotADatabase) {
        // SQLite would take a file shorter than its header for a new, empty
        // database and overwrite it: such a file is damaged like any other.
        code = SQLITE_NOTADB;
    } else {
        if (place == Place::Database && salvage::logDropsCommits(path_ + "-wal"))
            fromLog = keepDamagedLog();
        code = open();
    }
    if (code != SQLITE_OK && isCorruption(code)) {
        if (damageWhy_.empty()) damageWhy_ = sqlite3_errstr(code);
        code = startOverFrom(damageWhy_);
    } else if (code == SQLITE_OK && damage_) {
        // The file read back as its last intact commit; the log's later
        // results are put back on top.
        beginBatch();
        for (const auto& [key, row] : fromLog) {
            salvage::Rows held;
            if (auto it = values_.find(key); it != values_.end()) held[key] = it->second;
            if (salvage::mergeResults(held, {{key, row}}) == 0) continue;
            values_[key] = row;
            markDirty(key);
            ++damage_->recovered;
        }
        commitBatch();
    }
    if (code != SQLITE_OK) {
        if (openProblem_.empty()) {
            const std::string folder = folderProblem();
            openProblem_ = "cannot open " + path_ + ": " + (folder.empty() ? reason(code) : folder);
        }
        ENG_LOGE(kTag, "%s; values are kept in memory only", openProblem_.c_str());
        close();
        values_.clear();
    }
}

int KeyValueStore::startOverFrom(const std::string& what)
{
    // Kept for whoever wants to look; what can be read of it goes into a
    // fresh store rather than the game refusing to run or starting at zero.
    std::error_code ec;
    const std::string aside = path_ + ".corrupt-" + timeStamp();
    close();
    const std::string keptAs = moveAside(path_, aside);
    const std::string logAside = moveAside(path_ + "-wal", keptAs + "-wal");
    std::filesystem::remove(path_ + "-shm", ec);

    salvage::Rows rows;
    if (!keptAs.empty()) {
        rows = salvage::readRows(keptAs, path_ + ".salvage");
        salvage::mergeResults(rows, salvage::findResults(keptAs));
        if (!logAside.empty()) salvage::mergeResults(rows, salvage::findResults(logAside));
    }
    const int code = open();
    Damage damage;
    damage.what = what;
    damage.keptAs = keptAs.empty() ? aside : keptAs;
    if (code == SQLITE_OK) {
        beginBatch();
        for (const auto& [key, row] : rows) {
            values_[key] = row;
            markDirty(key);
        }
        commitBatch();
        damage.recovered = rows.size();
    }
    for (const auto& [key, row] : values_)
        if (key != "level" && salvage::isResultKey(key) && getDoubleForKey(key) > 0)
            ++damage.levelsWon;
    ENG_LOGW(kTag, "%s is damaged (%s); moved to %s, %zu values recovered into a fresh store",
             path_.c_str(), what.c_str(), damage.keptAs.c_str(), damage.recovered);
    damage_ = damage;
    return code;
}

salvage::Rows KeyValueStore::keepDamagedLog()
{
    std::error_code ec;
    const std::string aside = path_ + ".corrupt-" + timeStamp();
    std::string target = aside;
    for (int n = 1; std::filesystem::exists(target, ec); ++n)
        target = aside + "." + std::to_string(n);
    std::filesystem::copy_file(path_, target, ec);
    std::filesystem::copy_file(path_ + "-wal", target + "-wal", ec);
    Damage damage;
    damage.what = kDamagedLog;
    damage.keptAs = target;
    damage.logOnly = true;
    salvage::Rows results = salvage::findResults(path_ + "-wal");
    ENG_LOGW(kTag, "%s: %s; the file and its log are copied to %s", path_.c_str(),
             damage.what.c_str(), target.c_str());
    damage_ = damage;
    return results;
}

std::string KeyValueStore::folderProblem() const
{
    // SQLite names the file it was opening when it failed: with the store
    // there, the cause is the files it makes beside it (-wal and -shm).
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path_, ec)) return "";
    std::string folder = std::filesystem::path(path_).parent_path().string();
    if (folder.empty()) folder = ".";
    // Asked, not tried: a file made here could be taken for another game's log.
    if (::access(folder.c_str(), W_OK) == 0) return "";
    return "the folder " + folder + " does not let the store make its log files (" +
           std::filesystem::path(path_).filename().string() +
           "-wal and -shm) beside it: " + std::strerror(errno);
}

std::string KeyValueStore::damageReport() const
{
    if (!damage_) return "";
    const Damage& d = *damage_;
    std::string text = "The saved game was damaged (" + d.what + ").";
    // A reader only tells: the game that owns the store salvages it.
    if (d.keptAs.empty()) return text + " The game will salvage it when it starts.";
    if (d.logOnly) {
        text += d.recovered
                    ? " Recovered from it: " + std::to_string(d.recovered) + " level results."
                    : " Nothing more could be recovered from it.";
    } else if (d.recovered == 0) {
        text += " Nothing could be recovered: the game starts anew.";
    } else {
        text += " Recovered: " + std::to_string(d.recovered) + " saved values, " +
                std::to_string(d.levelsWon) + (d.levelsWon == 1 ? " level" : " levels") + " won.";
    }
    return text + " The old file is kept as " + d.keptAs;
}

void KeyValueStore::openReadOnly(const std::string& whyReadOnly)
{
    openProblem_ = whyReadOnly;
    const Place place = inspect(path_, damageWhy_);
    std::error_code ec;
    // Nothing saved yet (an empty file is one a first start never wrote
    // to): an empty store.
    if (place == Place::Absent) return;
    if (place == Place::Empty && !std::filesystem::exists(path_ + "-wal", ec)) return;
    if (place == Place::Database && salvage::logDropsCommits(path_ + "-wal")) {
        // Told, and left for the program that owns the store to salvage.
        Damage damage;
        damage.what = kDamagedLog;
        damage.logOnly = true;
        damage_ = damage;
        ENG_LOGW(kTag, "%s: %s", path_.c_str(), kDamagedLog);
    }
    int code = place == Place::Database || place == Place::Empty ? open()
               : place == Place::NotAFile                        ? SQLITE_CANTOPEN
                                                                 : SQLITE_NOTADB;
    std::string folder;
    if ((code & 0xff) == SQLITE_CANTOPEN && !(folder = folderProblem()).empty() &&
        !std::filesystem::exists(path_ + "-wal", ec)) {
        // No log to read, and none can be made: the file alone is the whole store.
        close();
        immutable_ = true;
        if ((code = open()) == SQLITE_OK) return;
    }
    if (code == SQLITE_OK) return;
    if (isCorruption(code) && damageWhy_.empty()) damageWhy_ = sqlite3_errstr(code);
    // Whatever is wrong with the file is left for the program that owns it.
    const std::string problem = "cannot read " + path_ + ": " +
                                (!damageWhy_.empty() ? "the store is damaged (" + damageWhy_ + ")"
                                 : !folder.empty()   ? folder
                                                     : reason(code));
    ENG_LOGE(kTag, "%s", problem.c_str());
    if (openProblem_.empty()) openProblem_ = problem;
    close();
    values_.clear();
}

std::string KeyValueStore::reason(int code) const
{
    std::string text = sqlite3_errstr(code);
    const int systemError = db_ ? sqlite3_system_errno(db_) : 0;
    if (systemError != 0) text += std::string(" (") + std::strerror(systemError) + ")";
    return text;
}

std::string KeyValueStore::problem() const
{
    return openProblem_.empty() ? saveProblem_ : openProblem_;
}

KeyValueStore::~KeyValueStore()
{
    // A batch left open, or a save that failed, is still the caller's
    // latest values: one more try.
    flushPending();
    close();
}

KeyValueStore* KeyValueStore::getInstance()
{
    World* world = World::current();
    return world ? &world->store() : nullptr;
}

int KeyValueStore::open()
{
    const int flags = readOnly_ ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    int code = immutable_ ? sqlite3_open_v2(("file:" + uriPath(path_) + "?immutable=1").c_str(),
                                            &db_, flags | SQLITE_OPEN_URI, nullptr)
                          : sqlite3_open_v2(path_.c_str(), &db_, flags, nullptr);
    if (code != SQLITE_OK) return code;
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kOpenWaitMs);
    bool hasTable = false;
    if ((code = checkSchema(hasTable)) != SQLITE_OK) return code;
    if (!readOnly_) {
        const char* setup[] = {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL",
                               kCreateTable};
        for (const char* sql : setup)
            if ((code = exec(sql)) != SQLITE_OK) return code;
    }
    if ((code = checkAndLoad(hasTable || !readOnly_)) != SQLITE_OK) return code;
    sqlite3_busy_timeout(db_, kCommitWaitMs);
    if (readOnly_) return SQLITE_OK;
    code = sqlite3_prepare_v2(db_,
                              "INSERT INTO kv (key, type, value) VALUES (?1, ?2, ?3) "
                              "ON CONFLICT(key) DO UPDATE SET type = ?2, value = ?3",
                              -1, &upsert_, nullptr);
    if (code != SQLITE_OK) return code;
    return sqlite3_prepare_v2(db_, "DELETE FROM kv WHERE key = ?1", -1, &remove_, nullptr);
}

int KeyValueStore::checkSchema(bool& hasTable)
{
    sqlite3_stmt* stmt = nullptr;
    int code = sqlite3_prepare_v2(db_, "SELECT name FROM sqlite_master WHERE type = 'table'", -1,
                                  &stmt, nullptr);
    if (code != SQLITE_OK) return code;
    int tables = 0;
    while ((code = sqlite3_step(stmt)) == SQLITE_ROW) {
        ++tables;
        const unsigned char* name = sqlite3_column_text(stmt, 0);
        if (name && std::strcmp(reinterpret_cast<const char*>(name), "kv") == 0) hasTable = true;
    }
    sqlite3_finalize(stmt);
    if (code != SQLITE_DONE) return code;
    if (tables == 0) return SQLITE_OK; // a new store
    if (!hasTable) {
        damageWhy_ = "its table of values is missing";
        return SQLITE_CORRUPT;
    }
    code = sqlite3_prepare_v2(db_, "SELECT name FROM pragma_table_info('kv') ORDER BY cid", -1,
                              &stmt, nullptr);
    if (code != SQLITE_OK) return code;
    std::string columns;
    while ((code = sqlite3_step(stmt)) == SQLITE_ROW) {
        const unsigned char* name = sqlite3_column_text(stmt, 0);
        columns += std::string(name ? reinterpret_cast<const char*>(name) : "") + ",";
    }
    sqlite3_finalize(stmt);
    if (code != SQLITE_DONE) return code;
    if (columns != "key,type,value,") {
        damageWhy_ = "its table of values has the wrong columns";
        return SQLITE_CORRUPT;
    }
    return SQLITE_OK;
}

int KeyValueStore::checkAndLoad(bool hasTable)
{
    // quick_check reads every page, so damage anywhere is found now rather
    // than at some later save; the store is small enough for that.
    sqlite3_stmt* stmt = nullptr;
    int code = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &stmt, nullptr);
    if (code != SQLITE_OK) return code;
    code = sqlite3_step(stmt);
    bool ok = code == SQLITE_ROW &&
              std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))) == "ok";
    if (code == SQLITE_ROW) code = SQLITE_OK;
    sqlite3_finalize(stmt);
    if (code != SQLITE_OK && code != SQLITE_DONE) return code;
    if (!ok) return SQLITE_CORRUPT;

    values_.clear();
    if (!hasTable) return SQLITE_OK; // read-only, and nothing saved yet
    code = sqlite3_prepare_v2(db_, "SELECT key, type, value FROM kv", -1, &stmt, nullptr);
    if (code != SQLITE_OK) return code;
    while ((code = sqlite3_step(stmt)) == SQLITE_ROW) {
        auto column = [stmt](int i) {
            const unsigned char* text = sqlite3_column_text(stmt, i);
            return text ? std::string(reinterpret_cast<const char*>(text),
                                      static_cast<size_t>(sqlite3_column_bytes(stmt, i)))
                        : std::string();
        };
        values_[column(0)] = {column(1), column(2)};
    }
    sqlite3_finalize(stmt);
    return code == SQLITE_DONE ? SQLITE_OK : code;
}

void KeyValueStore::close()
{
    sqlite3_finalize(upsert_);
    sqlite3_finalize(remove_);
    upsert_ = remove_ = nullptr;
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
}

int KeyValueStore::exec(const char* sql)
{
    return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
}

void KeyValueStore::reportFailure(const char* what, int code)
{
    // One line per run of failures (a full disk would otherwise log every
    // save); the values stay in memory and in pending_ meanwhile.
    saveProblem_ = std::string(what) + " " + path_ + " failed: " + reason(code);
    if (!failing_) ENG_LOGE(kTag, "%s", saveProblem_.c_str());
    failing_ = true;
}

int KeyValueStore::stepOnce(sqlite3_stmt* stmt, const std::string& key,
                            const std::pair<std::string, std::string>* value)
{
    sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (value) {
        const auto& [type, text] = *value;
        sqlite3_bind_text(stmt, 2, type.data(), static_cast<int>(type.size()), SQLITE_STATIC);
        sqlite3_bind_text(stmt, 3, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
    }
    int code = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return code == SQLITE_DONE ? SQLITE_OK : code;
}

void KeyValueStore::flushPending()
{
    if (!db_ || pending_.empty()) return;
    // IMMEDIATE takes the write lock now, so the commit cannot find it taken.
    int code = exec("BEGIN IMMEDIATE");
    for (auto it = pending_.begin(); code == SQLITE_OK && it != pending_.end(); ++it) {
        auto value = values_.find(*it);
        code = value == values_.end() ? stepOnce(remove_, *it, nullptr)
                                      : stepOnce(upsert_, *it, &value->second);
    }
    if (code == SQLITE_OK) code = exec("COMMIT");
    if (code != SQLITE_OK) {
        // All or nothing: the file keeps the last complete save, and these
        // keys go out again with the next one.
        if (!sqlite3_get_autocommit(db_)) exec("ROLLBACK");
        reportFailure("saving", code);
        return;
    }
    pending_.clear();
    failing_ = false;
    saveProblem_.clear();
    ++commits_;
}

std::string defaultDataDir()
{
    std::string dir;
    if (const char* own = envOrNull("ORBLIX_DATA_DIR")) {
        dir = own;
    } else if (const char* xdg = envOrNull("XDG_DATA_HOME"); xdg && xdg[0] == '/') {
        // A relative XDG_DATA_HOME is invalid and must be ignored.
        dir = std::string(xdg) + "/orblix";
    } else {
        const char* home = envOrNull("HOME");
        if (!home) {
            const passwd* pw = getpwuid(getuid());
            home = (pw && pw->pw_dir && *pw->pw_dir) ? pw->pw_dir : nullptr;
        }
        dir = home ? std::string(home) + "/.local/share/orblix" : std::string("orblix-data");
    }
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) ENG_LOGW(kTag, "cannot create data folder %s: %s", dir.c_str(), ec.message().c_str());
    return dir;
}

} // namespace eng
