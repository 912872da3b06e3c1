#include "server/Service.h"

#include "server/AccessLog.h"
#include "server/Endpoints.h"
#include "server/PeriodUpkeep.h"
#include "server/RedisRanks.h"
#include "server/Passwords.h"
#include "server/RequestBody.h"
#include "server/Scores.h"

#include <sodium.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <random>
#include <thread>

namespace server {

namespace {

constexpr std::int64_t kReplayKept = 24 * 60 * 60;

std::string digestHex(std::string_view text)
{
    unsigned char digest[32];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(text.data()),
                       text.size(), nullptr, 0);
    char hex[sizeof digest * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    return hex;
}

// Who a request acts for: its player or device, else (a request that
// makes something new) the address it came from.
std::string requestIdentity(const RequestBody& body, const CallInfo& info)
{
    for (const char* member : {"pid", "did", "devID", "key", "uid"})
        if (auto value = body.peekText(member); value && !value->empty())
            return std::string(member) + ":" + *value;
    return "addr:" + info.clientAddress;
}

// Length-prefixed parts, so that no two different lists join alike.
std::string joined(std::initializer_list<std::string_view> parts)
{
    std::string out;
    for (std::string_view part : parts)
        out += std::to_string(part.size()) + ":" + std::string(part);
    return out;
}

} // namespace

// Database connections, handed to one request at a time: at most
// `size` open at once, each closed after a while unused. A request waits a
// moment for a connection when all are taken, then fails.
class Service::Pool {
public:
    Pool(Database& db, const ServiceSettings& settings)
        : db_(db), size_(std::max(1, settings.poolSize)),
          wait_(std::chrono::milliseconds(settings.poolWaitMillis)),
          idleLimit_(std::chrono::seconds(settings.poolIdleSeconds))
    {
    }

    std::unique_ptr<SqlSession> acquire()
    {
        std::vector<std::unique_ptr<SqlSession>> stale;
        std::unique_ptr<SqlSession> session;
        {
            std::unique_lock lock(mutex_);
            takeStale(stale);
            const auto deadline = Clock::now() + wait_;
            while (idle_.empty() && open_ >= size_) {
                if (available_.wait_until(lock, deadline) == std::cv_status::timeout &&
                    idle_.empty() && open_ >= size_)
                    throw SqlError(SqlError::Kind::Other, "every database connection stayed busy");
            }
            if (!idle_.empty()) {
                session = std::move(idle_.back().session);
                idle_.pop_back();
                return session;
            }
            ++open_;
        }
        try {
            return db_.connect();
        } catch (...) {
            gone();
            throw;
        }
    }

    void release(std::unique_ptr<SqlSession> session)
    {
        if (!session) return;
        if (!session->healthy()) {
            session.reset();
            gone();
            return;
        }
        std::vector<std::unique_ptr<SqlSession>> stale;
        {
            std::lock_guard lock(mutex_);
            idle_.push_back({std::move(session), Clock::now()});
            takeStale(stale);
        }
        available_.notify_one();
    }

private:
    using Clock = std::chrono::steady_clock;
    struct Idle {
        std::unique_ptr<SqlSession> session;
        Clock::time_point since;
    };

    void gone()
    {
        {
            std::lock_guard lock(mutex_);
            --open_;
        }
        available_.notify_one();
    }

    // Moves connections idle too long into `out`, to be closed once the
    // lock is let go. The oldest are at the front.
    void takeStale(std::vector<std::unique_ptr<SqlSession>>& out)
    {
        const auto limit = Clock::now() - idleLimit_;
        std::size_t n = 0;
        while (n < idle_.size() && idle_[n].since < limit)
            ++n;
        for (std::size_t i = 0; i < n; ++i)
            out.push_back(std::move(idle_[i].session));
        idle_.erase(idle_.begin(), idle_.begin() + static_cast<std::ptrdiff_t>(n));
        open_ -= static_cast<int>(n);
    }

