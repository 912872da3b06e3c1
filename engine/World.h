// The world: every engine service of one run (director, scheduler, actions,
// events, notifications, store, files, textures, audio, random source).
// One world is current on each thread; the services' getInstance() statics
// return the current world's, so threads that each build their own worlds
// run side by side. A world also owns the game's run state (RunState.h).
// Tests build a fresh world for every test, so nothing leaks from one test
// into the next.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace eng {

class Director;
class Scheduler;
class ActionManager;
class EventDispatcher;
class NotificationCenter;
class KeyValueStore;
class DataFolderLock;
class FileUtils;
class TextureCache;
class Audio;
class AudioBackend;
class RandomSource;
class RunState;

struct WorldOptions {
    // Folder of the key-value store (created when missing; the store is the
    // file kStoreFileName in it); "" keeps the store in memory only.
    std::string dataDir;
    // 0: the cryptographic source; otherwise a seeded generator.
    uint64_t seed = 0;
    // Asset root for relative search paths; "" uses $ORBLIX_ASSETS or the built-in one.
    std::string assetRoot;
    // How the program uses the data folder: a game owns it (holds its lock;
    // when another program holds it, the store opens read-only and says
    // why in its problem()); a reader only reads the store as it is.
    enum class FolderUse { Own, Read };
    FolderUse folderUse = FolderUse::Own;
};

class World {
public:
    static constexpr const char* kStoreFileName = "orblix.sqlite";

    explicit World(const WorldOptions& options = {});
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // This thread's current world (the most recently built one still alive).
    // Asked for by every node, action and timer call: read inline.
    static World* current() { return tCurrent_; }

    Director& director() { return *director_; }
    const Director& director() const { return *director_; }
    Scheduler& scheduler() { return *scheduler_; }
    ActionManager& actions() { return *actions_; }
    EventDispatcher& events() { return *events_; }
    NotificationCenter& notifications() { return *notifications_; }
    KeyValueStore& store() { return *store_; }
    FileUtils& files() { return *files_; }
    TextureCache& textures() { return *textures_; }
    Audio& audio() { return *audio_; }
    RandomSource& random() { return *random_; }

    // Installs an audio backend (owned); the default plays nothing.
    void setAudioBackend(std::unique_ptr<AudioBackend> backend);
    void setRandomSource(std::unique_ptr<RandomSource> source);
    // Sees every value randomU32() draws in this world (empty: none).
    std::function<void(uint32_t)>& randomObserver() { return randomObserver_; }
    // The calendar clock (engine/WallClock.h); empty: the system clock.
    std::function<int64_t()>& wallClock() { return wallClock_; }
    const WorldOptions& options() const { return options_; }
    // The game's state of this run; null when no game installed a maker.
    RunState* runState() { return runState_.get(); }
    // Different for every world made in this process (never 0).
    uint64_t serial() const { return serial_; }

private:
    static constinit thread_local World* tCurrent_;
    WorldOptions options_;
    uint64_t serial_;
    std::function<void(uint32_t)> randomObserver_;
    std::function<int64_t()> wallClock_;
    World* previous_;
    std::unique_ptr<AudioBackend> audioBackend_;
    std::unique_ptr<RandomSource> random_;
    std::shared_ptr<DataFolderLock> folderLock_;
    std::unique_ptr<KeyValueStore> store_;
    std::unique_ptr<FileUtils> files_;
    std::unique_ptr<TextureCache> textures_;
    std::unique_ptr<Audio> audio_;
    std::unique_ptr<NotificationCenter> notifications_;
    std::unique_ptr<EventDispatcher> events_;
    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<ActionManager> actions_;
    std::unique_ptr<RunState> runState_;
    std::unique_ptr<Director> director_; // last: scenes go before the services they use
};

} // namespace eng
