// The options menu of the puzzle screen (music, sound, settings, home), the
// back key's quit question and the dialogs over the board.
#include "tests/puzzle/DisplayFixture.h"

#include "app/gameSound.h"
#include "engine/Audio.h"
#include "engine/KeyValueStore.h"
#include "engine/World.h"

namespace {
// Plays the options menu and the dialogs through taps, drags and the back key, then reads the
// scene's flags, the saved settings and the recorded sounds. A tap on the options button starts a
// timer that brings out four items, and a second button or a touch on the board sends them back.
// Pressing an item acts on the setting or screen behind it. The dialogShown flag ties menu and
// dialogs together: while it is set, item presses and board drags have no effect. Since items and
// dialogs come and go over several frames, the tests advance the clock between an action and its
// result.
constexpr int kPlainLevel = 10;

class OptionsTest : public DisplayTest {
protected:
    // The four ticks and the last slide take 0.2 + 0.1 = 0.3 s, so after 0.4 s the items are at
    // rest and can be tapped by position.
    void openMenu()
    {
        tap(button("optionbutton.png"));
        advance(0.4f); // four ticks of 0.05 s, the last slide of 0.1 s
    }
    // Finds an item by its tag: 0 music, 1 sound, 2 settings, 3 home. Gives null while that item
    // is not out, so call openMenu() before tapping the result.
    eng::Node* item(int tag)
    {
        for (const auto& i : scene->optionItems)
            if (i->button->getTag() == tag) return i->button.get();
        return nullptr;
    }
    // Files of the recorded audio events with this operation, in the order they were recorded.
    // Operations without a file still add an entry, so the size counts them.
    std::vector<std::string> audioOps(const std::string& op)
    {
        std::vector<std::string> out;
        for (const eng::AudioEvent& e : eng::Audio::getInstance()->events())
            if (e.op == op) out.push_back(e.file);
        return out;
    }
    // True when `dialog` is drawn above every other child of the screen.
    bool aboveEverything(const eng::Node* dialog)
    {
        for (const eng::RefPtr<eng::Node>& child : scene->getChildren()) {
            // An equal z-order counts as a failure too, because siblings on the same level are
            // drawn in the order they were added.
            if (child.get() != dialog && child->getLocalZOrder() >= dialog->getLocalZOrder())
                return false;
        }
        return true;
    }
    // Names a screen by the type of the running scene's first child, or gives an empty string when
    // there is no scene or it has no children. A scene change shows here only after the next
    // frame.
    std::string runningScreen()
    {
        eng::Scene* s = runner.director().getRunningScene();
        return s && !s->getChildren().empty() ? s->getChildren().front()->typeName() : "";
    }
};

TEST_F(OptionsTest, TheItemsSlideOutOneByOneAndStopInAColumn)
{
    start(kPlainLevel, fillerBoard());
    ASSERT_NE(button("optionbutton.png"), nullptr);
    EXPECT_EQ(eng::HeadlessRunner::worldCenter(button("optionbutton.png")),
              eng::Vec2(55, 1280 - 210));
    tap(button("optionbutton.png"));
    EXPECT_TRUE(scene->optionsOpen);
    EXPECT_TRUE(scene->optionsAnimating);
    ASSERT_NE(scene->optionCloseButton, nullptr);
    EXPECT_EQ(scene->optionCloseButton->displayedPicture(), "optionbutton1.png");
    EXPECT_TRUE(scene->optionItems.empty());

    // One item every 0.05 s.
    ASSERT_TRUE(runner.advanceUntil([&] { return !scene->optionItems.empty(); }, 0.06f));
    EXPECT_EQ(scene->optionItems.size(), 1u);
    runner.advance(0.05f);
    EXPECT_EQ(scene->optionItems.size(), 2u);
    advance(0.3f);
    ASSERT_EQ(scene->optionItems.size(), 4u);
    EXPECT_FALSE(scene->optionsAnimating);
    const char* const pictures[] = {"music1.png", "vol1.png", "setting1.png", "homenormal1.png"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        eng::Node* b = item(i);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->displayedPicture(), pictures[i]);
        // The column climbs 110 per item, from y = 610 for music to 940 for home.
        EXPECT_EQ(b->getPosition(), eng::Vec2(60, 1280 - (670 - 110 * i)));
    }
    // The last item stays clear of the close button, which still takes its touch.
    const float closeBottom = 1280 - 260;
    // The home item reaches up to 940 + 50 = 990, below the close button's lower edge at 1020. If
    // they overlapped, a tap meant to close the menu could leave the level instead.
    EXPECT_LT(item(3)->getPositionY() + 50, closeBottom);
    tap(scene->optionCloseButton.get());
    EXPECT_FALSE(scene->optionsOpen);
}

