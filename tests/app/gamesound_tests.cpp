// The sound front: the effect table, the two tunes and the switches.
#include "tests/app/SpineFixture.h"

#include "app/gameSound.h"

namespace {

// Drives the static gameSound calls and reads back the events and volumes that eng::Audio keeps.
// The switches are class-wide, so a test changes just the one it is about and relies on the
// fixture's fresh run for the others. bSound stands above bEffect and bMusic: with it off, neither
// effects nor music start, whatever the other two say.
class GameSoundTest : public SpineTest {};

// The last three rows take the fallback: an unknown name, an empty one and a null pointer, which
// has to be caught before it is compared as text.
TEST_F(GameSoundTest, EffectNamesPlayTheirFilesOnceAndUnknownNamesThePositiveClick)
{
    const std::vector<std::pair<const char*, const char*>> table = {
        {"positive", "sfx/clickpositive.mp3"}, {"negative", "sfx/clicknegative.mp3"},
        {"break", "sfx/breaksound.mp3"},       {"4break", "sfx/bubble4break.mp3"},
        {"5break", "sfx/bubble5break.mp3"},    {"line", "sfx/fullline.mp3"},
        {"special", "sfx/special.mp3"},        {"wrongmove", "sfx/wrongmove.mp3"},
        {"fanfare", "sfx/clickpositive.mp3"},  {"", "sfx/clickpositive.mp3"},
        {nullptr, "sfx/clickpositive.mp3"}};
    for (const auto& [name, file] : table) {
        SCOPED_TRACE(name ? name : "(null)");
        // Events pile up across calls, so without clearing them the count of one would fail from
        // the second name on.
        eng::Audio::getInstance()->clearEvents();
        gameSound::playEffect(name);
        const auto played = audio("playEffect");
        ASSERT_EQ(played.size(), 1u);
        EXPECT_EQ(played[0].file, file);
        EXPECT_FALSE(played[0].loop);
        EXPECT_FLOAT_EQ(played[0].value, 1.0f) << "gain";
    }
}

// Tune 0 stands for the numbers that have no tune of their own; it gives the same file as 2.
TEST_F(GameSoundTest, TuneOneIsTheMenuTuneAndAnyOtherThePuzzleTuneBothLooping)
{
    const std::vector<std::pair<int, const char*>> tunes = {
        {1, "sfx/bggame.mp3"}, {2, "sfx/gamescreen.mp3"}, {0, "sfx/gamescreen.mp3"}};
    for (const auto& [tune, file] : tunes) {
        eng::Audio::getInstance()->clearEvents();
        gameSound::playMusic(tune);
        const auto played = audio("playMusic");
        ASSERT_EQ(played.size(), 1u);
        EXPECT_EQ(played[0].file, file);
        EXPECT_TRUE(played[0].loop);
    }
}

TEST_F(GameSoundTest, WithEffectsOffNoEffectPlaysWhileMusicGoesOn)
{
    gameSound::bEffect = false;
    gameSound::playEffect("break");
    gameSound::playMusic(1);
    EXPECT_TRUE(audio("playEffect").empty());
    EXPECT_EQ(audio("playMusic").size(), 1u);
}

// The switch only holds back new starts. Shutting down audio that is already running is done by
// gameData::setSound().
TEST_F(GameSoundTest, WithSoundOffNeitherEffectsNorNewMusicStart)
{
    gameSound::bSound = false;
    gameSound::playEffect("positive");
    gameSound::playMusic(1);
    gameSound::playMusic(2);
    EXPECT_TRUE(audio("playEffect").empty());
    EXPECT_TRUE(audio("playMusic").empty());
}

TEST_F(GameSoundTest, WithMusicOffEffectsStillPlay)
{
    gameSound::bMusic = false;
    gameSound::playMusic(1);
    gameSound::playEffect("line");
    EXPECT_TRUE(audio("playMusic").empty());
    EXPECT_EQ(audio("playEffect").size(), 1u);
}

// The volumes start at 0.1 and 0.9, so a 0.5 afterwards must come from loadSound(). Code that
// wants other volumes has to set them after this call, as the last lines do.
TEST_F(GameSoundTest, LoadSoundPreloadsTheMenuTuneAndSetsBothVolumesToAHalf)
{
    auto* a = eng::Audio::getInstance();
    a->setBackgroundMusicVolume(0.1f);
    a->setEffectsVolume(0.9f);
    gameSound::loadSound();
    const auto preloaded = audio("preloadMusic");
    ASSERT_EQ(preloaded.size(), 1u);
    EXPECT_EQ(preloaded[0].file, "sfx/bggame.mp3");
    EXPECT_FLOAT_EQ(a->getBackgroundMusicVolume(), 0.5f);
    EXPECT_FLOAT_EQ(a->getEffectsVolume(), 0.5f);
    gameSound::musicVolume(0.3f);
    gameSound::effectVolume(0.7f);
    EXPECT_FLOAT_EQ(a->getBackgroundMusicVolume(), 0.3f);
    EXPECT_FLOAT_EQ(a->getEffectsVolume(), 0.7f);
}

} // namespace
