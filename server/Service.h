// The game server's work without HTTP: answers one request (an endpoint's
// path and body) from the database. It keeps no state between requests
// beyond idle database connections, so any number of server processes can
// share one PostgreSQL database.
#pragma once

#include "server/Reply.h"
#include "server/Sql.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace server {

class RequestBody;
class RedisRanks;
class PeriodUpkeep;

struct ServiceSettings {
    std::string outboxDir;       // where password mails are written as .eml files
    std::int64_t timeOffset = 0; // seconds added to the clock (tests of days and weeks)
    std::string ranksUrl;        // "redis://HOST:PORT": ranks from Redis; "" = the database
    // Database connections of this process: at most poolSize open, each
    // closed after poolIdleSeconds unused; a request waits at most
    // poolWaitMillis for one.
    int poolSize = 16;
    int poolIdleSeconds = 60;
    int poolWaitMillis = 5000;
    int signUpsPerAddress = 20; // an hour
};

// What a request carries besides its body.
struct CallInfo {
    std::string clientAddress;
    // Optional id the client gives a request so that sending it again
    // cannot apply it twice (the "X-Request-Id" header).
    std::string requestId;
    // Set by Service::handle when there is a request id: the id within its
    // endpoint and the identity the request acts for (player, device, or
    // else the client's address), and a digest of the body. The same id
    // sent by another client, to another endpoint or for another player is
    // another request; the same key with another body is refused.
    std::string replayKey;
    std::string bodyDigest;
};

class Service;

struct Call {
    Service& service;
    const RequestBody& body;
    const CallInfo& info;
};

class Service {
public:
    Service(std::unique_ptr<Database> database, ServiceSettings settings);
    ~Service();

    // The reply to `path`; an unknown path gets a 404 failure.
    Reply handle(const std::string& path, const std::string& body, const CallInfo& info);
    bool knowsPath(const std::string& path) const;

    // Runs `work` in one transaction and commits only when its reply says
    // success; a failure reply rolls everything back. Runs it again when
    // the database reports a conflict with another transaction. A write
    // that carries a request id stores its reply, and the same id later
    // gets that reply again with nothing applied a second time.
    Reply transact(bool write, const CallInfo& info, const std::function<Reply(SqlSession&)>& work);

    std::int64_t now() const;
    const ServiceSettings& settings() const { return settings_; }
    Database& database() { return *database_; }
    // The ranks in Redis, when the service has them.
    RedisRanks* ranks() { return ranks_.get(); }

private:
    class Pool;
    std::unique_ptr<Database> database_;
    ServiceSettings settings_;
    std::unique_ptr<Pool> pool_;
    std::unique_ptr<RedisRanks> ranks_;
    std::unique_ptr<PeriodUpkeep> periodUpkeep_;
};

} // namespace server
