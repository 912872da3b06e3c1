// The audio front: background music and effects. Backends implement
// AudioBackend; the headless one records every request so tests can read
// what was played, the SDL one plays for real. A missing file plays nothing.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace eng {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual void preloadBackgroundMusic(const std::string& path) = 0;
    virtual void playBackgroundMusic(const std::string& path, bool loop) = 0;
    virtual void stopBackgroundMusic() = 0;
    virtual void pauseBackgroundMusic() = 0;
    virtual void resumeBackgroundMusic() = 0;
    virtual bool isBackgroundMusicPlaying() const = 0;
    virtual void setBackgroundMusicVolume(float v) = 0; // 0 to 1
    virtual float getBackgroundMusicVolume() const = 0;
    virtual void preloadEffect(const std::string& path) = 0;
    // Returns an effect id (0 when nothing plays).
    virtual unsigned playEffect(const std::string& path, bool loop, float pitch, float pan,
                                float gain) = 0;
    virtual void stopEffect(unsigned id) = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeAllEffects() = 0;
    virtual void stopAllEffects() = 0;
    virtual void setEffectsVolume(float v) = 0;
    virtual float getEffectsVolume() const = 0;
    virtual void end() = 0;
};

// One request made of the audio front, for tests.
struct AudioEvent {
    std::string op;   // "playMusic", "stopMusic", "pauseMusic", "resumeMusic", "musicVolume",
                      // "preloadMusic", "playEffect", "stopEffect", "preloadEffect",
                      // "pauseAllEffects", "resumeAllEffects", "stopAllEffects",
                      // "effectsVolume", "end"
    std::string file; // as asked for ("sfx/pop.mp3"), when there is one
    bool loop = false;
    float value = 0; // volume or gain (clamped to 0..1); the id for "stopEffect"
};

// The front used by game code. Names are as asked for and resolved through
// the search paths; requests are recorded (bounded: the latest few
// thousand) for tests. A file found nowhere is recorded but the backend
// gets nothing. Volumes are clamped to 0..1.
class Audio {
public:
    static Audio* getInstance();           // the current world's
    explicit Audio(AudioBackend* backend); // not owned
    void setBackend(AudioBackend* backend) { backend_ = backend; }

    void preloadBackgroundMusic(const std::string& file);
    void playBackgroundMusic(const std::string& file, bool loop = true);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    bool isBackgroundMusicPlaying() const;
    void setBackgroundMusicVolume(float v);
    float getBackgroundMusicVolume() const;
    void preloadEffect(const std::string& file);
    unsigned playEffect(const std::string& file, bool loop = false, float pitch = 1, float pan = 0,
                        float gain = 1);
    void stopEffect(unsigned id);
    void pauseAllEffects();
    void resumeAllEffects();
    void stopAllEffects();
    void setEffectsVolume(float v);
    float getEffectsVolume() const;
    void end();

    const std::vector<AudioEvent>& events() const { return events_; }
    void clearEvents() { events_.clear(); }

private:
    void record(AudioEvent e);
    std::string resolve(const std::string& file); // "" when found nowhere
    static std::optional<float> clampVolume(float v);

    AudioBackend* backend_;
    std::vector<AudioEvent> events_;
    std::set<std::string> missingLogged_;       // each missing file is logged once
    float musicVolume_ = 1, effectsVolume_ = 1; // used while there is no backend
};

// Plays nothing, remembers state (headless runs).
class SilentAudioBackend : public AudioBackend {
public:
    void preloadBackgroundMusic(const std::string&) override {}
    void playBackgroundMusic(const std::string&, bool) override { playing_ = true; }
    void stopBackgroundMusic() override { playing_ = false; }
    void pauseBackgroundMusic() override { paused_ = true; }
    void resumeBackgroundMusic() override { paused_ = false; }
    bool isBackgroundMusicPlaying() const override { return playing_ && !paused_; }
    void setBackgroundMusicVolume(float v) override { music_ = v; }
    float getBackgroundMusicVolume() const override { return music_; }
    void preloadEffect(const std::string&) override {}
    unsigned playEffect(const std::string&, bool, float, float, float) override { return ++next_; }
    void stopEffect(unsigned) override {}
    void pauseAllEffects() override {}
    void resumeAllEffects() override {}
    void stopAllEffects() override {}
    void setEffectsVolume(float v) override { effects_ = v; }
    float getEffectsVolume() const override { return effects_; }
    void end() override { playing_ = false; }

private:
    bool playing_ = false, paused_ = false;
    float music_ = 1, effects_ = 1;
    unsigned next_ = 0;
};

} // namespace eng