    Database& db_;
    const int size_;
    const std::chrono::milliseconds wait_;
    const std::chrono::seconds idleLimit_;
    std::mutex mutex_;
    std::condition_variable available_;
    std::vector<Idle> idle_;
    int open_ = 0;
};

Service::Service(std::unique_ptr<Database> database, ServiceSettings settings)
    : database_(std::move(database)), settings_(std::move(settings)),
      pool_(std::make_unique<Pool>(*database_, settings_))
{
    auto session = pool_->acquire();
    database_->createSchema(*session);
    pool_->release(std::move(session));
    periodUpkeep_ = std::make_unique<PeriodUpkeep>(*database_, [this] { return now(); });
    if (!settings_.ranksUrl.empty())
        ranks_ =
            std::make_unique<RedisRanks>(settings_.ranksUrl, *database_, [this] { return now(); });
}

Service::~Service()
{
    // The threads that use the database go before it.
    ranks_.reset();
    periodUpkeep_.reset();
}

std::int64_t Service::now() const
{
    return static_cast<std::int64_t>(std::time(nullptr)) + settings_.timeOffset;
}

bool Service::knowsPath(const std::string& path) const
{
    return findEndpoint(path) != nullptr;
}

Reply Service::handle(const std::string& path, const std::string& body, const CallInfo& info)
{
    const EndpointRoute* route = findEndpoint(path);
    if (!route) return Reply::failure("There is no such request on this server", 404);
    try {
        const RequestBody request(body);
        CallInfo scoped = info;
        if (!info.requestId.empty()) {
            scoped.replayKey =
                digestHex(joined({path, requestIdentity(request, info), info.requestId}));
            scoped.bodyDigest = digestHex(body);
        }
        Call call{*this, request, scoped};
        return route->handler(call);
    } catch (const PasswordsBusy&) {
        return Reply::failure("The server is busy; please try again shortly", 503);
    } catch (const BadInput& bad) {
        return Reply::failure(std::string("Bad request: ") + bad.what(), 400);
    } catch (const SqlError& error) {
        // The cause goes to the log, its first line only: the database's
        // detail lines may quote a row's values.
        std::string cause = error.what();
        cause = cause.substr(0, cause.find('\n'));
        logServer("database error on " + path + ": " + printable(cause, 300));
        return Reply::failure("The server could not reach its database; please try again later",
                              503);
    } catch (const std::exception&) {
        return Reply::failure("The server failed to answer; please try again later", 500);
    }
}

Reply Service::transact(bool write, const CallInfo& info,
                        const std::function<Reply(SqlSession&)>& work)
{
    constexpr int kAttempts = 12;
    thread_local std::minstd_rand jitter(std::random_device{}());
    const bool replayable = write && !info.replayKey.empty();
    for (int attempt = 1;; ++attempt) {
        std::unique_ptr<SqlSession> session;
        // The score entries this attempt sets, handed to the ranks in Redis
        // before the commit; unsure there when the commit fails after.
        std::vector<ScoreChange> changes;
        takeScoreChanges();
        try {
            session = pool_->acquire();
            // Where every statement sees its own snapshot anyway, a read
            // needs no transaction around its statements: two round trips
            // to the database fewer.
            const bool inTransaction = write || session->readsInTransaction();
            if (inTransaction) session->begin(write);
            if (replayable) {
                // Stored as the body's digest, a space, and the reply.
                const SqlRows stored =
                    session->run("SELECT body FROM replies WHERE request_id = ?", {info.replayKey});
                if (!stored.empty()) {
                    session->rollback();
                    pool_->release(std::move(session));
                    const std::string text = stored[0].text(0);
                    const auto space = text.find(' ');
                    if (space == std::string::npos || text.substr(0, space) != info.bodyDigest)
                        return Reply::failure(
                            "This request id was already used for another request", 409);
                    return Reply::fromBody(text.substr(space + 1));
                }
            }
            Reply reply = work(*session);
            if (reply.succeeded()) {
                if (replayable) {
                    session->run("INSERT INTO replies (request_id, body, at) VALUES (?, ?, ?)",
                                 {info.replayKey, info.bodyDigest + " " + reply.body(), now()});
                    // A request is sent again within moments, not days: now
                    // and then the replies of the day before go.
                    if (jitter() % 256 == 0)
                        session->run("DELETE FROM replies WHERE at < ?", {now() - kReplayKept});
                }
                changes = takeScoreChanges();
                if (ranks_) ranks_->write(changes);
                if (inTransaction) session->commit();
                changes.clear();
            } else {
                session->rollback();
            }
            pool_->release(std::move(session));
            return reply;
        } catch (const SqlError& error) {
            if (ranks_ && !changes.empty()) ranks_->unsure(changes);
            const bool broken = session && !session->healthy();
            if (session) session->rollback();
            pool_->release(std::move(session));
            const bool again = error.kind() != SqlError::Kind::Other || broken;
            if (!again || attempt >= kAttempts) throw;
            std::this_thread::sleep_for(std::chrono::milliseconds(1 + jitter() % (5 * attempt)));
        } catch (...) {
            if (ranks_ && !changes.empty()) ranks_->unsure(changes);
            if (session) session->rollback();
            pool_->release(std::move(session));
            throw;
        }
    }
}

} // namespace server
