/*
 * Turns the game's sound requests into backend calls and keeps a bounded log of them. A play or
 * preload request is logged first, then its name is resolved to a path, and the backend is called
 * only if both a backend and a path exist. Stop, pause and resume requests need no path. Volumes
 * are checked before logging, and copies of them are kept here to answer the getters when no
 * backend is set.
 */
#include "engine/Audio.h"

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/World.h"

#include <algorithm>
#include <cmath>

namespace eng {
namespace {

constexpr const char* kTag = "Audio";

// The request list keeps the latest requests; when full it drops the oldest
// tenth at once, so a long simulation does not shift the list every time.
constexpr size_t kMaxEvents = 10000;
constexpr size_t kDropAtOnce = kMaxEvents / 10;

} // namespace

// Null when no world is current, so callers must check the result.
Audio* Audio::getInstance()
{
    World* world = World::current();
    return world ? &world->audio() : nullptr;
}

// The backend may be null. It is not owned, so it must outlive this object or be replaced through
// setBackend.
Audio::Audio(AudioBackend* backend) : backend_(backend) {}

void Audio::record(AudioEvent e)
{
    // At 10000 entries the first 1000 go, leaving 9000; the next trim comes after 1000 more
    // requests.
    if (events_.size() >= kMaxEvents)
        events_.erase(events_.begin(), events_.begin() + static_cast<long>(kDropAtOnce));
    events_.push_back(std::move(e));
}

// The set insertion runs only for an empty path, and its result is true only the first time, so a
// missing name is logged once however often it is requested.
std::string Audio::resolve(const std::string& file)
{
    FileUtils* files = FileUtils::getInstance();
    std::string path = files ? files->fullPathForFilename(file) : std::string();
    if (path.empty() && missingLogged_.insert(file).second)
        ENG_LOGD(kTag, "sound %s not found; nothing plays", file.c_str());
    return path;
}

// NaN is no volume: the caller gets the current one back.
std::optional<float> Audio::clampVolume(float v)
{
    // Must come before the clamp, whose comparisons are all false for NaN and would let it
    // through.
    if (std::isnan(v)) return std::nullopt;
    return std::clamp(v, 0.0f, 1.0f);
}

void Audio::preloadBackgroundMusic(const std::string& file)
{
    record({"preloadMusic", file, false, 0});
    std::string path = resolve(file);
    if (backend_ && !path.empty()) backend_->preloadBackgroundMusic(path);
}

void Audio::playBackgroundMusic(const std::string& file, bool loop)
{
    record({"playMusic", file, loop, 0});
    std::string path = resolve(file);
    if (backend_ && !path.empty()) backend_->playBackgroundMusic(path, loop);
}

void Audio::stopBackgroundMusic()
{
    record({"stopMusic", "", false, 0});
    if (backend_) backend_->stopBackgroundMusic();
}

void Audio::pauseBackgroundMusic()
{
    record({"pauseMusic", "", false, 0});
    if (backend_) backend_->pauseBackgroundMusic();
}

void Audio::resumeBackgroundMusic()
{
    record({"resumeMusic", "", false, 0});
    if (backend_) backend_->resumeBackgroundMusic();
}

bool Audio::isBackgroundMusicPlaying() const
{
    return backend_ && backend_->isBackgroundMusicPlaying();
}

void Audio::setBackgroundMusicVolume(float v)
{
    auto volume = clampVolume(v);
    // A NaN leaves no event and changes nothing.
    if (!volume) return;
    record({"musicVolume", "", false, *volume});
    musicVolume_ = *volume;
    if (backend_) backend_->setBackgroundMusicVolume(*volume);
}

float Audio::getBackgroundMusicVolume() const
{
    return backend_ ? backend_->getBackgroundMusicVolume() : musicVolume_;
}

void Audio::preloadEffect(const std::string& file)
{
    record({"preloadEffect", file, false, 0});
    std::string path = resolve(file);
    if (backend_ && !path.empty()) backend_->preloadEffect(path);
}

unsigned Audio::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain)
{
    // Unlike the volume setters, a NaN gain does not cancel the request: it plays at 1. A gain of
    // 2.5 is also logged and played as 1.
    float g = clampVolume(gain).value_or(1.0f);
    record({"playEffect", file, loop, g});
    std::string path = resolve(file);
    if (!backend_ || path.empty()) return 0;
    // Out-of-range pitch and pan would be undefined for a mixer: keep them sane.
    if (!(pitch > 0) || std::isinf(pitch)) pitch = 1;
    pan = std::isnan(pan) ? 0 : std::clamp(pan, -1.0f, 1.0f);
    return backend_->playEffect(path, loop, pitch, pan, g);
}

void Audio::stopEffect(unsigned id)
{
    record({"stopEffect", "", false, static_cast<float>(id)});
    // Id 0 is what playEffect returns when nothing plays, so it is logged but not passed on.
    if (backend_ && id != 0) backend_->stopEffect(id);
}

void Audio::pauseAllEffects()
{
    record({"pauseAllEffects", "", false, 0});
    if (backend_) backend_->pauseAllEffects();
}

void Audio::resumeAllEffects()
{
    record({"resumeAllEffects", "", false, 0});
    if (backend_) backend_->resumeAllEffects();
}

void Audio::stopAllEffects()
{
    record({"stopAllEffects", "", false, 0});
    if (backend_) backend_->stopAllEffects();
}

void Audio::setEffectsVolume(float v)
{
    auto volume = clampVolume(v);
    if (!volume) return;
    record({"effectsVolume", "", false, *volume});
    effectsVolume_ = *volume;
    if (backend_) backend_->setEffectsVolume(*volume);
}

float Audio::getEffectsVolume() const
{
    return backend_ ? backend_->getEffectsVolume() : effectsVolume_;
}

void Audio::end()
{
    record({"end", "", false, 0});
    if (backend_) backend_->end();
}

} // namespace eng
