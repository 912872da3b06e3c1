// SQLite behind the server's SQL interface: a file in WAL mode, one
// connection per session, statements prepared once per connection.
#include "server/RankCounts.h"
#include "server/Schema.h"
#include "server/Sql.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

namespace server {

namespace {

// Copies the message out of the connection, so it has to run before the statement is reset or the
// handle closed. A null handle falls back to the general text for the code.
SqlError errorOf(sqlite3* db, int code)
{
    // Extended codes keep the primary one in the low byte: SQLITE_BUSY_SNAPSHOT is 517, and 517 &
    // 0xFF is 5, SQLITE_BUSY.
    const int primary = code & 0xFF;
    SqlError::Kind kind = SqlError::Kind::Other;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) kind = SqlError::Kind::Retry;
    // Needs the whole extended code, because the primary SQLITE_CONSTRAINT also covers foreign key
    // and not-null failures, which stay Other.
    if (code == SQLITE_CONSTRAINT_UNIQUE || code == SQLITE_CONSTRAINT_PRIMARYKEY)
        kind = SqlError::Kind::Conflict;
    return SqlError(kind,
                    std::string("sqlite: ") + (db ? sqlite3_errmsg(db) : sqlite3_errstr(code)));
}

class SqliteSession : public SqlSession {
public:
    // `writers` is shared by the sessions of one database: writers of this
    // process queue on it instead of polling SQLite's lock, which would
    // leave a writer asleep for tens of milliseconds. Other processes on
    // the same file still meet the busy timeout.
    // With `checkpointed` another thread moves the log into the file
    // (SqliteDatabase's checkpointer), so that no commit pays for it.
    SqliteSession(const std::string& path, std::mutex& writers, bool checkpointed = false)
        : writers_(writers)
    {
        const int code = sqlite3_open_v2(
            path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
            nullptr);
        if (code != SQLITE_OK) {
            SqlError error = errorOf(db_, code);
            sqlite3_close(db_);
            db_ = nullptr;
            throw error;
        }
        sqlite3_busy_timeout(db_, 10000);
        // WAL with NORMAL keeps every committed transaction through a crash
        // of this process, and the file consistent after any crash.
        exec("PRAGMA journal_mode=WAL");
        exec("PRAGMA synchronous=NORMAL");
        exec("PRAGMA foreign_keys=ON");
        if (checkpointed) exec("PRAGMA wal_autocheckpoint=0");
    }

    ~SqliteSession() override
    {
        // sqlite3_close refuses a connection that still has statements, so the cached ones are
        // finalized first.
        for (auto& [sql, stmt] : statements_)
            sqlite3_finalize(stmt);
        sqlite3_close(db_);
    }

    SqlRows run(std::string_view sql, std::initializer_list<SqlValue> params) override
    {
        sqlite3_stmt* stmt = prepare(sql);
        // A cached statement may still hold its last run and values. The reset comes first because
        // SQLite rejects binding on a statement that is in the middle of a run.
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        int index = 1;
        for (const SqlValue& value : params)
            bind(stmt, index++, value);
        SqlRows rows;
        const int columns = sqlite3_column_count(stmt);
        for (;;) {
            const int code = sqlite3_step(stmt);
            if (code == SQLITE_DONE) break;
            if (code != SQLITE_ROW) {
                // sqlite3_step by default returns only the primary code; errorOf needs the
                // extended one to recognise a taken unique key.
                SqlError error = errorOf(db_, sqlite3_extended_errcode(db_));
                sqlite3_reset(stmt);
                throw error;
            }
            SqlRow row;
            row.values.reserve(columns);
            for (int c = 0; c < columns; ++c) {
                if (sqlite3_column_type(stmt, c) == SQLITE_NULL) {
                    row.values.emplace_back();
                } else {
                    // The text is fetched before its length: fetching may convert a number to
                    // text, and sqlite3_column_bytes then counts the converted form.
                    const auto* text = sqlite3_column_text(stmt, c);
                    row.values.emplace_back(std::string(reinterpret_cast<const char*>(text),
                                                        sqlite3_column_bytes(stmt, c)));
                }
            }
            rows.push_back(std::move(row));
        }
        sqlite3_reset(stmt);
        return rows;
    }

    void begin(bool write) override
    {
        if (write) writing_ = std::unique_lock(writers_);
        try {
            exec(write ? "BEGIN IMMEDIATE" : "BEGIN");
        } catch (...) {
            if (writing_.owns_lock()) writing_.unlock();
            throw;
        }
    }
    void commit() override
    {
        exec("COMMIT");
        if (writing_.owns_lock()) writing_.unlock();
    }
    void rollback() noexcept override
    {
        if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        if (writing_.owns_lock()) writing_.unlock();
    }
    bool healthy() const override { return db_ != nullptr; }
    bool countsRanks() const override { return true; }

