// Sound through SDL2_mixer, heard through SDL's disk audio driver: it
// writes the mixed output to a file, faster than real time, so a test can
// read what would have come out of the speakers.
#include "tests/sdl/SdlTest.h"

#include "engine/Audio.h"
#include "engine/sdl/SdlAudio.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <thread>

using namespace eng;
using namespace sdl_test;

namespace {

// What the disk driver wrote: 16-bit samples, both channels interleaved.
struct Heard {
    size_t samples = 0;
    int peak = 0;
    size_t loud = 0; // samples above a whisper
};

// A test opens one device at a time, and what it played can be read only after that device is
// closed. References from open() dangle from then on.
class AudioTest : public SdlTest {
protected:
    void SetUp() override
    {
        SdlTest::SetUp();
        // getenv returns null for an unset variable, and a std::string must not be built from
        // null.
        saved_ = std::getenv("SDL_AUDIODRIVER") ? std::getenv("SDL_AUDIODRIVER") : "";
        output_ = tempDir() + "/mixed.raw";
        // These must be set before open() constructs the device, because SDL picks the driver and
        // its file while opening.
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", output_.c_str(), 1);
        setenv("SDL_DISKAUDIODELAY", "2", 1); // ms between buffers: about ten times real time
    }
    void TearDown() override
    {
        // Tests that never call closeAndListen still have the device open here. It closes before
        // the base class tears down what it set up.
        audio_.reset();
        setenv("SDL_AUDIODRIVER", saved_.c_str(), 1);
        SdlTest::TearDown();
    }

