// The sound front every screen plays through, so that the player's sound
// settings apply everywhere: three switches, the two volumes, the effect
// table and the two background tunes. Playback is the engine's audio.
//
// Effect names: "positive" clickpositive.mp3, "negative" clicknegative.mp3,
// "break" breaksound.mp3, "4break" bubble4break.mp3, "5break"
// bubble5break.mp3, "line" fullline.mp3, "special" special.mp3, "wrongmove"
// wrongmove.mp3; any other name plays the positive click. All files lie in
// "sfx/". Tunes: 1 = "bggame.mp3" (menus), any other = "gamescreen.mp3".
#pragma once

#include <string>

class gameSound {
public:
    // Part of the run state (app/RunState.h).
    static thread_local bool bMusic;  // background music allowed (stored "music")
    static thread_local bool bSound;  // master switch (stored "sound")
    static thread_local bool bEffect; // effects allowed (stored "soundeffect")

    // Preloads the menu tune and sets both volumes to 0.5; callers then apply
    // the stored volumes.
    static void loadSound();
    static void musicVolume(float v);
    static void effectVolume(float v);
    // Plays an effect once when effects and sound are on.
    static void playEffect(const char* name);
    static void playEffect(const std::string& name) { playEffect(name.c_str()); }
    // Plays tune 1 (menus) or the puzzle tune, looping, when music and sound are on.
    static void playMusic(int tune);

    // The file ("sfx/...") an effect name plays.
    static std::string effectFile(const char* name);
    // The file ("sfx/...") of a tune.
    static std::string musicFile(int tune);

    // Puts the switches back to their start values (a fresh run).
    static void resetSwitches();

    gameSound() = delete;
};
