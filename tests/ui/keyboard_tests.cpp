// The menus with keys alone: from the main menu through level select and
// the level-start dialog into a level, by Tab and Enter, as a player
// without a pointer (or with a controller) plays.
#include "tests/ui/ScreenFixture.h"

#include "app/gameData.h"
#include "engine/Button.h"
#include "engine/EventDispatcher.h"
#include "engine/KeyFocus.h"
#include "engine/TableView.h"
#include "puzzle/Orblixgamescene.h"
#include "ui/OrblixMenu.h"
#include "ui/Orblixlevel.h"

#include <functional>

namespace {

class KeyboardMenusTest : public ScreenTest {
protected:
    eng::KeyFocus& focus() { return runner().world().events().keyFocus(); }
    // Presses Tab until `wanted` holds the focus; false when it never does.
    bool tabTo(const std::function<bool(eng::Node*)>& wanted)
    {
        const size_t stops = focus().stops().size();
        for (size_t i = 0; i <= stops; ++i) {
            runner().pressKey(eng::KeyCode::Tab);
            if (eng::Node* b = focus().focused(); b && wanted(b)) return true;
        }
        return false;
    }
    static auto showing(const std::string& picture)
    {
        return [picture](eng::Node* b) { return b->displayedPicture() == picture; };
    }
};

TEST_F(KeyboardMenusTest, FromTheMenuIntoALevelWithTabAndEnter)
{
    OrblixMenu* menu = show<OrblixMenu>();
    ASSERT_NE(menu, nullptr);
    eng::ImageButton* play = menu->playButton;
    ASSERT_TRUE(tabTo([play](eng::Node* b) { return b == play; }));
    EXPECT_TRUE(play->isKeyFocused()) << "the player sees where the focus is";
    runner().pressKey(eng::KeyCode::Enter);
    runner().advance(0.1f);
    ASSERT_EQ(screen(), "Orblixlevel");

    // Each place is one stop, a locked one too (two buttons are stacked on it).
    const std::vector<eng::Node*> stops = focus().stops();
    ASSERT_FALSE(stops.empty());
    for (size_t i = 0; i < stops.size(); ++i)
        for (size_t j = i + 1; j < stops.size(); ++j)
            EXPECT_GT((eng::HeadlessRunner::worldCenter(stops[i]) -
                       eng::HeadlessRunner::worldCenter(stops[j]))
                          .length(),
                      1.0f)
                << stops[i]->displayedPicture() << " and " << stops[j]->displayedPicture();
    ASSERT_TRUE(tabTo(
        [](eng::Node* b) { return b->displayedPicture() == "unlock.png" && b->getTag() == 0; }));
    runner().pressKey(eng::KeyCode::Enter);
    runner().advance(0.1f);
    ASSERT_TRUE(dialogOpen()) << "the level-start dialog";
    // Only the dialog's buttons can take the focus now.
    for (eng::Node* b : focus().stops())
        EXPECT_TRUE(b->displayedPicture() == "play1.png" ||
                    b->displayedPicture() == "closebutton.png")
            << b->displayedPicture();
    ASSERT_TRUE(tabTo(showing("play1.png")));
    runner().pressKey(eng::KeyCode::Enter);
    runner().advance(0.1f);
    eng::Scene* running = runner().director().getRunningScene();
    ASSERT_TRUE(running && !running->getChildren().empty());
    EXPECT_NE(dynamic_cast<Orblixgamescene*>(running->getChildren().front().get()), nullptr)
        << "the level runs";
}

TEST_F(KeyboardMenusTest, StepsPastTheShownRowsScrollTheLevelList)
{
    gameData::getData()->level = 120; // many rows to scroll through
    Orblixlevel* levels = show<Orblixlevel>();
    ASSERT_NE(levels, nullptr);
    eng::TableView* table = levels->levelTable;
    ASSERT_NE(table, nullptr);
    const float top = table->getContentOffset().y;
    auto levelOf = [](eng::Node* b) {
        return b && eng::TableView::enclosingTable(b) ? b->getTag() : -1;
    };
    ASSERT_TRUE(tabTo([&](eng::Node* b) { return levelOf(b) == 0; }));

    // Forward through the list: one level a step, the list scrolling on.
    for (int expected = 1; expected <= 30; ++expected) {
        runner().pressKey(eng::KeyCode::Down);
        eng::Node* b = focus().focused();
        ASSERT_EQ(levelOf(b), expected);
        EXPECT_FALSE(eng::TableView::isClippedOut(b, eng::HeadlessRunner::worldCenter(b)))
            << "the focused level is in view";
    }
    EXPECT_GT(table->getContentOffset().y, top) << "the list scrolled";
    // And back again.
    for (int expected = 29; expected >= 0; --expected) {
        runner().pressKey(eng::KeyCode::BackTab);
        ASSERT_EQ(levelOf(focus().focused()), expected);
    }
    EXPECT_FLOAT_EQ(table->getContentOffset().y, top);
    runner().pressKey(eng::KeyCode::BackTab);
    EXPECT_EQ(levelOf(focus().focused()), -1) << "at the list's top the focus goes on out of it";
}

} // namespace
