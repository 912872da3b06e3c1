// Password hashing: Argon2id at the server's setting (19 MiB, 2 passes)
// through its hashing pool, from 1 to 8 callers at once, against hashing
// that maps fresh memory for every hash (libsodium at 64 MiB, as the
// server hashed before). items_per_second is hashes a second.
#include "server/Passwords.h"

#include <benchmark/benchmark.h>
#include <sodium.h>

namespace {

void BM_PasswordHashPool(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(server::hashPassword("correct horse battery"));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PasswordHashPool)->ThreadRange(1, 8)->UseRealTime()->MinTime(2.0);

void BM_PasswordHashFreshMemory64MiB(benchmark::State& state)
{
    if (sodium_init() < 0) state.SkipWithError("libsodium did not start");
    char out[crypto_pwhash_STRBYTES];
    for (auto _ : state) {
        const int result =
            crypto_pwhash_str(out, "correct horse battery", 21, crypto_pwhash_OPSLIMIT_INTERACTIVE,
                              crypto_pwhash_MEMLIMIT_INTERACTIVE);
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PasswordHashFreshMemory64MiB)->ThreadRange(1, 8)->UseRealTime()->MinTime(2.0);

} // namespace