TEST_F(OptionsTest, TheCloseButtonAndATouchOnTheBoardSlideTheItemsBack)
{
    start(kPlainLevel, fillerBoard());
    // Both ways run on the same screen without a restart, so the second pass also shows that the
    // menu opens again after being closed.
    for (bool byBoard : {false, true}) {
        SCOPED_TRACE(byBoard ? "touch on the board" : "close button");
        openMenu();
        ASSERT_EQ(scene->optionItems.size(), 4u);
        if (byBoard) {
            runner.tap(cellPoint(4, 2));
        } else {
            tap(scene->optionCloseButton.get());
        }
        // The menu counts as closed at once, but optionsAnimating stays set until the items have
        // slid back and both they and the close button are gone.
        EXPECT_FALSE(scene->optionsOpen);
        EXPECT_TRUE(scene->optionsAnimating);
        advance(0.15f);
        EXPECT_TRUE(scene->optionItems.empty());
        EXPECT_EQ(scene->optionsShown, 0);
        EXPECT_EQ(scene->optionCloseButton, nullptr);
        EXPECT_FALSE(scene->optionsAnimating);
        EXPECT_FALSE(runner.isPictureVisible("music1.png"));
        EXPECT_FALSE(runner.isPictureVisible("optionbutton1.png"));
        EXPECT_EQ(scene->selRow, -1); // the touch that closed the menu selected nothing
    }
}

TEST_F(OptionsTest, ClosingWhileTheItemsComeOutStopsThem)
{
    start(kPlainLevel, fillerBoard());
    tap(button("optionbutton.png"));
    runner.advance(0.07f); // two items out
    ASSERT_FALSE(scene->optionItems.empty());
    // Calls the close handler directly while the opening timer still has items to bring out. The
    // half second that follows is longer than the whole opening, so an item added late would be
    // caught.
    scene->ShowoptionButtton2(nullptr);
    advance(0.5f);
    EXPECT_TRUE(scene->optionItems.empty());
    EXPECT_EQ(scene->optionCloseButton, nullptr);
    EXPECT_FALSE(scene->optionsAnimating);
}

TEST_F(OptionsTest, TheMusicItemSwitchesMusicAndClosesTheMenu)
{
    start(kPlainLevel, fillerBoard());
    // Set by hand so that the first tap is sure to switch music off, whatever the setting was
    // before.
    data().music = true;
    openMenu();
    clearEffects();
    tap(item(0));
    EXPECT_FALSE(data().music);
    EXPECT_FALSE(gameSound::bMusic);
    // The default of true makes a missing key fail here, so the check passes only if the choice
    // was really stored.
    EXPECT_FALSE(eng::KeyValueStore::getInstance()->getBoolForKey("music", true));
    EXPECT_EQ(audioOps("stopMusic").size(), 1u);
    EXPECT_EQ(effects(), std::vector<std::string>{"positive"});
    EXPECT_FALSE(scene->optionsOpen);
    advance(0.2f);
    EXPECT_TRUE(scene->optionItems.empty());

    openMenu();
    tap(item(0));
    EXPECT_TRUE(data().music);
    EXPECT_EQ(audioOps("playMusic"), std::vector<std::string>{"sfx/bggame.mp3"});
}

