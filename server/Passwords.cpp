/*
 * Turns passwords into Argon2id text and checks them against such text, with the costly part done
 * on a fixed set of worker threads. A caller packs its work into a job, the pool queues or refuses
 * it, and the caller blocks until a worker has run it and the result or exception comes back. The
 * pool is built from the configured settings at its first use, so configuring must come before
 * that. A check takes its costs from the stored text, not from the settings.
 */
#include "server/Passwords.h"

#include <argon2.h>
#include <sodium.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace server {

namespace {

constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kHashBytes = 32;
// Hashes asking for more memory than this are refused outright: no stored
// text may make the server take gigabytes.
constexpr std::uint32_t kMaxMemoryKib = 256 * 1024;

// The hashing memory of one pool thread, kept from one hash to the next:
// mapping and unmapping tens of MiB for every hash costs more than the
// hash's own work.
thread_local std::uint8_t* threadMemory = nullptr;
thread_local std::size_t threadMemoryBytes = 0;

// Argon2's allocation callback, run on the thread that hashes. The block only grows: a smaller
// request reuses it as it is, and a larger one frees it first, since nothing in it is needed
// between hashes.
int allocateMemory(std::uint8_t** memory, std::size_t bytes)
{
    if (bytes > threadMemoryBytes) {
        std::free(threadMemory);
        threadMemory = static_cast<std::uint8_t*>(std::aligned_alloc(64, (bytes + 63) / 64 * 64));
        // After a failure the size drops to 0, so the next request tries again instead of handing
        // out a null block.
        threadMemoryBytes = threadMemory ? bytes : 0;
        if (!threadMemory) return ARGON2_MEMORY_ALLOCATION_ERROR;
    }
    *memory = threadMemory;
    return ARGON2_OK;
}

// Argon2 rejects an allocation callback that comes without a free callback, so this one exists and
// does nothing; work() frees the block when its thread ends.
void keepMemory(std::uint8_t*, std::size_t) {}

struct Parameters {
    std::uint32_t memoryKib = 0, passes = 0, lanes = 0;
    std::vector<std::uint8_t> salt, hash;
};

std::string base64(const std::uint8_t* data, std::size_t size)
{
    // The length counts the closing NUL, which the resize below cuts off: 16 bytes give 23, then
    // 22 characters.
    std::string out(sodium_base64_encoded_len(size, sodium_base64_VARIANT_ORIGINAL_NO_PADDING),
                    '\0');
    sodium_bin2base64(out.data(), out.size(), data, size,
                      sodium_base64_VARIANT_ORIGINAL_NO_PADDING);
    out.resize(std::strlen(out.c_str()));
    return out;
}

std::optional<std::vector<std::uint8_t>> unbase64(std::string_view text)
{
    std::vector<std::uint8_t> out(text.size());
    std::size_t size = 0;
    // With no end pointer given, decoding fails unless the whole text is base64, so trailing
    // characters are not ignored.
    if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &size, nullptr,
                          sodium_base64_VARIANT_ORIGINAL_NO_PADDING) != 0)
        return std::nullopt;
    out.resize(size);
    return out;
}

// Takes a prefix and a number off the front of `text`: "$m=19456,t=2" read with "$m=" gives 19456
// and leaves ",t=2". On failure `out` is untouched, but the prefix may already be gone.
bool readNumber(std::string_view& text, std::string_view prefix, std::uint32_t& out)
{
    if (!text.starts_with(prefix)) return false;
    text.remove_prefix(prefix.size());
    std::uint64_t value = 0;
    std::size_t digits = 0;
    // Ten digits cover every 32-bit value and cannot overflow 64 bits; an eleventh stays in `text`
    // and fails the caller's next prefix.
    while (digits < text.size() && digits < 10 && text[digits] >= '0' && text[digits] <= '9')
        value = value * 10 + static_cast<std::uint64_t>(text[digits++] - '0');
    if (digits == 0 || value > 0xFFFFFFFFu) return false;
    text.remove_prefix(digits);
    out = static_cast<std::uint32_t>(value);
    return true;
}

// "$argon2id$v=19$m=M,t=T,p=P$SALT$HASH"
std::optional<Parameters> parseHash(std::string_view text)
{
    Parameters p;
    std::uint32_t version = 0;
    if (!text.starts_with("$argon2id$")) return std::nullopt;
    text.remove_prefix(10);
    if (!readNumber(text, "v=", version) || version != ARGON2_VERSION_13 ||
        !readNumber(text, "$m=", p.memoryKib) || !readNumber(text, ",t=", p.passes) ||
        !readNumber(text, ",p=", p.lanes) || !text.starts_with("$"))
        return std::nullopt;
    text.remove_prefix(1);
    const auto dollar = text.find('$');
    if (dollar == std::string_view::npos) return std::nullopt;
    auto salt = unbase64(text.substr(0, dollar));
    auto hash = unbase64(text.substr(dollar + 1));
    if (!salt || !hash || salt->size() < 8 || hash->size() < 16 || hash->size() > 64)
        return std::nullopt;
    if (p.memoryKib > kMaxMemoryKib || p.passes < 1 || p.passes > 16 || p.lanes < 1 || p.lanes > 16)
        return std::nullopt;
    p.salt = std::move(*salt);
    p.hash = std::move(*hash);
    return p;
}

