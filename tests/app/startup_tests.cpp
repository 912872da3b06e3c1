// Start-up: the launch steps, the first screen (the cross-ad screen with
// ads on), the splash's work and its hand-over to the main menu, and the
// background and foreground hooks.
#include "tests/app/SpineFixture.h"

#include "app/AppDelegate.h"
#include "app/SplashScene.h"
#include "app/gameData.h"
#include "engine/Director.h"
#include "engine/Sprite.h"
#include "host/ReplyEnvelope.h"
#include "online/LeaderboardScene.h"
#include "puzzle/Orblixgamescene.h"
#include "ui/OrblixMenu.h"

#include <cmath>

namespace {

// Stands in for the platform's window layer: it opens nothing and records what the launch asks
// for. The constructor flag says whether the platform already has a view, which is the case the
// launch has to tell apart.
class FakeView : public AppView {
public:
    explicit FakeView(bool has) : has_(has) {}
    void setContextAttributes(const ContextAttributes& a) override { attributes.push_back(a); }
    bool hasView() const override { return has_; }
    void createView(const std::string& title, eng::Size frame) override
    {
        created.emplace_back(title, frame);
        // From here hasView() answers true, so code that asks again after creating a view gets a
        // consistent answer.
        has_ = true;
    }
    // One entry per call, so a test can check the number of requests as well as their values.
    std::vector<ContextAttributes> attributes;
    std::vector<std::pair<std::string, eng::Size>> created;

private:
    bool has_;
};

class StartupTest : public SpineTest {
protected:
    // Launches and, with ads on, leaves the cross-ad screen by the back key
    // at once, so the splash runs (unless `stayOnCrossAd`).
    void launch(AppView* view = nullptr, bool stayOnCrossAd = false)
    {
        // Built here and not in SetUp(), so a test can change host answers, stored values and the
        // ads flag before the launch reads them.
        app = std::make_unique<AppDelegate>(worldOptions(), view);
        ASSERT_TRUE(app->applicationDidFinishLaunching());
        runner().step();
        // The step lets the first screen start running before screen() looks at it. After the back
        // key the splash is already the running screen; tests read its pictures right after
        // launch().
        if (!stayOnCrossAd && screen() == "CrossAds") runner().backKey();
    }

    // What the player looks at: the running scene's screen layer, or the
    // transition that is under way.
    std::string screen()
    {
        // Gives "" with no scene running. A scene of a type of its own, such as
        // "TransitionFadeTR", is named itself; a plain "Scene" is only a holder, so its first
        // child's type is given, or "(empty)" when it has none.
        eng::Scene* scene = runner().director().getRunningScene();
        if (!scene) return "";
        if (std::string(scene->typeName()) != "Scene") return scene->typeName();
        if (scene->getChildren().empty()) return "(empty)";
        return scene->getChildren().front()->typeName();
    }

    // The spinner changes its picture as it runs, so it is found by the start of its file name:
    // "loading2.png" matches, and "loadingbg.png", which starts the same way, is ruled out. Only
    // direct children of the screen layer are searched; null when there is no such sprite.
    eng::Sprite* loadingSpinner()
    {
        eng::Scene* scene = runner().director().getRunningScene();
        if (!scene || scene->getChildren().empty()) return nullptr;
        for (const auto& child : scene->getChildren().front()->getChildren())
            if (auto* s = dynamic_cast<eng::Sprite*>(child.get()))
                if (s->getFileName().rfind("loading", 0) == 0 &&
                    s->getFileName() != "loadingbg.png")
                    return s;
        return nullptr;
    }

    // Plays the host's answer to a request by posting it as a notification. Tests check its
    // effects on the next line, without stepping a frame.
    void reply(const std::string& command, const std::string& body)
    {
        notifications().postNotification("httpresponse", makeReplyEnvelope(command, body));
    }

    // Last so that it lets go of the run's state before the world goes.
    std::unique_ptr<AppDelegate> app;

