// PostgreSQL behind the server's SQL interface, through libpq. Statements
// are prepared once per connection; "?" placeholders become $1, $2, ...
// and every value travels as a bound parameter.
#include "server/RankCounts.h"
#include "server/Schema.h"
#include "server/Sql.h"

#include <libpq-fe.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <thread>

namespace server {

namespace {

// "?" outside quoted literals becomes "$n".
std::string numberedPlaceholders(std::string_view sql)
{
    std::string out;
    out.reserve(sql.size() + 16);
    int n = 0;
    bool quoted = false;
    for (char c : sql) {
        // A doubled quote inside a literal flips the flag twice and so leaves it right. "a = ? AND
        // b = '?' AND c = ?" becomes "a = $1 AND b = '?' AND c = $2".
        if (c == '\'') quoted = !quoted;
        if (c == '?' && !quoted) {
            out += '$' + std::to_string(++n);
        } else {
            out += c;
        }
    }
    return out;
}

SqlError errorOf(PGconn* conn, PGresult* result)
{
    // Without a result, as after a failed connect, there is no SQLSTATE: the kind stays Other and
    // the text comes from the connection.
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const std::string code = state ? state : "";
    SqlError::Kind kind = SqlError::Kind::Other;
    // 23505 is a unique violation. The codes below are a serialization failure, a deadlock and a
    // lock that was not available, which may succeed when the transaction is run again.
    if (code == "23505") kind = SqlError::Kind::Conflict;
    if (code == "40001" || code == "40P01" || code == "55P03") kind = SqlError::Kind::Retry;
    std::string message = result ? PQresultErrorMessage(result) : PQerrorMessage(conn);
    while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
        message.pop_back();
    return SqlError(kind, "postgresql: " + message);
}

// Every post rewrites its three score rows. Room left on each page lets a
// post that keeps the score (only the time changes, which no index holds)
// stay on its page without touching an index, and the table is vacuumed
// after 2 % of its rows changed instead of 20 %, so that dead rows never
// pile up between vacuums. Changing these settings only takes a moment.
const char* scoreStorageStatement()
{
    return "ALTER TABLE scores SET (fillfactor = 80, autovacuum_vacuum_scale_factor = 0.02, "
           "autovacuum_vacuum_threshold = 1000, autovacuum_vacuum_cost_delay = 0, "
           "autovacuum_analyze_scale_factor = 0.02)";
}

// Owns one libpq result and clears it on every way out, including the throws below. Copying is off
// because two owners would clear it twice.
class PgResult {
public:
    explicit PgResult(PGresult* r) : r_(r) {}
    ~PgResult() { PQclear(r_); }
    PgResult(const PgResult&) = delete;
    PgResult& operator=(const PgResult&) = delete;
    PGresult* get() const { return r_; }

private:
    PGresult* r_;
};

class PostgresSession : public SqlSession {
public:
    explicit PostgresSession(const std::string& url) : conn_(PQconnectdb(url.c_str()))
    {
        if (PQstatus(conn_) != CONNECTION_OK) {
            // The message is read before PQfinish frees the connection that holds it. The
            // destructor does not run when a constructor throws, so the connection is closed here.
            SqlError error = errorOf(conn_, nullptr);
            PQfinish(conn_);
            conn_ = nullptr;
            throw error;
        }
        // Keeps notices, for instance of an IF NOT EXISTS that finds its object, from reaching
        // stderr through libpq's default handler.
        exec("SET client_min_messages TO warning");
    }
    ~PostgresSession() override { PQfinish(conn_); }

    SqlRows run(std::string_view sql, std::initializer_list<SqlValue> params) override
    {
        const std::string& name = prepare(sql);
        std::vector<std::string> texts;
        std::vector<const char*> values;
        texts.reserve(params.size());
        for (const SqlValue& value : params) {
            if (std::holds_alternative<std::nullptr_t>(value)) {
                // NULL gets an empty filler so that texts and params keep the same positions; the
                // second loop tells the two apart.
                texts.emplace_back();
            } else if (const auto* i = std::get_if<std::int64_t>(&value)) {
                texts.push_back(std::to_string(*i));
            } else if (const auto* d = std::get_if<double>(&value)) {
                char buf[40];
                // 17 significant digits let a double be read back exactly: 0.1 travels as
                // 0.10000000000000001.
                std::snprintf(buf, sizeof buf, "%.17g", *d);
                texts.emplace_back(buf);
            } else {
                texts.push_back(std::get<std::string>(value));
            }
        }
        // Pointers are taken only once texts is complete, since a growing vector could move its
        // strings. A null pointer is SQL NULL to libpq, while an empty string stays an empty
        // string.
        std::size_t k = 0;
        for (const SqlValue& value : params) {
            values.push_back(std::holds_alternative<std::nullptr_t>(value) ? nullptr
                                                                           : texts[k].c_str());
            ++k;
        }
        // The null lengths and formats send every parameter as text, and the final 0 asks for text
        // results.
        PgResult result(PQexecPrepared(conn_, name.c_str(), static_cast<int>(values.size()),
                                       values.data(), nullptr, nullptr, 0));
        const auto status = PQresultStatus(result.get());
        // A SELECT ends in TUPLES_OK even with no rows; a plain INSERT ends in COMMAND_OK and has
        // no rows or columns, so it returns an empty list.
        if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
            throw errorOf(conn_, result.get());
        SqlRows rows;
        const int count = PQntuples(result.get());
        const int columns = PQnfields(result.get());
        rows.reserve(count);
        for (int r = 0; r < count; ++r) {
            SqlRow row;
            row.values.reserve(columns);
            for (int c = 0; c < columns; ++c) {
                // PQgetvalue gives an empty string for NULL as well, so only this call can tell
                // the two apart.
                if (PQgetisnull(result.get(), r, c)) {
                    row.values.emplace_back();
                } else {
                    row.values.emplace_back(std::string(PQgetvalue(result.get(), r, c),
                                                        PQgetlength(result.get(), r, c)));
                }
            }
            rows.push_back(std::move(row));
        }
        return rows;
    }

