// The audio front: what reaches the backend (resolved paths, clamped
// volumes), what is recorded for tests, and missing files.
#include "engine/Audio.h"
#include "engine/FileUtils.h"
#include "tests/support/WorldTest.h"

#include <gmock/gmock.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace eng;
namespace fs = std::filesystem;

namespace {

// Writes down every call as text.
class RecordingBackend : public AudioBackend {
public:
    // Volume changes are not written here; the setters store them in music and effects, so a
    // volume request never adds an entry.
    std::vector<std::string> calls;
    float music = 1, effects = 1;
    // Set by a play request alone. Stop and pause leave it true, so it tells a test that a play
    // call arrived, not that sound is still running.
    bool playing = false;

    void preloadBackgroundMusic(const std::string& p) override
    {
        calls.push_back("preloadMusic " + p);
    }
    void playBackgroundMusic(const std::string& p, bool loop) override
    {
        calls.push_back("playMusic " + p + (loop ? " loop" : ""));
        playing = true;
    }
    void stopBackgroundMusic() override { calls.push_back("stopMusic"); }
    void pauseBackgroundMusic() override { calls.push_back("pauseMusic"); }
    void resumeBackgroundMusic() override { calls.push_back("resumeMusic"); }
    bool isBackgroundMusicPlaying() const override { return playing; }
    void setBackgroundMusicVolume(float v) override { music = v; }
    float getBackgroundMusicVolume() const override { return music; }
    void preloadEffect(const std::string& p) override { calls.push_back("preloadEffect " + p); }
    unsigned playEffect(const std::string& p, bool loop, float pitch, float pan,
                        float gain) override
    {
        char buf[128];
        // %g drops trailing zeros, so 1.0f prints as "1" and 0.25f as "0.25". The bool loop is
        // promoted to int and prints as 0 or 1. The expected strings in the tests are written in
        // exactly this form.
        std::snprintf(buf, sizeof buf, " %d %g %g %g", loop, pitch, pan, gain);
        calls.push_back("playEffect " + p + buf);
        // A fixed nonzero id, so a test can tell an effect that reached the backend from the 0
        // that Audio returns when nothing plays.
        return 7;
    }
    void stopEffect(unsigned id) override { calls.push_back("stopEffect " + std::to_string(id)); }
    void pauseAllEffects() override { calls.push_back("pauseAllEffects"); }
    void resumeAllEffects() override { calls.push_back("resumeAllEffects"); }
    void stopAllEffects() override { calls.push_back("stopAllEffects"); }
    void setEffectsVolume(float v) override { effects = v; }
    float getEffectsVolume() const override { return effects; }
    void end() override { calls.push_back("end"); }
};

// Gives each test a world whose assets are two dummy files in a temporary folder and whose sound
// goes to a RecordingBackend. The world owns the backend; the fixture keeps only raw pointers to
// it and to the Audio service.
class AudioTest : public WorldTest {
protected:
    void SetUp() override
    {
        WorldOptions options = defaultOptions();
        options.assetRoot = tempDir();
        // This must come before the backend is installed and Audio is fetched, since both belong
        // to the world that is open at that moment.
        reopen(options);
        fs::create_directories(tempDir() + "/gfx/sfx");
        // The files only have to exist for path lookup. Their content is never decoded, because
        // the recording backend just writes down the path.
        for (const char* f : {"sfx/pop.mp3", "sfx/bggame.mp3"})
            std::ofstream(tempDir() + "/gfx/" + f) << "sound";
        FileUtils::getInstance()->setSearchPaths({"gfx"});
        auto owned = std::make_unique<RecordingBackend>();
        // The raw pointer is taken before the move, as owned is null afterwards. It stays valid
        // only while the world keeps this backend.
        backend_ = owned.get();
        world().setAudioBackend(std::move(owned));
        audio_ = Audio::getInstance();
    }
    std::string full(const std::string& name) { return tempDir() + "/gfx/" + name; }