    void TearDown() override
    {
        // Members are destroyed only after TearDown() has returned, so the delegate has to be
        // dropped by hand before the base class takes the world down.
        app.reset();
        SpineTest::TearDown();
    }
};

TEST_F(StartupTest, LaunchAsksForTheContextAndMakesAViewWhenThereIsNone)
{
    FakeView view(false);
    launch(&view);
    ASSERT_EQ(view.attributes.size(), 1u);
    const ContextAttributes& a = view.attributes[0];
    // Compared as one vector, so a failure prints all six values: 8 bits for each colour channel
    // and alpha, 24 for depth, 8 for stencil.
    EXPECT_EQ(std::vector<int>({a.red, a.green, a.blue, a.alpha, a.depth, a.stencil}),
              std::vector<int>({8, 8, 8, 8, 24, 8}));
    ASSERT_EQ(view.created.size(), 1u);
    EXPECT_EQ(view.created[0].first, "My Game");
    EXPECT_EQ(view.created[0].second, eng::Size(800, 1280));
}

TEST_F(StartupTest, LaunchKeepsAViewThePlatformAlreadyHas)
{
    FakeView view(true);
    launch(&view);
    // The attributes are asked for whether or not a view exists; only the creation depends on
    // hasView().
    EXPECT_EQ(view.attributes.size(), 1u);
    EXPECT_TRUE(view.created.empty());
}

TEST_F(StartupTest, LaunchSetsSearchPathsDesignResolutionAndFrameRate)
{
    // Has to be set before launch(), which asks for the folder while it builds the search paths.
    hostAnswers["getFileDir"] = "/data/host/files/";
    launch();
    const auto& paths = runner().world().files().getSearchPaths();
    ASSERT_EQ(paths.size(), 3u);
    // The order of the three paths is part of the check. Searching for a part of each path leaves
    // open what is put before or after it.
    EXPECT_NE(paths[0].find("gfx"), std::string::npos);
    EXPECT_NE(paths[1].find("/data/host/files"), std::string::npos);
    EXPECT_NE(paths[2].find("ads1"), std::string::npos);
    auto& director = runner().director();
    EXPECT_EQ(director.getVisibleSize(), eng::Size(800, 1280));
    EXPECT_EQ(director.getVisibleOrigin(), eng::Vec2(0, 0));
    EXPECT_DOUBLE_EQ(director.getAnimationInterval(), 1.0 / 60.0);
}

TEST_F(StartupTest, WithAdsOnTheRunGoesThroughTheCrossAdScreenOnceToTheSplashAndTheMenu)
{
    ASSERT_TRUE(gameData::bAdSupported);
    launch(nullptr, true);
    EXPECT_EQ(screen(), "CrossAds");
    // A stack of one means that the screen was run as the first scene and not pushed over another.
    EXPECT_EQ(runner().director().sceneStackSize(), 1u);
    // It has no time-out: the player leaves it.
    runner().advance(10);
    EXPECT_EQ(screen(), "CrossAds");
    runner().backKey();
    // Records a screen only when it differs from the last one seen, looking before each step so
    // that the state right after the back key counts too. At 60 frames a second the 300 frames are
    // 5 s, ample for the 0.2 s splash and the 0.5 s fade, and comparing the full list also catches
    // a screen that comes back.
    std::vector<std::string> seen{"CrossAds"};
    for (int frame = 0; frame < 300; ++frame) {
        if (screen() != seen.back()) seen.push_back(screen());
        runner().step();
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"CrossAds", "SplashScene", "TransitionFadeTR",
                                              "OrblixMenu"}));
}

TEST_F(StartupTest, WithoutAdsTheRunStartsOnTheSplash)
{
    gameData::bAdSupported = false;
    // Passing true keeps launch() from pressing the back key, which would hide a cross-ad screen
    // that appeared by mistake.
    launch(nullptr, true);
    EXPECT_EQ(screen(), "SplashScene");
    EXPECT_EQ(runner().director().sceneStackSize(), 1u);
}

TEST_F(StartupTest, TheSplashShowsItsBackgroundAndTheLoadingAnimation)
{
    launch();
    const auto pictures = runner().visiblePictures();
    ASSERT_GE(pictures.size(), 2u);
    EXPECT_EQ(pictures[0], "loadingbg.png");
    eng::Sprite* spinner = loadingSpinner();
    ASSERT_NE(spinner, nullptr);
    // Top-left corner at (400 - 140, 850) in top-left coordinates.
    const eng::Size size = spinner->getContentSize();
    // The position is the sprite's centre with y counted upwards, so half the size is added to the
    // left edge and the top edge is turned over: 1280 - 850 = 430. A picture of 100 by 100 would
    // sit at (310, 380).
    EXPECT_FLOAT_EQ(spinner->getPositionX(), 260 + size.width / 2);
    EXPECT_FLOAT_EQ(spinner->getPositionY(), 1280 - 850 - size.height / 2);
}