    void begin(bool) override { exec("BEGIN"); }
    void commit() override { exec("COMMIT"); }
    void rollback() noexcept override
    {
        if (conn_ && PQtransactionStatus(conn_) != PQTRANS_IDLE) PQclear(PQexec(conn_, "ROLLBACK"));
    }
    bool healthy() const override { return conn_ && PQstatus(conn_) == CONNECTION_OK; }
    bool countsRanks() const override { return true; }
    // Read committed: each statement has its own snapshot in any case.
    bool readsInTransaction() const override { return false; }

    // For statements without parameters. PQexec accepts several statements in one string, which a
    // prepared statement does not.
    void exec(const std::string& sql)
    {
        PgResult result(PQexec(conn_, sql.c_str()));
        const auto status = PQresultStatus(result.get());
        if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
            throw errorOf(conn_, result.get());
    }

private:
    // Returns the server-side name for this SQL text, preparing it on first use. The text is the
    // key, so values written into it instead of "?" would add a statement for each value. The
    // reference stays valid because map entries don't move.
    const std::string& prepare(std::string_view sql)
    {
        auto it = names_.find(sql);
        if (it != names_.end()) return it->second;
        // Names run s0, s1 and so on. The entry is added only after the server accepted the
        // statement, so a failed one leaves its name free for the next.
        const std::string name = "s" + std::to_string(names_.size());
        PgResult result(
            PQprepare(conn_, name.c_str(), numberedPlaceholders(sql).c_str(), 0, nullptr));
        if (PQresultStatus(result.get()) != PGRES_COMMAND_OK) throw errorOf(conn_, result.get());
        return names_.emplace(std::string(sql), name).first->second;
    }

    PGconn* conn_;
    std::map<std::string, std::string, std::less<>> names_;
};

class PostgresDatabase : public Database {
public:
    explicit PostgresDatabase(std::string url) : url_(std::move(url)) {}
    ~PostgresDatabase() override
    {
        {
            std::lock_guard lock(foldMutex_);
            stopping_ = true;
        }
        foldWake_.notify_all();
        if (folder_.joinable()) folder_.join();
    }

    std::unique_ptr<SqlSession> connect() override
    {
        return std::make_unique<PostgresSession>(url_);
    }

    void createSchema(SqlSession& session) override
    {
        auto& s = static_cast<PostgresSession&>(session);
        // Several server processes may start together: one creates, the
        // others wait and then find everything there.
        s.exec("SELECT pg_advisory_lock(4207301)");
        try {
            s.exec(schemaStatements("BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY",
                                    "DOUBLE PRECISION"));
            s.exec(scoreStorageStatement());
            s.exec(postgresRankCountStatements());
        } catch (...) {
            s.exec("SELECT pg_advisory_unlock(4207301)");
            throw;
        }
        s.exec("SELECT pg_advisory_unlock(4207301)");
        refreshCounts(s);
        startFolding();
    }

    // Tells only whether the server answers a query; no stored data is examined.
    std::string checkIntegrity(SqlSession& session) override
    {
        const SqlRows rows = session.run("SELECT 1");
        return rows.size() == 1 ? "ok" : "no answer";
    }

    // Host and database only: the user's password may be in the address.
    std::string describe() const override
    {
        std::string rest = url_.substr(url_.find("://") + 3);
        if (const auto at = rest.rfind('@'); at != std::string::npos) rest = rest.substr(at + 1);
        if (const auto q = rest.find('?'); q != std::string::npos) rest = rest.substr(0, q);
        return "postgresql://" + rest;
    }

private:
    // The rank counts brought up to the scores when missing or behind, seen
    // in one snapshot while no other server folds: posts that commit
    // meanwhile leave rows of changes this snapshot does not see, and those
    // count on top.
    static void refreshCounts(PostgresSession& s)
    {
        // The turn first, then the snapshot: one taken while waiting for
        // the turn would miss the fold that held it.
        s.exec("SELECT pg_advisory_lock(4207302)");
        try {
            s.exec("BEGIN ISOLATION LEVEL REPEATABLE READ");
            refreshRankCounts(s);
            s.exec("COMMIT");
        } catch (...) {
            s.rollback();
            s.exec("SELECT pg_advisory_unlock(4207302)");
            throw;
        }
        s.exec("SELECT pg_advisory_unlock(4207302)");
    }

    // The rows of changes are added into the counts a few times a second,
    // so that a rank reads few of them.
    void startFolding()
    {
        if (folder_.joinable()) return;
        folder_ = std::thread([this] {
            std::unique_ptr<PostgresSession> session;
            std::unique_lock lock(foldMutex_);
            while (!foldWake_.wait_for(lock, std::chrono::milliseconds(200),
                                       [this] { return stopping_; })) {
                lock.unlock();
                try {
                    if (!session || !session->healthy())
                        session = std::make_unique<PostgresSession>(url_);
                    foldRankCountDeltas(*session);
                } catch (const SqlError&) {
                    session.reset(); // the database is away: the next round tries again
                }
                lock.lock();
            }
        });
    }

    std::string url_;
    std::mutex foldMutex_;
    std::condition_variable foldWake_;
    bool stopping_ = false;
    std::thread folder_;
};

} // namespace

std::unique_ptr<Database> openPostgresDatabase(const std::string& url)
{
    return std::make_unique<PostgresDatabase>(url);
}

} // namespace server