    RecordingBackend* backend_ = nullptr;
    Audio* audio_ = nullptr;
};

TEST_F(AudioTest, NamesReachTheBackendAsFullPathsAndAreRecordedAsAsked)
{
    ASSERT_EQ(audio_, &world().audio());
    audio_->preloadBackgroundMusic("sfx/bggame.mp3");
    audio_->playBackgroundMusic("sfx/bggame.mp3");
    audio_->preloadEffect("sfx/pop.mp3");
    EXPECT_EQ(audio_->playEffect("sfx/pop.mp3"), 7u);
    // The calls above leave out the optional arguments, so this also pins the defaults: music
    // loops, and an effect plays with loop 0, pitch 1, pan 0 and gain 1.
    EXPECT_THAT(backend_->calls,
                testing::ElementsAre("preloadMusic " + full("sfx/bggame.mp3"),
                                     "playMusic " + full("sfx/bggame.mp3") + " loop",
                                     "preloadEffect " + full("sfx/pop.mp3"),
                                     "playEffect " + full("sfx/pop.mp3") + " 0 1 0 1"));
    const auto& e = audio_->events();
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(e[1].op, "playMusic");
    EXPECT_EQ(e[1].file, "sfx/bggame.mp3");
    EXPECT_TRUE(e[1].loop);
    EXPECT_EQ(e[3].op, "playEffect");
    // For an effect, the recorded value is the gain, here the default 1.
    EXPECT_EQ(e[3].value, 1.0f);
    EXPECT_TRUE(audio_->isBackgroundMusicPlaying());
}

TEST_F(AudioTest, AMissingFileIsRecordedButPlaysNothingAndIsLoggedOnce)
{
    // The missing-file lines are logged at Debug level, so with a higher level the counts below
    // would be 0.
    setLogLevel(LogLevel::Debug); // the fixture puts the level back
    audio_->playBackgroundMusic("sfx/none.mp3", false);
    EXPECT_EQ(audio_->playEffect("sfx/none.mp3"), 0u);
    audio_->preloadEffect("sfx/none.mp3");
    audio_->playEffect("sfx/other.mp3");
    EXPECT_TRUE(backend_->calls.empty());
    EXPECT_FALSE(audio_->isBackgroundMusicPlaying());
    ASSERT_EQ(audio_->events().size(), 4u);
    EXPECT_EQ(audio_->events()[0].file, "sfx/none.mp3");
    // Three requests named this file, one for music, one to play an effect and one to preload it.
    // One line in total shows that the message is limited per name, not per kind of request.
    EXPECT_EQ(logCount("sfx/none.mp3"), 1u);
    EXPECT_EQ(logCount("sfx/other.mp3"), 1u);
    for (const LogLine& l : logLines())
        EXPECT_EQ(l.level, LogLevel::Debug);
}

TEST_F(AudioTest, VolumesAreClampedAndNaNIsIgnored)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float asked, expected;
    };
    // The order matters: the NaN case comes last and expects 0 because the -inf case before it
    // left both volumes at 0.
    for (Case c : {Case{0.4f, 0.4f}, Case{-0.5f, 0}, Case{1.5f, 1}, Case{inf, 1}, Case{-inf, 0},
                   Case{std::nanf(""), 0}}) { // NaN keeps the previous (-inf -> 0)
        SCOPED_TRACE(c.asked);
        audio_->setBackgroundMusicVolume(c.asked);
        audio_->setEffectsVolume(c.asked);
        EXPECT_EQ(backend_->music, c.expected);
        EXPECT_EQ(audio_->getBackgroundMusicVolume(), c.expected);
        EXPECT_EQ(audio_->getEffectsVolume(), c.expected);
    }
    // Five volume pairs recorded; the NaN request was not a volume.
    ASSERT_EQ(audio_->events().size(), 10u);
    // Each case records music first and effects second, so indexes 2 and 3 belong to the second
    // case. It asked for -0.5, and the record holds the clamped 0.
    EXPECT_EQ(audio_->events()[2].op, "musicVolume");
    EXPECT_EQ(audio_->events()[2].value, 0.0f);
    EXPECT_EQ(audio_->events()[3].op, "effectsVolume");
}

