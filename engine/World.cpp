/*
 * Builds and tears down the set of services that make up one run, and keeps the per-thread pointer
 * through which they find each other. Construction puts the new world on top of the one that was
 * current, and destruction gives that one back. Services are made in dependency order, with the
 * data folder's lock taken before the store opens for writing.
 */
#include "engine/World.h"

#include "engine/ActionManager.h"
#include "engine/Audio.h"
#include "engine/DataFolderLock.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/FileUtils.h"
#include "engine/KeyValueStore.h"
#include "engine/Log.h"
#include "engine/NotificationCenter.h"
#include "engine/Random.h"
#include "engine/RunState.h"
#include "engine/Scheduler.h"
#include "engine/Texture.h"

#include <atomic>
#include <filesystem>
#include <system_error>

namespace eng {
constinit thread_local World* World::tCurrent_ = nullptr;

namespace {
std::atomic<RunStateMaker> gRunStateMaker{nullptr};
std::atomic<uint64_t> gLastSerial{0};

// The lock goes out through `lock` because it must outlive the store. It stays empty for a memory
// store, for a reader and when the folder could not be locked.
std::unique_ptr<KeyValueStore> openStore(const WorldOptions& options,
                                         std::shared_ptr<DataFolderLock>& lock)
{
    const std::string& dataDir = options.dataDir;
    if (dataDir.empty()) return std::make_unique<KeyValueStore>();
    const std::string path = (std::filesystem::path(dataDir) / World::kStoreFileName).string();
    if (options.folderUse == WorldOptions::FolderUse::Read)
        return std::make_unique<KeyValueStore>(path, KeyValueStore::Access::ReadOnly);
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    // A failure here is only logged; whether the store opens for writing is decided by the lock
    // below.
    if (ec)
        ENG_LOGW("World", "cannot create data folder %s: %s", dataDir.c_str(),
                 ec.message().c_str());
    std::string why;
    lock = DataFolderLock::acquire(dataDir, why);
    if (lock) return std::make_unique<KeyValueStore>(path);
    // Another game owns the folder: its progress is read, nothing of ours written.
    ENG_LOGE("World", "%s; progress is not being saved", why.c_str());
    return std::make_unique<KeyValueStore>(path, KeyValueStore::Access::ReadOnly, why);
}
} // namespace

// The serial is incremented before use, so the first world gets 1. The counter is atomic because
// worlds may be built on several threads at once.
World::World(const WorldOptions& options)
    : options_(options), serial_(++gLastSerial), previous_(tCurrent_)
{
    // Current from the start: services built below may ask for the world.
    tCurrent_ = this;
    audioBackend_ = std::make_unique<SilentAudioBackend>();
    random_ = options.seed ? makeSeededRandom(options.seed) : makeSystemRandom();
    store_ = openStore(options, folderLock_);
    files_ = std::make_unique<FileUtils>();
    if (!options.assetRoot.empty()) files_->setAssetRoot(options.assetRoot);
    if (!options.dataDir.empty()) files_->setWritablePath(options.dataDir);
    textures_ = std::make_unique<TextureCache>();
    audio_ = std::make_unique<Audio>(audioBackend_.get());
    notifications_ = std::make_unique<NotificationCenter>();
    events_ = std::make_unique<EventDispatcher>();
    scheduler_ = std::make_unique<Scheduler>();
    actions_ = std::make_unique<ActionManager>();
    director_ = std::make_unique<Director>();
    // Runs last, so the maker finds every service through World::current(). A maker installed
    // later affects only worlds built after it.
    if (RunStateMaker make = gRunStateMaker.load()) runState_ = make();
}

World::~World()
{
    // Scenes first, while the services their nodes unregister from still
    // exist; then the services in the reverse order of their making.
    World* self = tCurrent_;
    // Destructors that ask for the current world must reach this one, even if another was current.
    tCurrent_ = this;
    director_.reset();
    runState_.reset();
    actions_.reset();
    scheduler_.reset();
    events_.reset();
    notifications_.reset();
    audio_.reset();
    textures_.reset();
    files_.reset();
    store_.reset();
    folderLock_.reset(); // only once the store is closed
    random_.reset();
    audioBackend_.reset();
    tCurrent_ = (self == this) ? previous_ : self;
}

void setRunStateMaker(RunStateMaker maker)
{
    gRunStateMaker.store(maker);
}

RunStateMaker runStateMaker()
{
    return gRunStateMaker.load();
}

void World::setAudioBackend(std::unique_ptr<AudioBackend> backend)
{
    if (!backend) return;
    // Audio holds a plain pointer, so it is switched over before the assignment below destroys the
    // old backend.
    audio_->setBackend(backend.get());
    audioBackend_ = std::move(backend);
}

void World::setRandomSource(std::unique_ptr<RandomSource> source)
{
    if (source) random_ = std::move(source);
}

} // namespace eng
