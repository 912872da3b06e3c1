/*
 * Plays one music tune and up to kChannels effects at once by driving SDL2_mixer, and goes on
 * tracking state when no device could be opened. Files are decoded on first use into maps by path,
 * which own them until end() frees everything. The public calls test open_ before touching the
 * mixer, directly or through chunk() and music(), while music flags and volumes are kept either
 * way. Effects are found again by an id written beside the channel that plays them.
 */
#include "engine/sdl/SdlAudio.h"

#include "engine/Log.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

namespace eng {
namespace {
constexpr const char* kTag = "SdlAudio";
constexpr int kChunkSize = 1024; // samples per mix: about 23 ms at 44.1 kHz

int mixerVolume(float v)
{
    return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}
} // namespace

SdlAudio::SdlAudio()
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        ENG_LOGW(kTag, "no audio: %s", SDL_GetError());
        return;
    }
    // From here on the destructor has to shut the subsystem down, even if opening the device fails
    // below.
    subsystem_ = true;
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    if (Mix_OpenAudio(kFrequency, MIX_DEFAULT_FORMAT, 2, kChunkSize) != 0) {
        ENG_LOGW(kTag, "no audio device: %s", Mix_GetError());
        return;
    }
    open_ = true;
    Mix_AllocateChannels(kChannels);
    channelId_.assign(kChannels, 0);
    channelGain_.assign(kChannels, 1);
}

SdlAudio::~SdlAudio()
{
    // end() goes first because chunks and tunes have to be freed while the mixer is still open.
    end();
    if (subsystem_) {
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void SdlAudio::freeAll()
{
    // Playback is halted before the memory goes, and the maps are emptied so that no freed pointer
    // can be looked up again.
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    for (auto& [path, c] : chunks_)
        if (c) Mix_FreeChunk(c);
    for (auto& [path, m] : tunes_)
        if (m) Mix_FreeMusic(m);
    chunks_.clear();
    tunes_.clear();
    music_ = nullptr;
}

void SdlAudio::end()
{
    musicPlaying_ = false;
    musicPaused_ = false;
    // A second call, such as the destructor's after an explicit end(), stops here and frees
    // nothing twice.
    if (!open_) return;
    freeAll();
    Mix_CloseAudio();
    open_ = false;
}

// --- music ---

Mix_Music* SdlAudio::music(const std::string& path)
{
    if (!open_) return nullptr;
    if (auto it = tunes_.find(path); it != tunes_.end()) return it->second;
    Mix_Music* m = Mix_LoadMUS(path.c_str());
    if (!m && failed_.insert("music " + path).second)
        ENG_LOGW(kTag, "cannot decode music %s: %s", path.c_str(), Mix_GetError());
    // A failure is stored as nullptr too, so the next request finds it in the map and the file is
    // not read again.
    tunes_[path] = m;
    return m;
}

void SdlAudio::preloadBackgroundMusic(const std::string& path)
{
    music(path);
}

void SdlAudio::playBackgroundMusic(const std::string& path, bool loop)
{
    musicPath_ = path;
    musicPaused_ = false;
    // Without a device the request alone counts as playing, which isBackgroundMusicPlaying()
    // reports until a stop or pause.
    if (!open_) {
        musicPlaying_ = true;
        return;
    }
    music_ = music(path);
    // For music, 1 means one play through and -1 endless repeats; a tune that failed to load
    // leaves musicPlaying_ false.
    musicPlaying_ = music_ && Mix_PlayMusic(music_, loop ? -1 : 1) == 0;
    Mix_VolumeMusic(mixerVolume(musicVolume_));
}

void SdlAudio::stopBackgroundMusic()
{
    musicPlaying_ = false;
    musicPaused_ = false;
    if (open_) Mix_HaltMusic();
}

void SdlAudio::pauseBackgroundMusic()
{
    musicPaused_ = true;
    if (open_) Mix_PauseMusic();
}

void SdlAudio::resumeBackgroundMusic()
{
    musicPaused_ = false;
    if (open_) Mix_ResumeMusic();
}

bool SdlAudio::isBackgroundMusicPlaying() const
{
    if (!open_) return musicPlaying_ && !musicPaused_;
    // A tune played once ends by itself.
    return musicPlaying_ && Mix_PlayingMusic() && !Mix_PausedMusic();
}

void SdlAudio::setBackgroundMusicVolume(float v)
{
    musicVolume_ = std::clamp(v, 0.0f, 1.0f);
    if (open_) Mix_VolumeMusic(mixerVolume(musicVolume_));
}

// --- effects ---

Mix_Chunk* SdlAudio::chunk(const std::string& path)
{
    if (!open_) return nullptr;
    if (auto it = chunks_.find(path); it != chunks_.end()) return it->second;
    Mix_Chunk* c = Mix_LoadWAV(path.c_str());
    if (!c && failed_.insert("effect " + path).second)
        ENG_LOGW(kTag, "cannot decode effect %s: %s", path.c_str(), Mix_GetError());
    chunks_[path] = c;
    return c;
}

void SdlAudio::preloadEffect(const std::string& path)
{
    chunk(path);
}

void SdlAudio::applyChannelVolume(int channel)
{
    // Gain 0.5 at effects volume 0.5 gives 0.25, which is 32 on the mixer's scale of 0 to 128.
    Mix_Volume(channel, mixerVolume(channelGain_[static_cast<size_t>(channel)] * effectsVolume_));
}

unsigned SdlAudio::playEffect(const std::string& path, bool loop, float pitch, float pan,
                              float gain)
{
    (void)pitch; // the mixer plays every sound at its own pitch
    Mix_Chunk* c = chunk(path);
    if (!c) return 0;
    // Channel -1 asks for the first free one. Here the count is of extra repeats, so 0 plays once,
    // unlike the 1 used for music.
    const int channel = Mix_PlayChannel(-1, c, loop ? -1 : 0);
    if (channel < 0 || channel >= kChannels) return 0; // every channel busy
    // The counter goes up before use, so the first id is 1 and 0 can mean that nothing was played.
    const unsigned id = ++nextId_;
    channelId_[static_cast<size_t>(channel)] = id;
    channelGain_[static_cast<size_t>(channel)] = std::clamp(gain, 0.0f, 1.0f);
    applyChannelVolume(channel);
    pan = std::clamp(std::isnan(pan) ? 0.0f : pan, -1.0f, 1.0f);
    // Panning only turns the far side down: pan 0.5 gives left 128 and right 255, pan -1 gives
    // left 255 and right 0.
    const auto left = static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1 - pan)));
    const auto right = static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1 + pan)));
    Mix_SetPanning(channel, left, right); // 255/255 removes the panning of a former sound
    return id;
}

