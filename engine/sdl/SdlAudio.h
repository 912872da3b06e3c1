// Music and effects through SDL2_mixer.
//
// Paths arrive resolved (the Audio front looked them up). Effects are
// decoded once and kept; each play takes a free mixer channel and gets an
// id of its own, so stopping an old id never stops a newer sound that took
// over its channel. An effect's loudness is its gain times the effects
// volume. A file that does not decode plays nothing (logged once). SDL2_mixer
// cannot change pitch: effects play at their own.
//
// When no audio device opens (a machine without sound) the backend stays
// silent but keeps volumes and state, like the headless one.
#pragma once

#include "engine/Audio.h"

#include <map>
#include <set>
#include <string>
#include <vector>

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace eng {

class SdlAudio : public AudioBackend {
public:
    static constexpr int kChannels = 32;
    static constexpr int kFrequency = 44100;

    SdlAudio();
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    // True when a device is open and sounds are really played.
    bool isOpen() const { return open_; }

    void preloadBackgroundMusic(const std::string& path) override;
    void playBackgroundMusic(const std::string& path, bool loop) override;
    void stopBackgroundMusic() override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    bool isBackgroundMusicPlaying() const override;
    void setBackgroundMusicVolume(float v) override;
    float getBackgroundMusicVolume() const override { return musicVolume_; }
    void preloadEffect(const std::string& path) override;
    unsigned playEffect(const std::string& path, bool loop, float pitch, float pan,
                        float gain) override;
    void stopEffect(unsigned id) override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void stopAllEffects() override;
    void setEffectsVolume(float v) override;
    float getEffectsVolume() const override { return effectsVolume_; }
    void end() override;

    // Whether the effect with this id is still sounding.
    bool isEffectPlaying(unsigned id) const;

private:
    Mix_Chunk* chunk(const std::string& path);
    Mix_Music* music(const std::string& path);
    void applyChannelVolume(int channel);
    void freeAll();

    bool subsystem_ = false; // SDL's audio part started (and Mix_Init called)
    bool open_ = false;
    float musicVolume_ = 1, effectsVolume_ = 1;
    bool musicPlaying_ = false, musicPaused_ = false; // state also kept without a device
    std::string musicPath_;
    Mix_Music* music_ = nullptr;
    std::map<std::string, Mix_Chunk*> chunks_; // nullptr: did not decode
    std::map<std::string, Mix_Music*> tunes_;  // preloaded or played music
    std::set<std::string> failed_;             // logged once each
    std::vector<unsigned> channelId_;          // effect id per channel
    std::vector<float> channelGain_;
    unsigned nextId_ = 0;
};

} // namespace eng
