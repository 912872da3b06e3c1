// The server's view of a SQL database: one session per connection, rows of
// text values, and errors that say whether trying again may help. SQLite
// and PostgreSQL sit behind it (SqliteDatabase.cpp, PostgresDatabase.cpp);
// every statement is written with "?" placeholders and its values are
// bound, never pasted into the text.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace server {

using SqlValue = std::variant<std::nullptr_t, std::int64_t, double, std::string>;

class SqlRow {
public:
    std::vector<std::optional<std::string>> values;

    bool isNull(std::size_t i) const { return !values.at(i).has_value(); }
    std::string text(std::size_t i) const { return values.at(i).value_or(std::string()); }
    std::int64_t integer(std::size_t i) const;
    double real(std::size_t i) const;
};
using SqlRows = std::vector<SqlRow>;

class SqlError : public std::runtime_error {
public:
    enum class Kind {
        Other,
        Conflict, // a unique key was taken by another transaction
        Retry,    // busy, locked, serialisation failure: the whole transaction may be run again
    };
    SqlError(Kind kind, const std::string& what) : std::runtime_error(what), kind_(kind) {}
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

// One connection, used by one thread at a time.
class SqlSession {
public:
    virtual ~SqlSession() = default;
    // Runs one statement with its values bound to the "?" placeholders in
    // order; returns the rows it produced. Throws SqlError.
    virtual SqlRows run(std::string_view sql, std::initializer_list<SqlValue> params = {}) = 0;
    // `write` takes the write lock at once where the database has one, so
    // that two writers never deadlock upgrading a read lock.
    virtual void begin(bool write) = 0;
    virtual void commit() = 0;
    // Never throws; a broken connection is reported by healthy().
    virtual void rollback() noexcept = 0;
    virtual bool healthy() const = 0;
    // The database keeps counts of score entries over score ranges
    // (RankCounts.h), so ranks need no count of the entries themselves.
    virtual bool countsRanks() const { return false; }
    // A read of several statements needs begin() and commit() to see one
    // state of the database (false where each statement sees its own
    // snapshot inside a transaction too).
    virtual bool readsInTransaction() const { return true; }
};

class Database {
public:
    virtual ~Database() = default;
    // A new connection; throws SqlError when the database cannot be reached.
    virtual std::unique_ptr<SqlSession> connect() = 0;
    // Creates the tables that do not exist yet.
    virtual void createSchema(SqlSession& session) = 0;
    // The integrity check of the storage itself: "ok" or what is wrong.
    virtual std::string checkIntegrity(SqlSession& session) = 0;
    // What the log may say about the database: no password.
    virtual std::string describe() const = 0;
};

// "sqlite:PATH" or "postgresql://..." (also "postgres://..."); throws
// std::invalid_argument for another form.
std::unique_ptr<Database> openDatabase(const std::string& url);
// Whether a PostgreSQL address carries a password (user:password@ or a
// password= parameter).
bool urlHoldsPassword(const std::string& url);

} // namespace server