TEST_F(AudioTest, EffectParametersReachTheBackendInRange)
{
    struct Case {
        float pitch, pan, gain;
        const char* expected; // loop pitch pan gain
    };
    const float nan = std::nanf("");
    // Pan is clamped to -1..1 and gain to 0..1, so pan -3 becomes -1 and gain 4 becomes 1. A pitch
    // of 0 or -2 is replaced by 1 rather than clamped. NaN falls back to the defaults: pitch 1,
    // pan 0, gain 1. The leading 1 in each string is the loop flag.
    for (Case c : {Case{1.5f, -0.5f, 0.25f, " 1 1.5 -0.5 0.25"}, Case{0, -3, 4, " 1 1 -1 1"},
                   Case{-2, 3, -1, " 1 1 1 0"}, Case{nan, nan, nan, " 1 1 0 1"}}) {
        SCOPED_TRACE(c.expected);
        backend_->calls.clear();
        audio_->playEffect("sfx/pop.mp3", true, c.pitch, c.pan, c.gain);
        ASSERT_EQ(backend_->calls.size(), 1u);
        EXPECT_EQ(backend_->calls[0], "playEffect " + full("sfx/pop.mp3") + c.expected);
    }
}

TEST_F(AudioTest, ControlsAreForwardedAndRecorded)
{
    struct Case {
        std::function<void(Audio&)> call;
        std::string op, backendCall;
    };
    // Each row holds the call, the op Audio should record and the text the backend should get.
    // They differ for stopEffect, where the id 7 shows in the backend text but is not part of the
    // op.
    const std::vector<Case> cases = {
        {[](Audio& a) { a.stopBackgroundMusic(); }, "stopMusic", "stopMusic"},
        {[](Audio& a) { a.pauseBackgroundMusic(); }, "pauseMusic", "pauseMusic"},
        {[](Audio& a) { a.resumeBackgroundMusic(); }, "resumeMusic", "resumeMusic"},
        {[](Audio& a) { a.stopEffect(7); }, "stopEffect", "stopEffect 7"},
        {[](Audio& a) { a.pauseAllEffects(); }, "pauseAllEffects", "pauseAllEffects"},
        {[](Audio& a) { a.resumeAllEffects(); }, "resumeAllEffects", "resumeAllEffects"},
        {[](Audio& a) { a.stopAllEffects(); }, "stopAllEffects", "stopAllEffects"},
        {[](Audio& a) { a.end(); }, "end", "end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op);
        audio_->clearEvents();
        backend_->calls.clear();
        c.call(*audio_);
        ASSERT_EQ(audio_->events().size(), 1u);
        EXPECT_EQ(audio_->events()[0].op, c.op);
        EXPECT_THAT(backend_->calls, testing::ElementsAre(c.backendCall));
    }
}

TEST_F(AudioTest, TheRecordKeepsTheLatestRequestsInOrder)
{
    // Far more requests than the record holds, so old entries must be dropped. The bounds below
    // leave the exact size open, which lets the record discard old entries in batches.
    const int n = 25000;
    for (int i = 0; i < n; ++i)
        audio_->playEffect("sfx/pop.mp3", false, 1, 0, (i % 1000) / 1000.0f);
    const auto& e = audio_->events();
    EXPECT_LE(e.size(), 10000u);
    EXPECT_GE(e.size(), 9000u);
    // The kept ones are the last requests, oldest first.
    for (size_t k = 0; k < e.size(); ++k) {
        // Maps a position in the record to the request that made it. With 9500 entries kept, k = 0
        // gives i = 15500 and a gain of 0.5, and the last k, 9499, gives i = 24999.
        int i = n - static_cast<int>(e.size()) + static_cast<int>(k);
        ASSERT_EQ(e[k].value, (i % 1000) / 1000.0f) << k;
    }
}

TEST_F(AudioTest, WithoutABackendRequestsAreStillRecorded)
{
    // A separate Audio with a null backend, not the world's own, so nothing here reaches backend_.
    Audio audio(nullptr);
    audio.playBackgroundMusic("sfx/bggame.mp3");
    EXPECT_EQ(audio.playEffect("sfx/pop.mp3"), 0u);
    audio.setEffectsVolume(0.3f);
    // The volume is read back although there is no backend to store it, so Audio must hold the
    // value itself.
    EXPECT_EQ(audio.getEffectsVolume(), 0.3f);
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    audio.end();
    // The four are the music, the effect, the volume and end; the two getters add nothing.
    EXPECT_EQ(audio.events().size(), 4u);
}

} // namespace
