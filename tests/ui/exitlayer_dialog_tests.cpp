// The level-start dialog, the quit question, the settings dialog and what
// every dialog shares: its box and place, modal touches, closing.
#include "tests/ui/DialogFixture.h"

#include "app/gameData.h"
#include "app/gameSound.h"
#include "engine/CheckBox.h"
#include "engine/Slider.h"

namespace {

class DialogScreensTest : public DialogTest {
protected:
    std::string runningScreen()
    {
        eng::Scene* scene = director().getRunningScene();
        if (!scene || scene->getChildren().empty()) return "";
        return scene->getChildren().front()->typeName();
    }
    // The settings boxes are told apart by tag: 1 is music, 2 sound effects, 3 vocal sound, 4
    // notification. Returns nullptr when no box has the tag, so tests assert on it or pass it to
    // tap(), which does.
    eng::CheckBox* checkBox(int tag)
    {
        for (eng::Node* n : runner().findAllByType("CheckBox"))
            if (n->getTag() == tag) return static_cast<eng::CheckBox*>(n);
        return nullptr;
    }
    // Presses the slider at `value` of its track, through the touch path.
    void pressSlider(const eng::Slider* slider, float value)
    {
        // The track starts at the slider's own x = 0 and is 480 long, so a value of 0.25 is
        // pressed 120 to the right of its left end. The offset is added in world space, which fits
        // a slider drawn unscaled.
        const eng::Vec2 left = slider->convertToWorldSpace(eng::Vec2(0, 28));
        runner().tap(left + eng::Vec2(480 * value, 0));
    }
};

TEST_F(DialogScreensTest, ADialogIsABoxOnItsBackgroundCentredOverTheScreen)
{
    // The builder gets null here, so the parentLayer expected below can only come from showing the
    // dialog over the screen.
    ExitLayer* dialog = show([](ExitLayer& d) { d.getExitScreenLayer(nullptr, 2); });
    EXPECT_EQ(dialog->screenWidth, 770);
    EXPECT_EQ(dialog->screenHeight, 930);
    EXPECT_EQ(dialog->getPosition(), eng::Vec2(15, 175));
    EXPECT_EQ(dialog->parentLayer, under);
    EXPECT_TRUE(under->dialogShown);
    const std::vector<eng::Node*> back = pictures("dialogback.png");
    ASSERT_EQ(back.size(), 1u);
    // Corner plus half the box gives (400, 640), the point the touch test below uses as the middle
    // of the box.
    EXPECT_EQ(eng::HeadlessRunner::worldCenter(back[0]), eng::Vec2(15 + 385, 175 + 465));
}

TEST_F(DialogScreensTest, TouchesOutsideTheDialogsButtonsDoNotReachTheScreenBelow)
{
    show([](ExitLayer& d) { d.getExitScreenLayer(nullptr, 2); });
    runner().tap({400, 640});  // on the box, between its texts
    // The box covers y from 175 to 175 + 930 = 1105, so 1250 is beyond it although x is within its
    // width.
    runner().tap({400, 1250}); // outside the box
    EXPECT_EQ(under->touches, 0);
    tap(button("no.png"));
    // The same point as before now counts. This shows that the zero above came from the dialog
    // holding the touch back, not from a screen that hears nothing; the press on the button itself
    // was not counted either.
    runner().tap({400, 640});
    EXPECT_EQ(under->touches, 1);
}

TEST_F(DialogScreensTest, ClosingOneOfTwoDialogsLeavesTheScreenCovered)
{
    ExitLayer* first = show([](ExitLayer& d) { d.getExitScreenLayer(nullptr, 2); });
    show([](ExitLayer& d) { d.getSettingsScreenLayer(nullptr, 3); });
    tap(button("closebutton.png")); // the settings, on top
    EXPECT_TRUE(under->dialogShown);
    EXPECT_EQ(runner().findAllByType("ExitLayer").size(), 1u);
    // Calls the button's handler directly with no sender, so the handler has to work without one.
    first->noCallback(nullptr);
    EXPECT_FALSE(under->dialogShown);
}

TEST_F(DialogScreensTest, TheLevelStartDialogPlacesItsLinesByWhatTheLevelAsksFor)
{
    // scoreLineY is where the score line is placed, measured down from the top of the box. For a
    // height of 930 the four cases give 515, 425, 425 and 385: each extra row moves the score line
    // up to make room.
    struct Case {
        const char* what;
        bool targets, ice;
        float scoreLineY;
    };
    const float h = ExitLayer::kHeight;
    const Case cases[] = {
        {"neither", false, false, h / 2 + 50},
        {"targets only", true, false, h / 2 - 40},
        {"ice only", false, true, h / 2 - 40},
        {"targets and ice", true, true, h / 2 - 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Takes the first level with this mix of rows. Targets count only when gameType is neither
        // 1 nor 2, as the dialog is expected to show no target row otherwise. If the level data
        // ever loses one of the four mixes, the assertion below fails rather than skipping the
        // case.
        const int level = findLevel([&](const LevelTarget& g) {
            return (collects(g) && !g.targets.empty()) == c.targets && (g.iceCount > 0) == c.ice;
        });
        ASSERT_NE(level, -1);
        gameData::getData()->currentLevel = level;
        const eng::RefPtr<LevelTarget> goal = Orblixgamescene::getLevelTarget(level);
        ExitLayer* dialog = show([&](ExitLayer& d) { d.getTargetScreenLayer(under, level); });
        // The second argument of the builder comes back as dialogType: a level index here, but 2
        // for the quit question and 3 for the settings.
        EXPECT_EQ(dialog->dialogType, level);
        // Levels are counted from 0 inside and from 1 on screen, so index 0 reads "Level 1".
        EXPECT_TRUE(runner().isTextVisible("Level " + std::to_string(level + 1)));
        EXPECT_TRUE(runner().isTextVisible("Obtain Targets"));

        eng::Label* score = label("Score: " + std::to_string(goal->targetScore));
        ASSERT_NE(score, nullptr);
        EXPECT_FLOAT_EQ(boxPoint(dialog, score).y, c.scoreLineY + 5);
        EXPECT_FLOAT_EQ(boxPoint(dialog, score).x, ExitLayer::kWidth / 2 - 150);
        const std::string limit = goal->limitKind == 1
                                      ? " in Moves: " + std::to_string(goal->limit)
                                      : "in Time(s): " + std::to_string(goal->limit);
        EXPECT_TRUE(runner().isTextVisible(limit));

        // Rows that are present follow each other 140 apart. With both, the score at 385 puts the
        // targets at 525 and the ice at 665; with ice alone, the score at 425 puts the ice at 565.
        float next = c.scoreLineY + 140;
        if (c.targets) {
            for (const auto& t : goal->targets)
                EXPECT_NE(label("x " + std::to_string(t->needed)), nullptr);
            EXPECT_FLOAT_EQ(
                boxPoint(dialog, label("x " + std::to_string(goal->targets[0]->needed))).y,
                next + 5);
            next += 140;
        }
        if (c.ice) {
            // The ice text starts with a space and the target texts do not. label() compares the
            // whole text, so the space keeps the two rows apart even when their numbers are equal.
            eng::Label* ice = label(" x " + std::to_string(goal->iceCount));
            ASSERT_NE(ice, nullptr);
            EXPECT_FLOAT_EQ(boxPoint(dialog, ice).y, next + 5);
        }
        EXPECT_EQ(spoken().back(), "Obtain the target to level up");
        // label() takes the first match without asking whether it is visible, so a dialog left
        // over from this case could answer for the next one.
        dialog->removeFromParent();
    }
}

TEST_F(DialogScreensTest, TheLevelStartCloseButtonGoesBackWithTheNegativeClick)
{
    gameData::getData()->currentLevel = 0;
    show([&](ExitLayer& d) { d.getTargetScreenLayer(under, 0); });
    // Drops whatever was played while the dialog opened, so the count below is for the press
    // alone.
    eng::Audio::getInstance()->clearEvents();
    tap(button("closebutton.png"));
    EXPECT_FALSE(dialogOpen());
    EXPECT_FALSE(under->dialogShown);
    ASSERT_EQ(audio("playEffect").size(), 1u);
    EXPECT_EQ(audio("playEffect")[0].file, "sfx/clicknegative.mp3");
    // Going back closes the dialog without changing scenes: the screen below still belongs to the
    // running one.
    EXPECT_EQ(director().getRunningScene(), under->getScene());
}

TEST_F(DialogScreensTest, PlaySpendsALifeAndStartsThePuzzle)
{
    gameData* d = gameData::getData();
    d->lives = 3;
    d->currentLevel = 2;
    const char* const names[] = {"updateinventory", "assigninappads", "inapprecieved",
                                 "showbuyscreen"};
    int heard = 0;
    // The screen under the dialog plays the part of level select here. Each name still registered
    // for it would add 1 to heard when posted below, so a single missed removal fails the test.
    for (const char* name : names)
        notifications().addObserver(
            under, [&heard](const eng::NotificationCenter::Object&) { ++heard; }, name);
    show([&](ExitLayer& e) { e.getTargetScreenLayer(under, 2); });
    tap(button("play1.png"));
    EXPECT_EQ(d->lives, 2);
    // The default of -1 tells a count that was never saved from a saved one; the life must be
    // taken both in memory and in the store.
    EXPECT_EQ(store().getIntegerForKey("lives", -1), 2);
    // Lets the scene change take effect before the running scene is read.
    runner().step();
    // Level select is gone from the notifications.
    for (const char* name : names)
        notifications().postNotification(name, std::string("1"));
    EXPECT_EQ(heard, 0);
    eng::Scene* scene = director().getRunningScene();
    ASSERT_TRUE(scene && !scene->getChildren().empty());
    auto* puzzle = dynamic_cast<Orblixgamescene*>(scene->getChildren().front().get());
    ASSERT_NE(puzzle, nullptr);
    EXPECT_EQ(puzzle->levelIndex, 2);
}

TEST_F(DialogScreensTest, TheQuitQuestionLeavesOrStays)
{
    ExitLayer* dialog = show([&](ExitLayer& d) { d.getExitScreenLayer(under, 2); });
    EXPECT_EQ(dialog->dialogType, 2);
    for (const char* text : {"Quit Game", "Do you Want to Exit", "Game Screen ?"})
        EXPECT_TRUE(runner().isTextVisible(text)) << text;
    EXPECT_EQ(spoken().back(), "Do you want to exit game ?");
    // The two 94s cancel out, so the button centres are expected at a quarter and at three
    // quarters of the box: 192.5 and 577.5.
    EXPECT_FLOAT_EQ(boxPoint(dialog, button("yes.png")).x, 770.0f / 4 - 94 + 94);
    EXPECT_FLOAT_EQ(boxPoint(dialog, button("no.png")).x, 3 * 770.0f / 4 - 94 + 94);

    tap(button("no.png"));
    EXPECT_FALSE(dialogOpen());
    EXPECT_FALSE(under->dialogShown);

    int heard = 0;
    notifications().addObserver(
        under, [&heard](const eng::NotificationCenter::Object&) { ++heard; }, "updateinventory");
    show([&](ExitLayer& d) { d.getExitScreenLayer(under, 2); });
    tap(button("yes.png"));
    EXPECT_FALSE(under->dialogShown);
    // Posted before the explicit step below, so the observer must already be gone when the tap
    // returns.
    notifications().postNotification("updateinventory");
    EXPECT_EQ(heard, 0);
    runner().step();
    EXPECT_EQ(runningScreen(), "Orblixlevel");
}

TEST_F(DialogScreensTest, SettingsShowTheSwitchesAsTheyStand)
{
    gameData* d = gameData::getData();
    // The switches are set before the dialog is built, two on and two off, and the volumes differ,
    // so a box or slider wired to the wrong value shows up. bonusNoti is a number, with 0 for off.
    d->bonusNoti = 0;
    d->music = true;
    d->soundEffect = false;
    d->speakSound = true;
    d->effectVol = 0.25f;
    d->musicVol = 0.75f;
    ExitLayer* dialog = show([&](ExitLayer& e) { e.getSettingsScreenLayer(under, 3); });
    EXPECT_EQ(dialog->dialogType, 3);
    EXPECT_TRUE(runner().isTextVisible("Settings"));
    struct Line {
        int tag;
        const char* caption;
        float y;
        bool on;
    };
    for (const Line& l :
         {Line{4, "Notification", 280, false}, Line{1, "Background Music", 360, true},
          Line{2, "Sound Effects", 440, false}, Line{3, "Vocal Sound", 520, true}}) {
        SCOPED_TRACE(l.caption);
        eng::CheckBox* box = checkBox(l.tag);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->isChecked(), l.on);
        EXPECT_EQ(box->displayedPicture(),
                  l.on ? "gui/check_box_active.png" : "gui/check_box_normal.png");
        // The expected centre of the notification box is (482, 257): 200 + 250 + 32 across and 280
        // - 55 + 32 down.
        EXPECT_EQ(boxPoint(dialog, box), eng::Vec2(200 + 250 + 32, l.y - 55 + 32));
        eng::Label* caption = label(l.caption);
        ASSERT_NE(caption, nullptr);
        // Captions read exactly where they were placed, without the 5 that the level-start
        // dialog's labels need.
        EXPECT_EQ(boxPoint(dialog, caption), eng::Vec2(200, l.y));
        EXPECT_EQ(caption->style().hAlign, 2); // right-aligned against its box
    }
    ASSERT_NE(dialog->effectSlider, nullptr);
    ASSERT_NE(dialog->musicSlider, nullptr);
    EXPECT_FLOAT_EQ(dialog->effectSlider->getValue(), 0.25f);
    EXPECT_FLOAT_EQ(dialog->musicSlider->getValue(), 0.75f);
    // Sliders hang from their top centre: 630 and 790 below the box's top.
    EXPECT_FLOAT_EQ(boxPoint(dialog, dialog->effectSlider).y, 630 + 28);
    EXPECT_FLOAT_EQ(boxPoint(dialog, dialog->musicSlider).y, 790 + 28);
}

TEST_F(DialogScreensTest, TheMusicBoxStopsTheMusicAndRestartsItOnlyWithTheMasterSwitchOn)
{
    gameData* d = gameData::getData();
    d->music = true;
    show([&](ExitLayer& e) { e.getSettingsScreenLayer(under, 3); });
    eng::Audio::getInstance()->clearEvents();

    tap(checkBox(1));
    EXPECT_FALSE(d->music);
    // The switch lives in three places, gameData, gameSound and the store, and one press has to
    // change them all. The default passed to the store is the opposite of the expected value, so a
    // key that was not written fails the check.
    EXPECT_FALSE(gameSound::bMusic);
    EXPECT_FALSE(store().getBoolForKey("music", true));
    EXPECT_EQ(audio("stopMusic").size(), 1u);
    EXPECT_FALSE(checkBox(1)->isChecked());

    tap(checkBox(1));
    EXPECT_TRUE(d->music);
    EXPECT_TRUE(store().getBoolForKey("music", false));
    ASSERT_EQ(audio("playMusic").size(), 1u);
    EXPECT_EQ(audio("playMusic")[0].file, "sfx/bggame.mp3");
    EXPECT_TRUE(audio("playMusic")[0].loop);
    EXPECT_TRUE(checkBox(1)->isChecked());

    // With all sound off the box still switches music, but nothing plays.
    gameSound::bSound = false;
    // Two presses switch music off and on again. The events were not cleared since the restart
    // above, so the count staying at 1 means that nothing more was played.
    tap(checkBox(1));
    tap(checkBox(1));
    EXPECT_TRUE(d->music);
    EXPECT_EQ(audio("playMusic").size(), 1u);
}

TEST_F(DialogScreensTest, TheOtherBoxesFlipTheirSwitchesAndSave)
{
    gameData* d = gameData::getData();
    d->soundEffect = true;
    d->bonusNoti = 1;
    d->speakSound = true;
    show([&](ExitLayer& e) { e.getSettingsScreenLayer(under, 3); });
    eng::Audio::getInstance()->clearEvents();

    tap(checkBox(2));
    EXPECT_FALSE(d->soundEffect);
    EXPECT_FALSE(gameSound::bEffect);
    EXPECT_FALSE(store().getBoolForKey("soundeffect", true));
    // Effects are paused and later resumed, whereas the music box stops its track and plays it
    // anew.
    EXPECT_EQ(audio("pauseAllEffects").size(), 1u);
    tap(checkBox(2));
    EXPECT_TRUE(gameSound::bEffect);
    EXPECT_EQ(audio("resumeAllEffects").size(), 1u);

    tap(checkBox(4));
    EXPECT_EQ(d->bonusNoti, 0);
    EXPECT_EQ(store().getIntegerForKey("bonusnoti", -1), 0);
    // The host hears of the change once, with the new value as text.
    ASSERT_EQ(callsTo("setBonusNotification").size(), 1u);
    EXPECT_EQ(callsTo("setBonusNotification")[0].args, std::vector<std::string>{"0"});
    EXPECT_FALSE(checkBox(4)->isChecked());

    tap(checkBox(3));
    EXPECT_FALSE(d->speakSound);
    EXPECT_FALSE(store().getBoolForKey("speaksound", true));
    // Vocal sound off: the host is asked to speak nothing more.
    const size_t spokenBefore = spoken().size();
    // The quit question normally speaks when shown, which makes it a fair probe for the vocal
    // switch.
    show([&](ExitLayer& e) { e.getExitScreenLayer(under, 2); });
    EXPECT_EQ(spoken().size(), spokenBefore);
}

TEST_F(DialogScreensTest, SlidersApplyAtOnceAndClosingStoresBothVolumes)
{
    gameData* d = gameData::getData();
    d->effectVol = 0.5f;
    d->musicVol = 0.5f;
    ExitLayer* dialog = show([&](ExitLayer& e) { e.getSettingsScreenLayer(under, 3); });
    eng::Audio::getInstance()->clearEvents();

    // The slider works its value out from where the press lands, hence the comparisons with a
    // tolerance: 0.01 is 4.8 units of the 480 track. One press must reach gameData, the audio
    // engine and the store.
    pressSlider(dialog->effectSlider, 0.25f);
    EXPECT_NEAR(d->effectVol, 0.25f, 0.01f);
    EXPECT_NEAR(eng::Audio::getInstance()->getEffectsVolume(), 0.25f, 0.01f);
    EXPECT_NEAR(store().getFloatForKey("effectvol", 0), 0.25f, 0.01f);
    pressSlider(dialog->musicSlider, 0.8f);
    EXPECT_NEAR(d->musicVol, 0.8f, 0.01f);
    EXPECT_NEAR(eng::Audio::getInstance()->getBackgroundMusicVolume(), 0.8f, 0.01f);
    EXPECT_FALSE(audio("musicVolume").empty());

    // Whatever the store holds meanwhile, closing writes the sliders' values.
    store().setFloatForKey("effectvol", 0.9f);
    // 0.9 is far from both sliders' values, 0.25 and 0.8, so the checks below pass only if closing
    // wrote the store again.
    store().setFloatForKey("musicvol", 0.9f);
    eng::Audio::getInstance()->clearEvents();
    tap(button("closebutton.png"));
    EXPECT_NEAR(store().getFloatForKey("effectvol", 0), 0.25f, 0.01f);
    EXPECT_NEAR(store().getFloatForKey("musicvol", 0), 0.8f, 0.01f);
    EXPECT_FALSE(dialogOpen());
    EXPECT_FALSE(under->dialogShown);
    ASSERT_EQ(audio("playEffect").size(), 1u); // one click for the one press
    // Closing the settings plays the positive click, while the level-start dialog's close button
    // plays the negative one.
    EXPECT_EQ(audio("playEffect")[0].file, "sfx/clickpositive.mp3");
}

} // namespace
