#include "server/Service.h"

#include "server/Endpoints.h"
#include "server/PeriodUpkeep.h"
#include "server/RedisRanks.h"
#include "server/RequestBody.h"
#include "server/Scores.h"

#include <chrono>
#include <ctime>
#include <random>
#include <thread>

namespace server {

namespace {
constexpr std::int64_t kReplayKept = 24 * 60 * 60;
} // namespace

// Idle connections, handed to one request at a time.
class Service::Pool {
public:
    explicit Pool(Database& db) : db_(db) {}

    std::unique_ptr<SqlSession> acquire()
    {
        {
            std::lock_guard lock(mutex_);
            if (!idle_.empty()) {
                auto session = std::move(idle_.back());
                idle_.pop_back();
                return session;
            }
        }
        return db_.connect();
    }

    void release(std::unique_ptr<SqlSession> session)
    {
        if (!session || !session->healthy()) return;
        std::lock_guard lock(mutex_);
        idle_.push_back(std::move(session));
    }

private:
    Database& db_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<SqlSession>> idle_;
};

Service::Service(std::unique_ptr<Database> database, ServiceSettings settings)
    : database_(std::move(database)), settings_(std::move(settings)),
      pool_(std::make_unique<Pool>(*database_))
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
        Call call{*this, request, info};
        return route->handler(call);
    } catch (const BadInput& bad) {
        return Reply::failure(std::string("Bad request: ") + bad.what(), 400);
    } catch (const SqlError&) {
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
    const bool replayable = write && !info.requestId.empty();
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
                const SqlRows stored =
                    session->run("SELECT body FROM replies WHERE request_id = ?", {info.requestId});
                if (!stored.empty()) {
                    session->rollback();
                    pool_->release(std::move(session));
                    return Reply::fromBody(stored[0].text(0));
                }
            }
            Reply reply = work(*session);
            if (reply.succeeded()) {
                if (replayable) {
                    session->run("INSERT INTO replies (request_id, body, at) VALUES (?, ?, ?)",
                                 {info.requestId, reply.body(), now()});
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
