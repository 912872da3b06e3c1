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
// Deterministic: the same seed always gives the same stream.
std::unique_ptr<RandomSource> makeSeededRandom(uint64_t seed);

// The current world's source. Every draw goes through here so that an
// observer (the simulator's trace) can see each value.
uint32_t randomU32();
void setRandomSource(std::unique_ptr<RandomSource> source);
// Called with every value drawn; empty to stop observing.
void setRandomObserver(std::function<void(uint32_t)> observer);

} // namespace eng
