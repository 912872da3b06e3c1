/*
 * Turns effect names and tune numbers into paths under one folder and hands them to the engine's
 * audio instance. The switches are read when a sound is asked for, so turning one off blocks later
 * starts but does not by itself stop a tune already playing. Volumes and preloading go to the
 * engine whatever the switches say.
 */
#include "app/gameSound.h"

#include "engine/Audio.h"

#include <cstring>

namespace {

constexpr const char* kFolder = "sfx/";
constexpr const char* kMenuTune = "bggame.mp3";
constexpr const char* kPuzzleTune = "gamescreen.mp3";
constexpr const char* kDefaultEffect = "clickpositive.mp3";
constexpr float kStartVolume = 0.5f;

struct EffectEntry {
    const char* name;
    const char* file;
};

constexpr EffectEntry kEffects[] = {
    {"positive", "clickpositive.mp3"}, {"negative", "clicknegative.mp3"},
    {"break", "breaksound.mp3"},       {"4break", "bubble4break.mp3"},
    {"5break", "bubble5break.mp3"},    {"line", "fullline.mp3"},
    {"special", "special.mp3"},        {"wrongmove", "wrongmove.mp3"},
};

eng::Audio* audio()
{
    return eng::Audio::getInstance();
}

} // namespace

std::string gameSound::effectFile(const char* name)
{
    // Stands for a null name and for a name not in the table: "bogus" gives
    // "sfx/clickpositive.mp3".
    const char* file = kDefaultEffect;
    if (name) {
        for (const auto& e : kEffects)
            if (std::strcmp(e.name, name) == 0) file = e.file;
    }
    return std::string(kFolder) + file;
}

std::string gameSound::musicFile(int tune)
{
    return std::string(kFolder) + (tune == 1 ? kMenuTune : kPuzzleTune);
}

void gameSound::loadSound()
{
    audio()->preloadBackgroundMusic(musicFile(1));
    audio()->setEffectsVolume(kStartVolume);
    audio()->setBackgroundMusicVolume(kStartVolume);
}

void gameSound::musicVolume(float v)
{
    audio()->setBackgroundMusicVolume(v);
}

void gameSound::effectVolume(float v)
{
    audio()->setEffectsVolume(v);
}

void gameSound::playEffect(const char* name)
{
    // The master switch and the effect's own switch must both be on; otherwise the request is
    // dropped, not kept for later.
    if (!bEffect || !bSound) return;
    audio()->playEffect(effectFile(name), false, 1.0f, 0.0f, 1.0f);
}

void gameSound::playMusic(int tune)
{
    if (!bMusic || !bSound) return;
    audio()->playBackgroundMusic(musicFile(tune), true);
}

void gameSound::resetSwitches()
{
    bMusic = bSound = bEffect = true;
}