    SdlAudio& open()
    {
        // The new device is constructed before the assignment destroys the old one, so a test that
        // opens twice must close in between, as playOnce does. Otherwise both would write to
        // output_.
        audio_ = std::make_unique<SdlAudio>();
        EXPECT_TRUE(audio_->isOpen());
        return *audio_;
    }
    static std::string sfx(const std::string& name)
    {
        return sourceDir() + "/assets/gfx/sfx/" + name;
    }
    // Lets the mixer run until `done` or a time limit.
    template <class F> static void waitUntil(F&& done, int ms = 3000)
    {
        // Running out of time is not reported, so callers check their condition again afterwards.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!done() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Closes the device and reads what it mixed.
    Heard closeAndListen()
    {
        // Closing comes first so that the driver has finished writing the file before it is read.
        audio_.reset();
        Heard h;
        std::ifstream in(output_, std::ios::binary);
        int16_t s;
        // A missing file or a trailing half sample just ends the loop. With no file the result is
        // all zeros, the same peak as silence.
        while (in.read(reinterpret_cast<char*>(&s), sizeof s)) {
            ++h.samples;
            // The magnitude is kept as an int because that of -32768 does not fit 16 bits.
            const int a = std::abs(static_cast<int>(s));
            h.peak = std::max(h.peak, a);
            if (a > 300) ++h.loud;
        }
        return h;
    }
    Heard playOnce(const std::string& file, float gain, float effectsVolume = 1)
    {
        SdlAudio& a = open();
        a.setEffectsVolume(effectsVolume);
        const unsigned id = a.playEffect(sfx(file), false, 1, 0, gain);
        EXPECT_NE(id, 0u);
        waitUntil([&] { return !a.isEffectPlaying(id); });
        EXPECT_FALSE(a.isEffectPlaying(id));
        return closeAndListen();
    }

    std::unique_ptr<SdlAudio> audio_;
    std::string output_, saved_;
};

TEST_F(AudioTest, EffectIsDecodedAndMixed)
{
    const Heard h = playOnce("clickpositive.mp3", 1);
    ASSERT_GT(h.samples, 0u);
    EXPECT_GT(h.peak, 3000);
    // Both channels count, so this asks for roughly a fifth of the click to be audible.
    EXPECT_GT(h.loud, 2000u); // a click of 0.13 s is some 11000 samples
}

TEST_F(AudioTest, GainAndEffectsVolumeScaleTheLoudness)
{
    const int full = playOnce("special.mp3", 1).peak;
    const int halfGain = playOnce("special.mp3", 0.5f).peak;
    const int halfVolume = playOnce("special.mp3", 1, 0.5f).peak;
    const Heard muted = playOnce("special.mp3", 1, 0);
    ASSERT_GT(full, 3000);
    // With a full peak of 10000, for example, anything from 4000 to 6000 passes.
    EXPECT_NEAR(halfGain, full / 2, full / 10);
    EXPECT_NEAR(halfVolume, full / 2, full / 10);
    EXPECT_EQ(muted.peak, 0);
}

TEST_F(AudioTest, MusicLoopsPausesResumesAndStops)
{
    SdlAudio& a = open();
    a.setBackgroundMusicVolume(0.8f);
    a.playBackgroundMusic(sfx("bggame.mp3"), true);
    EXPECT_TRUE(a.isBackgroundMusicPlaying());
    // Gives the mixer time to write some music before the pause; the peak check at the end relies
    // on it.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    a.pauseBackgroundMusic();
    EXPECT_FALSE(a.isBackgroundMusicPlaying());
    a.resumeBackgroundMusic();
    EXPECT_TRUE(a.isBackgroundMusicPlaying());
    EXPECT_FLOAT_EQ(a.getBackgroundMusicVolume(), 0.8f);
    a.stopBackgroundMusic();
    EXPECT_FALSE(a.isBackgroundMusicPlaying());
    // The file holds everything since the device opened, so the music heard before the stop still
    // counts.
    EXPECT_GT(closeAndListen().peak, 1000);
}

TEST_F(AudioTest, SilentMusicVolumeIsSilence)
{
    SdlAudio& a = open();
    a.setBackgroundMusicVolume(0);
    a.playBackgroundMusic(sfx("bggame.mp3"), true);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    const Heard h = closeAndListen();
    // Proves that the mixer ran, so the zero peak below means silence and not an empty file.
    EXPECT_GT(h.samples, 0u);
    EXPECT_EQ(h.peak, 0);
}

TEST_F(AudioTest, StoppingAnOldIdLeavesTheSoundThatTookItsChannel)
{
    SdlAudio& a = open();
    // Looped, so that it cannot end by itself and only the stop explains the change.
    const unsigned first = a.playEffect(sfx("special.mp3"), true, 1, 0, 1);
    ASSERT_NE(first, 0u);
    EXPECT_TRUE(a.isEffectPlaying(first));
    a.stopEffect(first);
    EXPECT_FALSE(a.isEffectPlaying(first));
    const unsigned second = a.playEffect(sfx("special.mp3"), true, 1, 0, 1);
    EXPECT_NE(second, first);
    // The first id is stale by now. Stopping it must not reach the second sound, even if that one
    // reuses the channel.
    a.stopEffect(first);
    EXPECT_TRUE(a.isEffectPlaying(second));
    a.pauseAllEffects();
    a.resumeAllEffects();
    EXPECT_TRUE(a.isEffectPlaying(second));
    a.stopAllEffects();
    EXPECT_FALSE(a.isEffectPlaying(second));
}

TEST_F(AudioTest, FileThatDoesNotDecodePlaysNothingAndIsLoggedOnce)
{
    const std::string bad = tempDir() + "/noise.mp3";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // decoder opens it.
    std::ofstream(bad) << "this is no sound at all";
    SdlAudio& a = open();
    EXPECT_EQ(a.playEffect(bad, false, 1, 0, 1), 0u);
    EXPECT_EQ(a.playEffect(bad, false, 1, 0, 1), 0u);
    a.playBackgroundMusic(bad, true);
    EXPECT_FALSE(a.isBackgroundMusicPlaying());
    EXPECT_EQ(logCount("cannot decode effect"), 1u);
    EXPECT_EQ(logCount("cannot decode music"), 1u);
    EXPECT_EQ(closeAndListen().peak, 0);
}

TEST_F(AudioTest, MissingFileThroughTheAudioFrontReachesNoBackend)
{
    SdlAudio& a = open();
    Audio front(&a);
    EXPECT_EQ(front.playEffect("sfx/no-such-sound.mp3"), 0u);
    EXPECT_EQ(closeAndListen().peak, 0);
}

TEST_F(AudioTest, WithoutAnAudioDeviceItKeepsStateAndPlaysNothing)
{
    // Replaces the disk driver chosen in SetUp. The object is local because open() expects the
    // device to open.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    SdlAudio a;
    EXPECT_FALSE(a.isOpen());
    EXPECT_EQ(a.playEffect(sfx("special.mp3"), false, 1, 0, 1), 0u);
    a.setEffectsVolume(0.25f);
    EXPECT_FLOAT_EQ(a.getEffectsVolume(), 0.25f);
    a.playBackgroundMusic(sfx("bggame.mp3"), true);
    // Without a device this reports the state that was asked for, not that anything is heard.
    EXPECT_TRUE(a.isBackgroundMusicPlaying());
    a.pauseBackgroundMusic();
    EXPECT_FALSE(a.isBackgroundMusicPlaying());
}

TEST_F(AudioTest, EndClosesTheDeviceAndLaterCallsAreHarmless)
{
    SdlAudio& a = open();
    a.playEffect(sfx("special.mp3"), true, 1, 0, 1);
    // Unlike resetting audio_, this closes the device but keeps the object, so the calls below are
    // still valid.
    a.end();
    EXPECT_FALSE(a.isOpen());
    EXPECT_EQ(a.playEffect(sfx("special.mp3"), false, 1, 0, 1), 0u);
    a.stopAllEffects();
    a.end();
}

} // namespace
