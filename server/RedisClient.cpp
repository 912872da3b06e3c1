/*
 * Borrows a connection from an idle pool or opens one, queues a batch of commands on it, reads
 * back one reply per command and returns the connection to the pool. pipeline() drives this
 * through acquire() and release(), and convert() copies the hiredis replies into values that
 * outlive them. The mutex guards the idle list and the downUntil_ time, not the network traffic,
 * so threads can wait on different connections at once.
 */
#include "server/RedisClient.h"

#include <hiredis/hiredis.h>

#include <cstdlib>
#include <stdexcept>

namespace server {

namespace {

constexpr auto kDownFor = std::chrono::milliseconds(200);
constexpr std::size_t kIdleKept = 64;

// Copies rather than points into the reply, because pipeline() frees it right after. Text is taken
// by length, so zero bytes survive, and a type without a case becomes Nil.
RedisReply convert(const redisReply* reply)
{
    RedisReply out;
    switch (reply->type) {
    case REDIS_REPLY_INTEGER:
        out.type = RedisReply::Type::Integer;
        out.integer = reply->integer;
        break;
    case REDIS_REPLY_STRING:
        out.type = RedisReply::Type::Text;
        out.text.assign(reply->str, reply->len);
        break;
    case REDIS_REPLY_STATUS:
        out.type = RedisReply::Type::Status;
        out.text.assign(reply->str, reply->len);
        break;
    case REDIS_REPLY_ERROR:
        out.type = RedisReply::Type::Error;
        out.text.assign(reply->str, reply->len);
        break;
    case REDIS_REPLY_ARRAY:
        out.type = RedisReply::Type::Array;
        for (std::size_t i = 0; i < reply->elements; ++i)
            out.elements.push_back(convert(reply->element[i]));
        break;
    default:
        out.type = RedisReply::Type::Nil;
    }
    return out;
}

// Splits into seconds and leftover microseconds: 1500 ms gives 1 s and 500000 us.
timeval timevalOf(std::chrono::milliseconds ms)
{
    return timeval{static_cast<time_t>(ms.count() / 1000),
                   static_cast<suseconds_t>((ms.count() % 1000) * 1000)};
}

} // namespace

RedisClient::RedisClient(const std::string& url, std::chrono::milliseconds timeout)
    : timeout_(timeout)
{
    const std::string prefix = "redis://";
    // Without a port the last colon is the one at index 5, inside the 8-character prefix, so the
    // length comparison turns such a URL down.
    const auto colon = url.rfind(':');
    if (url.rfind(prefix, 0) != 0 || colon == std::string::npos || colon < prefix.size())
        throw std::invalid_argument("--ranks takes redis://HOST:PORT");
    host_ = url.substr(prefix.size(), colon - prefix.size());
    const std::string port = url.substr(colon + 1);
    char* end = nullptr;
    const long number = std::strtol(port.c_str(), &end, 10);
    if (host_.empty() || port.empty() || *end != '\0' || number < 1 || number > 65535)
        throw std::invalid_argument("--ranks takes redis://HOST:PORT");
    port_ = static_cast<int>(number);
}

RedisClient::~RedisClient()
{
    for (redisContext* context : idle_)
        redisFree(context);
}

redisContext* RedisClient::acquire()
{
    {
        std::lock_guard lock(mutex_);
        if (!idle_.empty()) {
            redisContext* context = idle_.back();
            idle_.pop_back();
            return context;
        }
        // Comes after the idle list, so a pooled connection is still used during the down time.
        if (std::chrono::steady_clock::now() < downUntil_) return nullptr;
    }
    // Connects without holding the mutex, since this can take the whole timeout and would hold up
    // the other threads.
    redisContext* context = redisConnectWithTimeout(host_.c_str(), port_, timevalOf(timeout_));
    if (context && !context->err && redisSetTimeout(context, timevalOf(timeout_)) == REDIS_OK)
        return context;
    if (context) redisFree(context);
    std::lock_guard lock(mutex_);
    downUntil_ = std::chrono::steady_clock::now() + kDownFor;
    return nullptr;
}

// Expects a context whose replies have all been read, or one with err set: leftovers would reach
// the next borrower as answers to its own commands.
void RedisClient::release(redisContext* context)
{
    std::lock_guard lock(mutex_);
    if (context->err || idle_.size() >= kIdleKept) {
        redisFree(context);
        return;
    }
    idle_.push_back(context);
}

// Nothing is returned after a break even if the server already carried out some commands. An error
// reply does not stop the batch; it comes back as Type::Error in its place.
std::optional<std::vector<RedisReply>>
RedisClient::pipeline(const std::vector<RedisCommand>& commands)
{
    redisContext* context = acquire();
    if (!context) return std::nullopt;
    std::vector<const char*> argv;
    std::vector<std::size_t> lengths;
    for (const RedisCommand& command : commands) {
        argv.clear();
        lengths.clear();
        for (const std::string& arg : command) {
            argv.push_back(arg.data());
            lengths.push_back(arg.size());
        }
        // hiredis copies the arguments into its output buffer, so argv and lengths can be reused
        // for the next command.
        redisAppendCommandArgv(context, static_cast<int>(argv.size()), argv.data(), lengths.data());
    }
    std::vector<RedisReply> replies;
    replies.reserve(commands.size());
    for (std::size_t i = 0; i < commands.size(); ++i) {
        void* raw = nullptr;
        if (redisGetReply(context, &raw) != REDIS_OK || !raw) {
            // The connection is broken (context->err is set): dropped.
            if (raw) freeReplyObject(raw);
            release(context);
            std::lock_guard lock(mutex_);
            downUntil_ = std::chrono::steady_clock::now() + kDownFor;
            // The idle connections lead to the same server and may be dead too, so they are not
            // left for later requests to fail on.
            for (redisContext* idle : idle_)
                redisFree(idle);
            idle_.clear();
            return std::nullopt;
        }
        replies.push_back(convert(static_cast<redisReply*>(raw)));
        freeReplyObject(raw);
    }
    release(context);
    return replies;
}

} // namespace server