bool SdlAudio::isEffectPlaying(unsigned id) const
{
    if (!open_ || id == 0) return false;
    // A channel keeps its id after the sound ends by itself, so finding the id is not enough and
    // the mixer is asked too.
    for (int ch = 0; ch < kChannels; ++ch)
        if (channelId_[static_cast<size_t>(ch)] == id) return Mix_Playing(ch) != 0;
    return false;
}

void SdlAudio::stopEffect(unsigned id)
{
    if (!open_ || id == 0) return;
    for (int ch = 0; ch < kChannels; ++ch)
        if (channelId_[static_cast<size_t>(ch)] == id) {
            Mix_HaltChannel(ch);
            channelId_[static_cast<size_t>(ch)] = 0;
        }
}

void SdlAudio::pauseAllEffects()
{
    if (open_) Mix_Pause(-1);
}

void SdlAudio::resumeAllEffects()
{
    if (open_) Mix_Resume(-1);
}

void SdlAudio::stopAllEffects()
{
    if (!open_) return;
    Mix_HaltChannel(-1);
    // Forgetting the ids keeps a later stopEffect() or isEffectPlaying() with an old id from
    // matching a channel.
    std::fill(channelId_.begin(), channelId_.end(), 0u);
}

void SdlAudio::setEffectsVolume(float v)
{
    effectsVolume_ = std::clamp(v, 0.0f, 1.0f);
    if (!open_) return;
    for (int ch = 0; ch < kChannels; ++ch)
        applyChannelVolume(ch);
}

} // namespace eng