TEST_F(OptionsTest, TheSoundItemSwitchesAllSound)
{
    start(kPlainLevel, fillerBoard());
    openMenu();
    tap(item(1));
    EXPECT_FALSE(data().sound);
    EXPECT_FALSE(gameSound::bSound);
    EXPECT_FALSE(eng::KeyValueStore::getInstance()->getBoolForKey("sound", true));
    EXPECT_EQ(audioOps("end").size(), 1u);
}

TEST_F(OptionsTest, TheSettingsItemOpensTheSettingsAboveEverything)
{
    start(kPlainLevel, fillerBoard());
    openMenu();
    tap(item(2));
    ASSERT_EQ(dialogs().size(), 1u);
    // The cast is unchecked; the assertion above makes sure there is an element to take. The
    // dialogType then tells the dialogs apart: 3 is the settings, 2 the quit question.
    auto* dialog = static_cast<ExitLayer*>(dialogs()[0]);
    EXPECT_EQ(dialog->dialogType, 3);
    EXPECT_EQ(dialog->parentLayer, scene.get());
    EXPECT_TRUE(scene->dialogShown);
    EXPECT_TRUE(runner.isTextVisible("Settings"));
    EXPECT_TRUE(aboveEverything(dialog));
    // The items slide back under it; the dialog's close button uncovers the board.
    advance(0.2f);
    EXPECT_TRUE(scene->optionItems.empty());
    tap(button("closebutton.png"));
    EXPECT_FALSE(scene->dialogShown);
    EXPECT_TRUE(dialogs().empty());
}

TEST_F(OptionsTest, TheHomeItemStopsObservingBeforeLeavingForLevelSelect)
{
    start(kPlainLevel, fillerBoard());
    openMenu();
    eng::NotificationCenter& center = runner.world().notifications();
    const size_t observing = center.observerCount("updateinventory");
    // Without an observer to begin with, the unchanged label further down would prove nothing.
    ASSERT_GE(observing, 1u);
    const eng::Scene* puzzleScene = runner.director().getRunningScene();
    const eng::Vec2 home = eng::HeadlessRunner::worldCenter(item(3));
    // The press is made in separate steps so the checks run after the button has acted but before
    // the frame that swaps the scenes.
    runner.touchBegan(home);
    runner.step();
    runner.touchEnded(home); // the press; no frame has run since
    // Level select has been built (it observes too) but not shown yet; the
    // puzzle screen's observer is gone already.
    EXPECT_EQ(runner.director().getRunningScene(), puzzleScene);
    const std::string before = scene->limitLabel->getString();
    // An observer still in place would rewrite the limit label with this value when the
    // notification arrives, so the label must not already read 3.
    data().movesLeft = 3;
    center.postNotification("updateinventory");
    EXPECT_EQ(scene->limitLabel->getString(), before);
    runner.step();
    EXPECT_EQ(runningScreen(), "Orblixlevel");
}

TEST_F(OptionsTest, AnItemPressedUnderADialogDoesNothing)
{
    start(kPlainLevel, fillerBoard());
    data().music = true;
    openMenu();
    clearEffects();
    // Only the flag is set and no dialog is opened, which shows that the flag alone holds the
    // items back.
    scene->dialogShown = true;
    tap(item(0));
    EXPECT_TRUE(data().music);
    EXPECT_TRUE(effects().empty());
    EXPECT_TRUE(audioOps("stopMusic").empty());
    EXPECT_TRUE(scene->optionsOpen);
}