    void exec(const std::string& sql)
    {
        const int code = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
        if (code != SQLITE_OK) throw errorOf(db_, sqlite3_extended_errcode(db_));
    }

private:
    // Caches by the statement's text, so varying values belong in placeholders: each new text adds
    // an entry that lives as long as the session.
    sqlite3_stmt* prepare(std::string_view sql)
    {
        auto it = statements_.find(sql);
        if (it != statements_.end()) return it->second;
        sqlite3_stmt* stmt = nullptr;
        const int code =
            sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr);
        if (code != SQLITE_OK) throw errorOf(db_, code);
        statements_.emplace(std::string(sql), stmt);
        return stmt;
    }

    static void bind(sqlite3_stmt* stmt, int index, const SqlValue& value)
    {
        if (std::holds_alternative<std::nullptr_t>(value)) {
            sqlite3_bind_null(stmt, index);
        } else if (const auto* i = std::get_if<std::int64_t>(&value)) {
            sqlite3_bind_int64(stmt, index, *i);
        } else if (const auto* d = std::get_if<double>(&value)) {
            sqlite3_bind_double(stmt, index, *d);
        } else {
            const auto& s = std::get<std::string>(value);
            // SQLITE_TRANSIENT makes SQLite take its own copy, so the statement does not depend on
            // the caller's string.
            sqlite3_bind_text(stmt, index, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        }
    }

    sqlite3* db_ = nullptr;
    std::map<std::string, sqlite3_stmt*, std::less<>> statements_;
    std::mutex& writers_;
    std::unique_lock<std::mutex> writing_;
};

class SqliteDatabase : public Database {
public:
    explicit SqliteDatabase(std::string path) : path_(std::move(path)) {}
    ~SqliteDatabase() override
    {
        {
            std::lock_guard lock(checkpointMutex_);
            stopping_ = true;
        }
        checkpointWake_.notify_all();
        if (checkpointer_.joinable()) checkpointer_.join();
    }

    std::unique_ptr<SqlSession> connect() override
    {
        return std::make_unique<SqliteSession>(path_, writers_, checkpointer_.joinable());
    }

    void createSchema(SqlSession& session) override
    {
        auto& s = static_cast<SqliteSession&>(session);
        s.exec(schemaStatements("INTEGER PRIMARY KEY AUTOINCREMENT", "REAL"));
        // The rank counts, brought up to the scores when they are missing
        // or behind; one process at a time.
        s.exec(sqliteRankCountStatements());
        s.begin(true);
        try {
            refreshRankCounts(s);
            s.commit();
        } catch (...) {
            s.rollback();
            throw;
        }
        startCheckpointer();
    }

    std::string checkIntegrity(SqlSession& session) override
    {
        const SqlRows rows = session.run("PRAGMA integrity_check");
        std::string result;
        for (const SqlRow& row : rows)
            result += (result.empty() ? "" : "; ") + row.text(0);
        return result;
    }

    std::string describe() const override { return "sqlite:" + path_; }

private:
    // A commit that fills the log past SQLite's threshold would otherwise
    // copy the log into the file itself, holding the write lock for
    // milliseconds while every other writer waits. Here a thread of its own
    // does that every few milliseconds without taking the write lock.
    void startCheckpointer()
    {
        if (checkpointer_.joinable()) return;
        auto session = std::make_unique<SqliteSession>(path_, writers_, true);
        checkpointer_ = std::thread([this, session = std::move(session)] {
            std::unique_lock lock(checkpointMutex_);
            while (!checkpointWake_.wait_for(lock, std::chrono::milliseconds(20),
                                             [this] { return stopping_; })) {
                lock.unlock();
                try {
                    session->exec("PRAGMA wal_checkpoint(PASSIVE)");
                } catch (const SqlError&) {
                    // Busy with another checkpointer: the next round goes on.
                }
                lock.lock();
            }
        });
    }

    std::string path_;
    std::mutex writers_;
    std::mutex checkpointMutex_;
    std::condition_variable checkpointWake_;
    bool stopping_ = false;
    std::thread checkpointer_;
};

} // namespace

std::unique_ptr<Database> openSqliteDatabase(const std::string& path)
{
    const auto parent = std::filesystem::path(path).parent_path();
    std::error_code ec;
    // An error here is not raised; without the directory, opening the file in connect() fails and
    // reports it.
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    // The file holds password hashes and player ids: its owner's alone
    // (SQLite gives its journal files the same mode).
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    // An existing file makes O_EXCL fail, which leaves its content and mode as they were.
    if (fd >= 0) ::close(fd);
    return std::make_unique<SqliteDatabase>(path);
}

} // namespace server
