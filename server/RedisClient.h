// A few connections to one Redis server, shared by the request threads:
// commands go out in pipelines and every argument travels as its own
// binary-safe string, never pasted into a command text. A server that does
// not answer within the timeout counts as down for a short while, so that
// requests fall back at once instead of each waiting out the timeout.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct redisContext;

namespace server {

struct RedisReply {
    enum class Type { Nil, Integer, Text, Status, Error, Array };
    Type type = Type::Nil;
    std::int64_t integer = 0;
    std::string text; // text, status or error
    std::vector<RedisReply> elements;
};

using RedisCommand = std::vector<std::string>;

class RedisClient {
public:
    // "redis://HOST:PORT"; throws std::invalid_argument for another form.
    explicit RedisClient(const std::string& url,
                         std::chrono::milliseconds timeout = std::chrono::milliseconds(250));
    ~RedisClient();
    RedisClient(const RedisClient&) = delete;
    RedisClient& operator=(const RedisClient&) = delete;

    // The replies of the commands, in order; nothing when the server could
    // not be reached or a connection broke on the way.
    std::optional<std::vector<RedisReply>> pipeline(const std::vector<RedisCommand>& commands);
    std::string describe() const { return "redis://" + host_ + ":" + std::to_string(port_); }

private:
    redisContext* acquire();
    void release(redisContext* context);

    std::string host_;
    int port_ = 0;
    std::chrono::milliseconds timeout_;
    std::mutex mutex_;
    std::vector<redisContext*> idle_;
    std::chrono::steady_clock::time_point downUntil_{};
};

} // namespace server