TEST_F(StartupTest, TheMenuReplacesTheSplashAfterAFifthOfASecondWhileTheAnimationRuns)
{
    launch();
    // Set back by one frame so that the frame spent inside launch() counts towards the fifth of a
    // second.
    const double start = runner().now() - eng::HeadlessRunner::kFrame;
    // The limit of 120 frames makes a splash that never ends fail the next check instead of
    // hanging the test.
    for (int frame = 0; frame < 120 && screen() == "SplashScene"; ++frame)
        runner().step();
    EXPECT_EQ(screen(), "TransitionFadeTR");
    // The change can happen only on a frame, so the measured time may miss 0.2 s by about a frame
    // either way.
    EXPECT_NEAR(runner().now() - start, 0.2, 1.5 * eng::HeadlessRunner::kFrame);
    auto* fade = dynamic_cast<eng::TransitionScene*>(runner().director().getRunningScene());
    ASSERT_NE(fade, nullptr);
    EXPECT_FLOAT_EQ(fade->getDuration(), 0.5f);
    // The one-second loading animation is on its second frame.
    eng::Sprite* spinner = nullptr;
    // loadingSpinner() looks only at the running scene, which is now the transition, so the search
    // is repeated in the scene that is leaving.
    if (auto* out = fade->getOutScene(); out && !out->getChildren().empty())
        for (const auto& child : out->getChildren().front()->getChildren())
            if (auto* s = dynamic_cast<eng::Sprite*>(child.get()))
                if (s->getFileName().rfind("loading", 0) == 0 &&
                    s->getFileName() != "loadingbg.png")
                    spinner = s;
    ASSERT_NE(spinner, nullptr);
    EXPECT_EQ(spinner->getFileName(), "loading2.png");

    // The length of the fade plus two frames, which leaves room for the transition to end and hand
    // over to the menu.
    runner().advance(0.5f + 2 * eng::HeadlessRunner::kFrame);
    EXPECT_EQ(screen(), "OrblixMenu");
}

TEST_F(StartupTest, TheSplashStartsTheMenuMusicOnlyWithMusicAndSoundOn)
{
    struct Case {
        bool music, sound, plays;
    };
    for (const Case c : {Case{true, true, true}, Case{false, true, false}, Case{true, false, false},
                         Case{false, false, false}}) {
        SCOPED_TRACE(testing::Message() << "music " << c.music << ", sound " << c.sound);
        // Comes before the settings are written, so that each case starts afresh and keeps only
        // its own two values.
        resetRunState();
        store().setBoolForKey("music", c.music);
        store().setBoolForKey("sound", c.sound);
        // Cleared last before the splash is made, so the counts below belong to this case alone.
        eng::Audio::getInstance()->clearEvents();
        // Creating the splash is enough to start the music; no launch and no frame is needed.
        auto splash = SplashScene::create();
        ASSERT_TRUE(splash);
        const auto music = audio("playMusic");
        if (c.plays) {
            ASSERT_EQ(music.size(), 1u);
            EXPECT_EQ(music[0].file, "sfx/bggame.mp3");
            EXPECT_TRUE(music[0].loop);
        } else {
            EXPECT_TRUE(music.empty());
        }
        EXPECT_EQ(audio("preloadMusic").size(), 1u) << "sound is loaded either way";
    }
}

TEST_F(StartupTest, TheSplashAppliesTheStoredVolumes)
{
    // Two different values, neither of them the 0.5 default of the music volume, so swapped or
    // ignored settings would show.
    store().setFloatForKey("musicvol", 0.3f);
    store().setFloatForKey("effectvol", 0.6f);
    launch();
    EXPECT_FLOAT_EQ(eng::Audio::getInstance()->getBackgroundMusicVolume(), 0.3f);
    EXPECT_FLOAT_EQ(eng::Audio::getInstance()->getEffectsVolume(), 0.6f);
}

TEST_F(StartupTest, AFirstRunAsksForTheReferralKeyAndRegistersTheDevice)
{
    launch();
    // The order matters: the indexes into the sent calls below rely on the referral request being
    // first.
    EXPECT_EQ(requests(), (std::vector<std::string>{"referralKey", "devkey"}));
    const auto sent = callsTo("ExecuteRequest");
    EXPECT_EQ(sent[0].args[1], R"({"game":"orblix"})");
    EXPECT_EQ(sent[1].args[0], "/Score.svc/Rest/devid");
    EXPECT_EQ(sent[1].args[1], R"({"game":"qorlix"})");
    ASSERT_TRUE(SplashScene::leaderboard);
    EXPECT_TRUE(SplashScene::leaderboard->isBackgroundMode());
    EXPECT_EQ(LeaderboardScene::UIType, 3);
}

TEST_F(StartupTest, ALaterRunWithBothKeysStoredSendsNeitherRequest)
{
    // Stored before launch(), because the splash decides on both requests as it starts.
    store().setStringForKey("referralkey", "K-1");
    store().setStringForKey("devid", "D-1");
    launch();
    EXPECT_TRUE(requests().empty());
    EXPECT_TRUE(SplashScene::leaderboard) << "the background instance exists either way";
}

