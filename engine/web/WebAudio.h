// Music and effects through the page's Web Audio.
//
// Files are decoded by the browser (decodeAudioData) from the packed
// assets, once each, on preload or first play; a play asked for before its
// file is decoded starts when it is (music only if it is still the music
// wanted). Music is one looping source through its own gain; each effect
// is a source with its own rate (pitch), pan and gain, under the effects'
// gain. Pausing the music remembers where it was; pausing the effects
// silences them until they resume (their sources run on). The browser keeps sound
// off until the player first touches or types on the page; what plays
// meanwhile is silent, and music goes on from there.
#pragma once

#include "engine/Audio.h"

namespace eng {

class WebAudio : public AudioBackend {
public:
    WebAudio();
    ~WebAudio() override;

    void preloadBackgroundMusic(const std::string& path) override;
    void playBackgroundMusic(const std::string& path, bool loop) override;
    void stopBackgroundMusic() override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    bool isBackgroundMusicPlaying() const override { return playing_ && !paused_; }
    void setBackgroundMusicVolume(float v) override;
    float getBackgroundMusicVolume() const override { return music_; }
    void preloadEffect(const std::string& path) override;
    unsigned playEffect(const std::string& path, bool loop, float pitch, float pan,
                        float gain) override;
    void stopEffect(unsigned id) override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void stopAllEffects() override;
    void setEffectsVolume(float v) override;
    float getEffectsVolume() const override { return effects_; }
    void end() override;

private:
    bool playing_ = false, paused_ = false;
    float music_ = 1, effects_ = 1;
    unsigned next_ = 0;
};

} // namespace eng