TEST_F(OptionsTest, TheBackKeyAsksOnceWhetherToQuit)
{
    // Dragging (4,2) down would line up three 0s in row 5.
    start(kPlainLevel,
          withCells(fillerBoard(), {{5, 0, "0"}, {5, 1, "0"}, {5, 2, "1"}, {4, 2, "0"}}));
    runner.backKey();
    ASSERT_EQ(dialogs().size(), 1u);
    auto* dialog = static_cast<ExitLayer*>(dialogs()[0]);
    EXPECT_EQ(scene->currentDialog.get(), dialog);
    EXPECT_EQ(dialog->dialogType, 2);
    EXPECT_EQ(dialog->parentLayer, scene.get());
    EXPECT_EQ(dialog->getPosition(), eng::Vec2(15, 175));
    EXPECT_TRUE(scene->dialogShown);
    EXPECT_TRUE(runner.isTextVisible("Quit Game"));
    EXPECT_EQ(spoken, std::vector<std::string>{"Do you want to exit game ?"});
    EXPECT_TRUE(aboveEverything(dialog));

    runner.backKey(); // a dialog is open: nothing more
    EXPECT_EQ(dialogs().size(), 1u);

    // The board does not play under the dialog.
    const int moves = movesLeft();
    const std::string board = boardText();
    drag(4, 2, 5, 2);
    advance(0.5f);
    EXPECT_EQ(movesLeft(), moves);
    EXPECT_EQ(boardText(), board);

    tap(button("no.png"));
    EXPECT_FALSE(scene->dialogShown);
    // With the dialog and its flag cleared, the back key is free to ask again.
    EXPECT_EQ(scene->currentDialog.get(), nullptr);
    runner.backKey();
    ASSERT_EQ(dialogs().size(), 1u);
    tap(button("yes.png"));
    runner.step();
    EXPECT_EQ(runningScreen(), "Orblixlevel");
}

TEST_F(OptionsTest, ALostLevelGoesOnAfterBuyingMovesFromItsDialog)
{
    // Two lines to make: dragging (4,2) down lines up three 0s in row 5, and
    // dragging (1,5) down three 2s in row 2.
    start(kPlainLevel, withCells(fillerBoard(), {{5, 0, "0"},
                                                 {5, 1, "0"},
                                                 {5, 2, "1"},
                                                 {4, 2, "0"},
                                                 {2, 3, "2"},
                                                 {2, 4, "2"},
                                                 {2, 5, "1"},
                                                 {1, 5, "2"}}));
    data().movesLeft = 1;
    data().coins = 7;
    // The first line empties columns 0 to 2 and draws three new balls. The second line lies in
    // columns 3 to 5, so it is still in place after the purchase.
    queueDraws({0, 1, 2}); // new top balls that line up nothing
    drag(4, 2, 5, 2);
    ASSERT_TRUE(runner.advanceUntil([this] { return resultDialogOpen(); }, 10));
    EXPECT_TRUE(runner.isTextVisible("Buy 5 Moves for 5 Coins to"));
    // The dialog counts levels from one, so index 10 reads as level 11.
    EXPECT_TRUE(runner.isTextVisible("Level: 11    Failed"));
    ASSERT_FALSE(spoken.empty());
    EXPECT_EQ(spoken.back(), "Level: 11    Failed");
    EXPECT_TRUE(aboveEverything(scene->resultDialog.get()));

    tap(button("buy.png"));
    // Five of the seven coins are spent, and the five moves bought are added to a count that had
    // run down to 0.
    EXPECT_EQ(data().coins, 2);
    EXPECT_EQ(movesLeft(), 5);
    EXPECT_EQ(scene->limitLabel->getString(), "5");
    EXPECT_FALSE(resultDialogOpen());
    EXPECT_TRUE(dialogs().empty());
    // Leaves time for the end of the level to be judged again; the status must stay at 0 now that
    // there are moves left.
    advance(1);
    EXPECT_EQ(Orblixgamescene::gameStatus, 0);

    // The board plays again.
    queueDraws({0, 1, 0});
    drag(1, 5, 2, 5);
    ASSERT_TRUE(settle());
    EXPECT_EQ(movesLeft(), 4);
    EXPECT_EQ(scene->limitLabel->getString(), "4");
    EXPECT_EQ(Orblixgamescene::gameStatus, 0);
}

} // namespace
