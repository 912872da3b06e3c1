// The key-value store on disk: one save of 25 keys in a batch (the target:
// under 2 ms, with the store's crash-safe settings), the same 25 keys
// committed one by one, and opening a store of a played-through game.
#include "engine/KeyValueStore.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// A fresh folder under the system's temporary one, removed at the end.
class BenchDir {
public:
    BenchDir()
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "orblix-bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~BenchDir()
    {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    std::string store() const { return path_ + "/orblix.sqlite"; }

private:
    std::string path_;
};

// What one save writes: level results, totals, settings and a name.
void writeSaveKeys(eng::KeyValueStore& store, int n)
{
    for (int level = 0; level < 15; ++level)
        store.setFloatForKey("level" + std::to_string(level), static_cast<float>((n + level) % 4));
    store.setIntegerForKey("coins", n * 10);
    store.setIntegerForKey("hints", n % 5);
    store.setIntegerForKey("unlocked", 15);
    store.setIntegerForKey("plays", n);
    store.setDoubleForKey("musicVolume", 0.5 + (n % 10) / 100.0);
    store.setDoubleForKey("effectsVolume", 0.75);
    store.setBoolForKey("sound", n % 2 == 0);
    store.setBoolForKey("adsRemoved", false);
    store.setStringForKey("player", "player-" + std::to_string(n % 100));
    store.setStringForKey("lastPlayed", std::to_string(1700000000 + n));
}

void BM_StoreSave25KeysInOneBatch(benchmark::State& state)
{
    BenchDir dir;
    eng::KeyValueStore store(dir.store());
    if (!store.isPersistent()) state.SkipWithError("store not on disk");
    int n = 0;
    for (auto _ : state) {
        store.beginBatch();
        writeSaveKeys(store, ++n);
        store.commitBatch();
    }
    state.SetItemsProcessed(state.iterations() * 25);
}
BENCHMARK(BM_StoreSave25KeysInOneBatch)->Unit(benchmark::kMicrosecond);

void BM_StoreSave25KeysOneByOne(benchmark::State& state)
{
    BenchDir dir;
    eng::KeyValueStore store(dir.store());
    if (!store.isPersistent()) state.SkipWithError("store not on disk");
    int n = 0;
    for (auto _ : state)
        writeSaveKeys(store, ++n);
    state.SetItemsProcessed(state.iterations() * 25);
}
BENCHMARK(BM_StoreSave25KeysOneByOne)->Unit(benchmark::kMicrosecond);

// Start-up: open, check and load a store holding 500 keys.
void BM_StoreOpen500Keys(benchmark::State& state)
{
    BenchDir dir;
    {
        eng::KeyValueStore store(dir.store());
        store.beginBatch();
        for (int i = 0; i < 500; ++i)
            store.setStringForKey("key" + std::to_string(i), std::string(40, 'v'));
        store.commitBatch();
    }
    for (auto _ : state) {
        eng::KeyValueStore store(dir.store());
        benchmark::DoNotOptimize(store.hasKey("key1"));
    }
}
BENCHMARK(BM_StoreOpen500Keys)->Unit(benchmark::kMicrosecond);

} // namespace
