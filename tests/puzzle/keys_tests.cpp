// Keyboard play through the real key path: the board cursor a player sees,
// picking a bubble up and swapping it by the rules a drag obeys, and the
// cursor giving way to the buttons' key focus and to dialogs.
#include "tests/puzzle/PuzzleFixture.h"

#include "engine/Button.h"
#include "engine/EventDispatcher.h"
#include "engine/KeyFocus.h"

namespace {
constexpr int kPlainLevel = 10; // moves, 25 of them
constexpr int kTimedLevel = 7;  // seconds, 50 of them

using eng::KeyCode;

class KeysTest : public PuzzleTest {
protected:
    void press(std::initializer_list<KeyCode> keys)
    {
        for (KeyCode k : keys)
            runner.pressKey(k);
    }
    // The cell the shown cursor frames, from where it is drawn.
    std::pair<int, int> cursorCell() const
    {
        const eng::Vec2 centre = eng::HeadlessRunner::worldCenter(scene->boardCursor.get());
        for (int r = 0; r < kBoardRows; ++r)
            for (int c = 0; c < kBoardCols; ++c)
                if ((centre - cellPoint(r, c)).length() < 1) return {r, c};
        return {-1, -1};
    }
    bool cursorShown() const { return scene->boardCursor->isShown(); }
    bool picked() const { return cursorShown() && scene->boardCursor->isPicked(); }
};

TEST_F(KeysTest, ArrowsMoveAVisibleCursorThatATouchHides)
{
    start(kPlainLevel, fillerBoard());
    EXPECT_FALSE(cursorShown()) << "no cursor before a key is used";
    press({KeyCode::Right});
    EXPECT_TRUE(cursorShown());
    EXPECT_EQ(cursorCell(), std::make_pair(3, 2)) << "the first key shows the cursor where it is";
    press({KeyCode::Right, KeyCode::Down, KeyCode::Down});
    EXPECT_EQ(cursorCell(), std::make_pair(5, 3));
    // It stops at the board's edges.
    for (int i = 0; i < 9; ++i)
        press({KeyCode::Left, KeyCode::Up});
    EXPECT_EQ(cursorCell(), std::make_pair(0, 0));
    for (int i = 0; i < 9; ++i)
        press({KeyCode::Right, KeyCode::Down});
    EXPECT_EQ(cursorCell(), std::make_pair(kBoardRows - 1, kBoardCols - 1));

    runner.tap(cellPoint(2, 2));
    EXPECT_FALSE(cursorShown()) << "a touch puts the keys away";
    press({KeyCode::Up});
    EXPECT_TRUE(cursorShown());
    EXPECT_EQ(cursorCell(), std::make_pair(kBoardRows - 1, kBoardCols - 1));
}

TEST_F(KeysTest, PickAndArrowSwapByTheRulesOfADrag)
{
    // (4,2) moved right completes 0 0 0 in column 3.
    start(kPlainLevel,
          withCells(fillerBoard(), {{4, 2, "0"}, {4, 3, "1"}, {2, 3, "0"}, {3, 3, "0"}}));
    press({KeyCode::Down, KeyCode::Down, KeyCode::Enter}); // shows, moves to (4,2), picks
    EXPECT_TRUE(picked());
    EXPECT_EQ(scene->selRow, 4);
    EXPECT_EQ(scene->selCol, 2);
    press({KeyCode::Right});
    EXPECT_FALSE(picked());
    EXPECT_EQ(scene->swapDirection, 1);
    advance(0.2f);
    EXPECT_EQ(movesLeft(), 24);
    EXPECT_FALSE(scene->getCell(4, 3)->tile->occupied) << "the line left column 3";
    EXPECT_EQ(cursorCell(), std::make_pair(4, 3)) << "the cursor followed its bubble";
    ASSERT_TRUE(settle());

    // A swap that lines up nothing slides back with the sound and costs no move.
    restart();
    start(kPlainLevel, withCells(fillerBoard(), {{2, 0, "0"}, {2, 1, "1"}, {2, 2, "0"}}));
    scene->cursorRow = 2, scene->cursorCol = 0;
    press({KeyCode::Space, KeyCode::Space, KeyCode::Right});
    advance(0.4f);
    EXPECT_EQ(effects(), std::vector<std::string>{"wrongmove"});
    EXPECT_EQ(movesLeft(), 25);

    // Enter again puts the bubble down: the next arrow only moves the cursor.
    press({KeyCode::Left, KeyCode::Enter, KeyCode::Enter, KeyCode::Down});
    advance(0.2f);
    EXPECT_EQ(cursorCell(), std::make_pair(3, 0));
    EXPECT_EQ(effects().size(), 1u);
}

TEST_F(KeysTest, HolesIceABusyBoardAndTheCountdownFollowTheTouchRules)
{
    start(kTimedLevel, withCells(fillerBoard(), {{3, 2, "#"}, {3, 3, "0*"}}));
    press({KeyCode::Down}); // shows the cursor on the hole at (3,2)
    for (const char* cell : {"hole", "iced cell"}) {
        SCOPED_TRACE(cell);
        press({KeyCode::Enter});
        EXPECT_FALSE(picked()) << "nothing to pick up";
        EXPECT_EQ(scene->selRow, -1);
        EXPECT_FALSE(scene->timerRunning) << "as a touch there, no countdown";
        press({KeyCode::Right}); // not picked: the arrow moves the cursor on
    }
    EXPECT_EQ(cursorCell(), std::make_pair(3, 4));
    press({KeyCode::Enter});
    EXPECT_TRUE(picked());
    EXPECT_TRUE(scene->timerRunning) << "the first pick starts the seconds, as the first touch";
    press({KeyCode::Enter}); // down again

    // While the board is busy, a pick is ignored as a touch would be.
    scene->busy = true;
    press({KeyCode::Enter});
    EXPECT_FALSE(picked());
    scene->busy = false;
}

TEST_F(KeysTest, TheCursorGivesWayToTheButtonFocusAndToDialogs)
{
    start(kPlainLevel, fillerBoard());
    press({KeyCode::Right});
    ASSERT_TRUE(cursorShown());
    eng::KeyFocus& focus = runner.world().events().keyFocus();
    press({KeyCode::Tab});
    ASSERT_NE(focus.focused(), nullptr) << "the screen's buttons take the focus";
    EXPECT_FALSE(cursorShown());
    press({KeyCode::Left});
    EXPECT_EQ(focus.focused(), nullptr) << "an arrow goes back to the board";
    EXPECT_TRUE(cursorShown());
    EXPECT_EQ(cursorCell(), std::make_pair(3, 1));

    // The quit question: no cursor, and the keys walk and press its buttons.
    runner.backKey();
    ASSERT_TRUE(scene->dialogShown);
    EXPECT_FALSE(cursorShown());
    press({KeyCode::Right});
    eng::Node* yes = focus.focused();
    ASSERT_NE(yes, nullptr);
    EXPECT_EQ(yes->displayedPicture(), "yes.png");
    press({KeyCode::Right});
    ASSERT_NE(focus.focused(), nullptr);
    EXPECT_EQ(focus.focused()->displayedPicture(), "no.png");
    press({KeyCode::Enter});
    EXPECT_FALSE(scene->dialogShown) << "no: the dialog closes";
    EXPECT_EQ(cursorCell(), std::make_pair(3, 1)) << "the board's cursor did not move meanwhile";
    press({KeyCode::Down});
    EXPECT_TRUE(cursorShown());
    EXPECT_EQ(cursorCell(), std::make_pair(4, 1));
}

} // namespace
