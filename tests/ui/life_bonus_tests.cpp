// The life bonus of level select and the main menu: what a period that
// began some time ago grants when the screen opens, the countdown, the
// period lengths each screen draws, and periods that cannot be measured.
#include "tests/ui/ScreenFixture.h"

#include "app/gameData.h"
#include "engine/Random.h"
#include "ui/LifeBonus.h"
#include "ui/OrblixMenu.h"
#include "ui/Orblixlevel.h"

namespace {

// Every draw gives the same value.
class ConstantRandom : public eng::RandomSource {
public:
    explicit ConstantRandom(uint32_t v) : v_(v) {}
    uint32_t next() override { return v_; }

private:
    uint32_t v_;
};

class LifeBonusTest : public ScreenTest {
protected:
    // Must run before the screen is shown, since the screen measures the period as it opens. The
    // start is given relative to the fixture's clock, so a negative secondsAgo puts it in the
    // future.
    void periodBegan(int64_t secondsAgo, int duration)
    {
        gameData* d = gameData::getData();
        d->bonusTime = static_cast<double>(clockNow() - secondsAgo);
        d->duration = duration;
        d->save();
    }
};

// The grant does not simply follow the number of periods. With ads, 1300 s holds two periods of
// 600 s and gives 2, yet a single period of 30000 s also gives 2, and the 42 periods in 7 hours
// give 20. Without ads the same spans give 1 and 5.
TEST_F(LifeBonusTest, AnOpeningScreenGrantsWhatThePeriodsSinceTheStartEarned)
{
    struct Case {
        bool ads;
        int64_t ago;
        int duration;
        int granted;
    };
    const Case cases[] = {
        {true, 1300, 600, 2},      // two periods, within 6 hours
        {true, 7 * 3600, 600, 20}, // many periods, over 6 hours
        {true, 30000, 30000, 2},   // one period, however long
        {true, 599, 600, 0},       // not over yet
        {false, 1300, 600, 1},     {false, 7 * 3600, 600, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "ads " << c.ads << ", " << c.ago << " s ago");
        resetRunState();
        // Set after the reset and before the screen opens, so that the case's own value is the one
        // in force.
        gameData::bAdSupported = c.ads;
        gameData* d = gameData::getData();
        d->lives = 3;
        periodBegan(c.ago, c.duration);
        Orblixlevel* levels = show<Orblixlevel>();
        ASSERT_NE(levels, nullptr);
        EXPECT_EQ(d->lives, 3 + c.granted);
        EXPECT_TRUE(runner().isTextVisible(std::to_string(3 + c.granted)));
        // The grant has to be in the store as soon as the screen is open, not only in memory.
        EXPECT_EQ(store().getIntegerForKey("lives", 0), 3 + c.granted);
        if (c.granted > 0) {
            // Time beyond the last whole period is dropped: after 1300 s the odd 100 s do not
            // count towards the new one.
            EXPECT_EQ(d->bonusTime, static_cast<double>(clockNow())) << "a fresh period starts";
            EXPECT_EQ(levels->bonusRemaining, d->duration);
        } else {
            // The running period keeps its start and length: 600 - 599 leaves 1 second.
            EXPECT_EQ(levels->bonusRemaining, c.duration - c.ago);
        }
    }
}

TEST_F(LifeBonusTest, TheCountdownReadsMinutesAndSecondsAndTheEndGrantsALife)
{
    // Neither part is padded with zeros: 245 is 4 * 60 + 5 and reads 4:5, not 4:05.
    EXPECT_EQ(LifeBonus::countdown(245), "4:5");
    EXPECT_EQ(LifeBonus::countdown(600), "10:0");
    EXPECT_EQ(LifeBonus::countdown(59), "0:59");

    gameData* d = gameData::getData();
    d->lives = 0;
    // A start 354 s ago leaves 246 s, so one second later the label must read 4:5.
    periodBegan(600 - 246, 600);
    Orblixlevel* levels = show<Orblixlevel>();
    EXPECT_EQ(levels->bonusRemaining, 246);
    runner().advance(1.0f);
    EXPECT_TRUE(runner().isTextVisible("4:5"));
    EXPECT_EQ(d->lives, 0);

    runner().advance(245.0f);
    EXPECT_EQ(d->lives, 2);
    EXPECT_TRUE(runner().isTextVisible("2"));
    // The next length is drawn at random here, so just its range can be checked.
    EXPECT_GE(levels->bonusRemaining, 5 * 60);
    EXPECT_LE(levels->bonusRemaining, 24 * 60);
}

// Both screens give 5 to 24 minutes, but weighted differently. The menu reaches 5 to 9 by two
// draws each, level select 10 to 14. A draw of 32 leaves 7 after division by 25, hence 7 or 12
// minutes.
TEST_F(LifeBonusTest, EachScreenDrawsItsPeriodsWithItsOwnOdds)
{
    struct Case {
        uint32_t draw;
        int menuMinutes, levelMinutes;
    };
    // A draw r of 25 becomes r + 5 up to 4 on the menu and up to 9 on level select.
    for (const Case c : {Case{0, 5, 5}, Case{4, 9, 9}, Case{7, 7, 12}, Case{9, 9, 14},
                         Case{10, 10, 10}, Case{24, 24, 24}, Case{25 + 7, 7, 12}}) {
        SCOPED_TRACE(c.draw);
        for (bool menu : {true, false}) {
            // Without a reset, level select would open on the period the menu has just started and
            // would have no reason to draw.
            resetRunState();
            world().setRandomSource(std::make_unique<ConstantRandom>(c.draw));
            gameData::getData()->bonusTime = 0; // the first period of all
            if (menu) {
                show<OrblixMenu>();
            } else {
                show<Orblixlevel>();
            }
            EXPECT_EQ(gameData::getData()->duration, 60 * (menu ? c.menuMinutes : c.levelMinutes))
                << (menu ? "menu" : "level select");
            EXPECT_EQ(gameData::getData()->bonusTime, static_cast<double>(clockNow()));
        }
    }
}

TEST_F(LifeBonusTest, APeriodThatCannotBeMeasuredStartsAgainFromNow)
{
    struct Case {
        const char* what;
        int64_t ago;
        int duration;
    };
    for (const Case c : {Case{"stored length 0", 5000, 0}, Case{"negative length", 5000, -60},
                         Case{"clock set back", -3000, 600}}) {
        SCOPED_TRACE(c.what);
        resetRunState();
        gameData* d = gameData::getData();
        d->lives = 4;
        periodBegan(c.ago, c.duration);
        for (int screen = 0; screen < 2; ++screen) {
            GraphicsBase* shown = screen == 0 ? static_cast<GraphicsBase*>(show<Orblixlevel>())
                                              : static_cast<GraphicsBase*>(show<OrblixMenu>());
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(d->lives, 4) << "nothing is granted";
            EXPECT_EQ(d->bonusTime, static_cast<double>(clockNow()));
            EXPECT_GE(d->duration, 5 * 60);
            EXPECT_LE(d->duration, 24 * 60);
            // The screen just shown has replaced the bad period with a good one. It is put back
            // for the second screen, and again for the countdown check after the loop.
            periodBegan(c.ago, c.duration);
        }
        // The countdown never runs past its period.
        show<Orblixlevel>();
        runner().advance(2.0f);
        for (const std::string& text : runner().visibleTexts())
            if (text.find(':') != std::string::npos) {
                // std::stoi throws when no number leads the text, so this relies on each visible
                // text with a colon being a countdown. The longest period is 24 minutes.
                const int minutes = std::stoi(text.substr(0, text.find(':')));
                EXPECT_LT(minutes, 25) << text;
            }
    }
}

TEST_F(LifeBonusTest, ThePeriodCarriesOverToTheNextRun)
{
    eng::WorldOptions options = defaultOptions();
    // Both runs use the same directory, which is how the second one finds what the first one
    // stored.
    options.dataDir = tempDir();
    reopen(options);
    eng::setWallClock([] { return ScreenTest::kStart; });
    gameData::getData()->lives = 1;
    gameData::getData()->bonusTime = 0;
    show<OrblixMenu>();
    const int duration = gameData::getData()->duration;
    ASSERT_GT(duration, 0);

    // The next run comes two periods later.
    runner().director().end();
    runner().director().applyPendingSceneChanges();
    reopen(options);
    // The 5 extra seconds put the opening clearly past the second period. Even at 24 minutes that
    // is 2885 s, well within 6 hours, so the grant is 2 and 1 life becomes 3.
    eng::setWallClock([duration] { return ScreenTest::kStart + 2 * duration + 5; });
    // Read before the screen opens, because the grant starts a new period with a new length.
    EXPECT_EQ(gameData::getData()->duration, duration);
    show<Orblixlevel>();
    EXPECT_EQ(gameData::getData()->lives, 3);
}

} // namespace
