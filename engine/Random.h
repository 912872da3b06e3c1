// The random source: unsigned 32-bit values from the platform's
// cryptographic source (getrandom), or a seeded generator for tests and the
// simulator. Game code reduces a value modulo n itself, so the stream of
// draws is the same whatever it is used for.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace eng {

class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual uint32_t next() = 0;
};

// getrandom(2) backed.
std::unique_ptr<RandomSource> makeSystemRandom();
// Deterministic: SplitMix64, each draw the high half of one 64-bit output.
// The same seed gives the same stream on every build and platform.
std::unique_ptr<RandomSource> makeSeededRandom(uint64_t seed);

// The current world's source. Every draw goes through here so that an
// observer (the simulator's trace) can see each value. Outside any world
// the system source is used.
uint32_t randomU32();
// Replaces the current world's source (a null source is ignored).
void setRandomSource(std::unique_ptr<RandomSource> source);
// Called with every value drawn in the current world; empty to stop
// observing. A new world starts with no observer.
void setRandomObserver(std::function<void(uint32_t)> observer);

} // namespace eng
