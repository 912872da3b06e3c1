// getrandom(2) for the browser build: this C library declares it but has
// none, so the engine's cryptographic source (engine/Random.cpp) draws
// through getentropy, which the runtime answers from the browser's
// crypto.getRandomValues.
#include <errno.h>
#include <sys/random.h>
#include <unistd.h>

#include <cstddef>

extern "C" ssize_t getrandom(void* buffer, size_t length, unsigned int)
{
    constexpr size_t kMaxEntropy = 256; // the most one getentropy call gives
    auto* out = static_cast<unsigned char*>(buffer);
    size_t done = 0;
    while (done < length) {
        const size_t take = length - done < kMaxEntropy ? length - done : kMaxEntropy;
        if (getentropy(out + done, take) != 0) return done > 0 ? static_cast<ssize_t>(done) : -1;
        done += take;
    }
    return static_cast<ssize_t>(done);
}