// One Argon2id hash into `out`, in this thread's kept memory.
void computeHash(const Parameters& p, std::string_view password, std::uint8_t* out,
                 std::size_t outBytes)
{
    argon2_context context{};
    context.out = out;
    context.outlen = static_cast<std::uint32_t>(outBytes);
    context.pwd = reinterpret_cast<std::uint8_t*>(const_cast<char*>(password.data()));
    context.pwdlen = static_cast<std::uint32_t>(password.size());
    context.salt = const_cast<std::uint8_t*>(p.salt.data());
    context.saltlen = static_cast<std::uint32_t>(p.salt.size());
    context.t_cost = p.passes;
    context.m_cost = p.memoryKib;
    context.lanes = p.lanes;
    // The lanes are filled one after another on this worker. The number of lanes shapes the
    // result, the number of threads does not.
    context.threads = 1;
    context.version = ARGON2_VERSION_13;
    context.allocate_cbk = allocateMemory;
    context.free_cbk = keepMemory;
    context.flags = ARGON2_DEFAULT_FLAGS;
    const int result = argon2_ctx(&context, Argon2_id);
    if (result != ARGON2_OK)
        throw std::runtime_error(std::string("password hashing failed: ") +
                                 argon2_error_message(result));
}

class HashPool {
public:
    explicit HashPool(const PasswordSettings& settings) : settings_(settings)
    {
        const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
        const int threads = settings.threads > 0 ? settings.threads : cores;
        queueLimit_ = settings.queue > 0 ? static_cast<std::size_t>(settings.queue)
                                         : static_cast<std::size_t>(4 * threads);
        for (int i = 0; i < threads; ++i)
            threads_.emplace_back([this] { work(); });
    }

    ~HashPool()
    {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (auto& t : threads_)
            t.join();
    }

    // Jobs already running do not count towards the limit. A job must not call run() itself: it
    // would hold its worker while waiting for another, and with a single thread it would wait
    // forever.
    template <class Result> Result run(std::function<Result()> job)
    {
        // std::function needs a copyable target and a packaged_task can only be moved, hence the
        // shared pointer. The task also catches what the job throws, and get() rethrows it in the
        // caller.
        auto task = std::make_shared<std::packaged_task<Result()>>(std::move(job));
        auto result = task->get_future();
        {
            std::lock_guard lock(mutex_);
            if (waiting_.size() >= queueLimit_) throw PasswordsBusy();
            waiting_.emplace_back([task] { (*task)(); });
        }
        wake_.notify_one();
        return result.get();
    }

    const PasswordSettings& settings() const { return settings_; }

private:
    void work()
    {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
                // A worker leaves only when the queue is empty, so jobs accepted before the stop
                // still run and their callers get an answer.
                if (waiting_.empty()) break;
                job = std::move(waiting_.front());
                waiting_.pop_front();
            }
            job();
        }
        std::free(threadMemory);
        threadMemory = nullptr;
        threadMemoryBytes = 0;
    }

    PasswordSettings settings_;
    std::size_t queueLimit_ = 0;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> waiting_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

std::mutex configMutex;
PasswordSettings configured;

HashPool& pool()
{
    static HashPool instance([] {
        std::lock_guard lock(configMutex);
        return configured;
    }());
    return instance;
}

} // namespace

void configurePasswords(const PasswordSettings& settings)
{
    std::lock_guard lock(configMutex);
    configured = settings;
}

std::string hashPassword(std::string_view password)
{
    const PasswordSettings& s = pool().settings();
    Parameters p;
    p.memoryKib = s.memoryKib;
    p.passes = s.passes;
    p.lanes = 1;
    p.salt.resize(kSaltBytes);
    randombytes_buf(p.salt.data(), p.salt.size());
    const std::string text(password);
    // The default settings give "$argon2id$v=19$m=19456,t=2,p=1$", 22 characters of salt, "$" and
    // 43 of hash: 97 characters, in the form parseHash reads.
    return pool().run<std::string>([p, text] {
        std::uint8_t hash[kHashBytes];
        computeHash(p, text, hash, sizeof hash);
        return "$argon2id$v=19$m=" + std::to_string(p.memoryKib) +
               ",t=" + std::to_string(p.passes) + ",p=" + std::to_string(p.lanes) + "$" +
               base64(p.salt.data(), p.salt.size()) + "$" + base64(hash, sizeof hash);
    });
}

bool verifyPassword(const std::string& hash, std::string_view password)
{
    const std::optional<Parameters> p = parseHash(hash);
    if (!p) return false;
    const std::string text(password);
    // `p` can be captured by reference because run() returns only once the job is done, or throws
    // without having queued it.
    return pool().run<bool>([&p, text] {
        std::vector<std::uint8_t> computed(p->hash.size());
        computeHash(*p, text, computed.data(), computed.size());
        return sodium_memcmp(computed.data(), p->hash.data(), computed.size()) == 0;
    });
}

void verifyNothing(std::string_view password)
{
    // Made with the pool's own settings, so checking it costs what checking a newly made hash
    // costs. If making it throws, the static stays unset and the next call tries again.
    static const std::string decoy = hashPassword("decoy password of no account");
    verifyPassword(decoy, password);
}

} // namespace server
