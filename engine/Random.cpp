#include "engine/Random.h"

#include "engine/Log.h"
#include "engine/World.h"

#include <cerrno>
#include <cstdio>
#include <sys/random.h>

namespace eng {
namespace {

// Draws from getrandom(2), a block at a time so that a draw costs no system
// call. Should the call be missing or fail, /dev/urandom is read instead.
class SystemRandom : public RandomSource {
public:
    uint32_t next() override
    {
        if (pos_ == kBlock) refill();
        return buffer_[pos_++];
    }

private:
    static constexpr size_t kBlock = 64;

    void refill()
    {
        char* out = reinterpret_cast<char*>(buffer_);
        size_t got = 0;
        while (got < sizeof buffer_) {
            ssize_t n = getrandom(out + got, sizeof buffer_ - got, 0);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        if (got < sizeof buffer_) readUrandom(out + got, sizeof buffer_ - got);
        pos_ = 0;
    }

    static void readUrandom(char* out, size_t size)
    {
        ENG_LOGW("Random", "getrandom failed (errno %d); reading /dev/urandom", errno);
        if (FILE* f = std::fopen("/dev/urandom", "rb")) {
            size_t n = std::fread(out, 1, size, f);
            std::fclose(f);
            if (n == size) return;
        }
        ENG_LOGE("Random", "no cryptographic random source available");
    }

    uint32_t buffer_[kBlock] = {};
    size_t pos_ = kBlock;
};

// SplitMix64 (Steele, Lea and Flood): a 64-bit counter stepped by the golden
// ratio and mixed; each draw is the high 32 bits of one output. Only integer
// arithmetic with fixed widths, so the stream of a seed is the same on every
// compiler, build type and platform.
class SeededRandom : public RandomSource {
public:
    explicit SeededRandom(uint64_t seed) : state_(seed) {}
    uint32_t next() override
    {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        return static_cast<uint32_t>(z >> 32);
    }

private:
    uint64_t state_;
};

} // namespace

std::unique_ptr<RandomSource> makeSystemRandom()
{
    return std::make_unique<SystemRandom>();
}

std::unique_ptr<RandomSource> makeSeededRandom(uint64_t seed)
{
    return std::make_unique<SeededRandom>(seed);
}

uint32_t randomU32()
{
    World* world = World::current();
    if (!world) {
        // Outside any world (a tool's start-up): the system source.
        thread_local SystemRandom fallback;
        return fallback.next();
    }
    const uint32_t value = world->random().next();
    if (const auto& observer = world->randomObserver()) observer(value);
    return value;
}

void setRandomSource(std::unique_ptr<RandomSource> source)
{
    if (World* world = World::current()) world->setRandomSource(std::move(source));
}

void setRandomObserver(std::function<void(uint32_t)> observer)
{
    if (World* world = World::current()) world->randomObserver() = std::move(observer);
}

} // namespace eng