TEST_F(StartupTest, TheDeviceKeyReplyIsStoredAndTheFirstUploadEndsTheBackgroundWait)
{
    launch();
    // Taken after the launch, so it includes the background instance's own observer. The checks
    // below compare with this count and do not depend on how many others listen.
    const size_t observers = notifications().observerCount("httpresponse");
    reply("devkey", R"({"status":"success","devid":"dev-42"})");
    EXPECT_EQ(gameData::getData()->devid, "dev-42");
    EXPECT_EQ(store().getStringForKey("devid"), "dev-42");
    // The new device's first entry goes up; its reply is awaited.
    EXPECT_EQ(requests(), (std::vector<std::string>{"referralKey", "devkey", "backup"}));
    // The device key alone does not end the wait; the observer goes only when the upload has been
    // answered.
    EXPECT_EQ(notifications().observerCount("httpresponse"), observers);
    reply("backup", R"({"status":"success"})");
    EXPECT_EQ(notifications().observerCount("httpresponse"), observers - 1);
}

TEST_F(StartupTest, TheBackgroundFreezesAnimationAndTimersAndTheForegroundResumesThem)
{
    launch();
    // Short of the splash's 0.2 s, so the app goes to the background with the timer still pending.
    runner().advance(0.1f);
    eng::Sprite* spinner = loadingSpinner();
    ASSERT_NE(spinner, nullptr);
    const std::string frame = spinner->getFileName();
    const unsigned frames = runner().director().getFrameCount();

    app->applicationDidEnterBackground();
    // Fifteen times the splash's waiting time: a timer that kept running would have brought the
    // menu by now.
    runner().advance(3.0f);
    EXPECT_EQ(screen(), "SplashScene");
    EXPECT_EQ(spinner->getFileName(), frame);
    EXPECT_EQ(runner().director().getFrameCount(), frames);

    app->applicationWillEnterForeground();
    runner().advance(0.05f);
    EXPECT_EQ(screen(), "SplashScene") << "about 0.17 s of running time so far";
    // Brings the running time to about 0.27 s: past the 0.2 s at which the splash ends and well
    // inside the 0.5 s fade, so the transition is what is seen.
    runner().advance(0.1f);
    EXPECT_EQ(screen(), "TransitionFadeTR");
}

TEST_F(StartupTest, TheBackgroundLeavesTheMusicPlaying)
{
    launch();
    // Drops what the launch itself logged, so that only events caused by going to the background
    // are looked at.
    eng::Audio::getInstance()->clearEvents();
    app->applicationDidEnterBackground();
    EXPECT_TRUE(audio("pauseMusic").empty());
    EXPECT_TRUE(audio("stopMusic").empty());
}

TEST_F(StartupTest, ARunGoesFromLaunchThroughMenuAndLevelSelectToThePuzzle)
{
    launch();
    for (int frame = 0; frame < 120 && screen() != "OrblixMenu"; ++frame)
        runner().step();
    ASSERT_EQ(screen(), "OrblixMenu");
    // The cast is sound because screen() has just named this same first child "OrblixMenu".
    auto* menu = static_cast<OrblixMenu*>(
        runner().director().getRunningScene()->getChildren().front().get());
    runner().tap(eng::HeadlessRunner::worldCenter(menu->playButton));
    runner().step();
    ASSERT_EQ(screen(), "Orblixlevel");

    // Levels are tagged from 0, so tag 0 is level one and matches the currentLevel of 0 expected
    // at the end.
    eng::Node* levelOne = runner().findByTag(0);
    ASSERT_NE(levelOne, nullptr);
    runner().tap(eng::HeadlessRunner::worldCenter(levelOne));
    runner().step();
    // The level-start dialog's play button.
    eng::Node* play = nullptr;
    // All picture buttons share one type, so the right one is told by the picture it shows.
    for (eng::Node* b : runner().findAllByType("ImageButton"))
        if (b->displayedPicture() == "play1.png") play = b;
    ASSERT_NE(play, nullptr);
    runner().tap(eng::HeadlessRunner::worldCenter(play));
    runner().step();
    eng::Scene* scene = runner().director().getRunningScene();
    ASSERT_TRUE(scene && !scene->getChildren().empty());
    EXPECT_NE(dynamic_cast<Orblixgamescene*>(scene->getChildren().front().get()), nullptr);
    EXPECT_EQ(gameData::getData()->currentLevel, 0);
}

} // namespace
