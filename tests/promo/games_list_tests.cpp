// The more-games list through the real touch path and the back key: the
// built-in games three to a row, a tapped icon asking the host for that
// game's page, Close and the back key back to the menu or, in exit mode,
// out of the app, and reused rows drawn afresh.
#include "tests/promo/PromoFixture.h"

#include "app/gameData.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/TableView.h"
#include "promo/GamesLayer.h"

#include <fstream>
#include <set>
#include <sstream>

namespace {

// Tests call open() first. `menu` is a counted reference because it is read after the list has
// closed, while `games` is a plain pointer to be used only as long as the list is up.
class GamesListTest : public PromoTest {
protected:
    // Pushes the list in `exitMode` over a screen standing in for the menu.
    void open(bool exitMode)
    {
        menu = GraphicsBase::create();
        ASSERT_TRUE(menu->initBase());
        runInScene(menu);
        // Pushed and not run in place of the menu, so the stack holds two scenes and closing the
        // list can uncover the menu.
        director().pushScene(GamesLayer::scene(exitMode));
        runner().step();
        games = screenLayer<GamesLayer>();
        ASSERT_NE(games, nullptr);
        // Together with the flag below, this puts the menu in the state it has while the list
        // covers it, so that a test can see closing the list clear the flag.
        games->parentLayer = menu.get();
        menu->dialogShown = true;
    }

    // The icon of game j, while its row is in the list's box.
    eng::ImageButton* icon(int j) const
    {
        // An icon's tag is its game's index in the list, so game 4 is found by tag 4 whichever
        // cell its row is drawn in.
        for (eng::Node* n : const_cast<GamesListTest*>(this)->runner().findAllByType("ImageButton"))
            if (n->getTag() == j) return static_cast<eng::ImageButton*>(n);
        return nullptr;
    }
    eng::ImageButton* closeButton() const
    {
        for (eng::Node* n : const_cast<GamesListTest*>(this)->runner().findAllByType("ImageButton"))
            if (static_cast<eng::ImageButton*>(n)->getNormalImage()->getFileName() ==
                "games/leadclose.png")
                return static_cast<eng::ImageButton*>(n);
        return nullptr;
    }
    // The icons of a row's cell, in drawing order.
    static std::vector<eng::ImageButton*> iconsIn(eng::Node* node)
    {
        std::vector<eng::ImageButton*> out;
        // A node is added before its children are searched, so the result keeps the order of the
        // tree, which for a row is column 0 first.
        if (auto* b = dynamic_cast<eng::ImageButton*>(node)) out.push_back(b);
        for (const auto& child : node->getChildren())
            for (eng::ImageButton* b : iconsIn(child.get()))
                out.push_back(b);
        return out;
    }

    eng::RefPtr<GraphicsBase> menu;
    GamesLayer* games = nullptr;
};

TEST_F(GamesListTest, TheBuiltInListIsTheAssetsTableInItsOrder)
{
    std::ifstream in(sourceDir() + "/assets/games.tsv");
    ASSERT_TRUE(in);
    std::vector<std::vector<std::string>> rows;
    for (std::string line; std::getline(in, line);) {
        // Blank lines, # comments and the heading row hold no game. rfind() with position 0 can
        // match only at the start of the line, so it acts as a test for a prefix.
        if (line.empty() || line[0] == '#' || line.rfind("title\t", 0) == 0) continue;
        std::vector<std::string> fields;
        std::istringstream cells(line);
        for (std::string f; std::getline(cells, f, '\t');)
            fields.push_back(f);
        rows.push_back(fields);
    }
    const auto list = builtInGames();
    ASSERT_EQ(list.size(), 30u);
    // This has to stop the test on a mismatch, because the loop below indexes both lists with the
    // same i.
    ASSERT_EQ(rows.size(), list.size());
    std::set<std::string> packages;
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i]->title, rows[i][0]) << i;
        EXPECT_EQ(list[i]->packageId, rows[i][1]) << i;
        EXPECT_EQ(list[i]->iconPath, rows[i][2]) << i;
        packages.insert(list[i]->packageId);
    }
    EXPECT_EQ(list[0]->title, "Orblix");
    // The set drops repeats, so it stays as long as the list only if no two games share a package.
    EXPECT_EQ(packages.size(), list.size()) << "every game its own page";
}

TEST_F(GamesListTest, TheScreenShowsItsTitlesCloseButtonAndTheGridOfIcons)
{
    open(false);
    EXPECT_TRUE(runner().isTextVisible("More Games from same Developer"));
    EXPECT_TRUE(runner().isTextVisible("Tap icon to download game"));
    EXPECT_EQ(runner().visiblePictures().front(), "backlevels.png");
    for (const char* title : {"Orblix", "Gemfall Glade", "Star Hopper", "Pocket Garden"})
        EXPECT_TRUE(runner().isTextVisible(title)) << title;
    EXPECT_EQ(games->numberOfCellsInTableView(games->table), 10u);
    // A width of 266 puts the column centres at 133, 399 and 665 within the table.
    EXPECT_EQ(games->columnWidth, 266);
    EXPECT_EQ(games->rowHeight, 250);

    // Close: top-left corner at (20, 20), 80 x 80, scaled by 1.2.
    eng::ImageButton* close = closeButton();
    ASSERT_NE(close, nullptr);
    EXPECT_FLOAT_EQ(close->getScale(), 1.2f);
    // The corner at 20 plus half of 80 gives 60 from each edge; scaling about the centre does not
    // move it.
    EXPECT_EQ(eng::HeadlessRunner::worldCenter(close), eng::Vec2(60, 1280 - 60));
    // Game 4 (row 1, column 1): the column centre 399 in a table starting
    // at x -15; the icon's top 22 below its row's top (the table's top 1120
    // less one row of 250), 72 high, scaled by 1.6 about its centre.
    eng::ImageButton* pocket = icon(4);
    ASSERT_NE(pocket, nullptr);
    EXPECT_EQ(pocket->getNormalImage()->getFileName(), "games/pocketgarden.png");
    EXPECT_FLOAT_EQ(pocket->getScale(), 1.6f);
    const eng::Vec2 at = eng::HeadlessRunner::worldCenter(pocket);
    // Worked out, the icon's centre is at (384, 812), where 36 is half its unscaled height of 72.
    EXPECT_NEAR(at.x, -15 + 399, 0.01);
    EXPECT_NEAR(at.y, 1120 - 250 - 22 - 36, 0.01);
}

TEST_F(GamesListTest, RowsHoldThreeGamesAndARemainderTakesARowOfItsOwn)
{
    open(false);
    struct Case {
        size_t games, rows, lastRowIcons;
    };
    // The row count is the number of games over three, rounded up: 31 games make ten full rows and
    // one row with a single icon, while 29 leave two icons in the tenth.
    for (const Case c : {Case{30, 10, 3}, Case{31, 11, 1}, Case{29, 10, 2}, Case{1, 1, 1}}) {
        SCOPED_TRACE(testing::Message() << c.games << " games");
        std::vector<eng::RefPtr<gameItem>> list = builtInGames();
        while (list.size() < c.games)
            list.push_back(eng::makeRef<gameItem>("Extra", "com.qv.extra", "games/orblix.png"));
        // Cuts the list down for the cases of 29 and 1; for 31 the loop above has already added
        // one extra game.
        list.resize(c.games);
        games->games = list;
        // The table has to be told about the exchanged list, or it would go on showing cells made
        // from the previous one.
        games->table->reloadData();
        ASSERT_EQ(games->numberOfCellsInTableView(games->table), c.rows);
        // A row has a cell only while it is in the table's box, so the last row must be scrolled
        // into view before it is asked for.
        games->table->scrollToCell(c.rows - 1);
        eng::TableViewCell* last = games->table->cellAtIndex(c.rows - 1);
        ASSERT_NE(last, nullptr);
        const auto icons = iconsIn(last);
        ASSERT_EQ(icons.size(), c.lastRowIcons);
        // The first icon of the row sits in column 0.
        EXPECT_EQ(icons[0]->getTag(), static_cast<int>(3 * (c.rows - 1)));
        EXPECT_NEAR(eng::HeadlessRunner::worldCenter(icons[0]).x, -15 + 133, 0.01);
    }
}

TEST_F(GamesListTest, TappingAnIconAsksTheHostForThatGamesPageEachTime)
{
    open(false);
    // Drops the sounds made while the list opened, so the two effects counted below belong to the
    // two taps.
    eng::Audio::getInstance()->clearEvents();
    tapNode(icon(4));
    tapNode(icon(4));
    using Args = std::vector<std::string>;
    EXPECT_EQ(argsOf("showAppDownload"),
              (std::vector<Args>{{"com.qv.pocketgarden", "1"}, {"com.qv.pocketgarden", "1"}}));
    // The JNI form of a method taking a string and an int and returning nothing.
    EXPECT_EQ(callsTo("showAppDownload")[0].signature, "(Ljava/lang/String;I)V");
    EXPECT_EQ(audio("playEffect").size(), 2u);
    EXPECT_EQ(screen(), "GamesLayer") << "the list stays open";

    // The last row, scrolled to by dragging the list up.
    for (int i = 0; i < 2; ++i)
        runner().drag(eng::Vec2(400, 200), eng::Vec2(400, 1000), 8, 0.2f);
    // Game 29 sits in row 9, so its icon exists only after the drags. Engine y grows upwards, so
    // each drag from 200 to 1000 pushes the list up and brings later rows in.
    ASSERT_NE(icon(29), nullptr);
    tapNode(icon(29));
    // Stops here if the third request is missing, since the next line indexes it.
    ASSERT_EQ(argsOf("showAppDownload").size(), 3u);
    EXPECT_EQ(argsOf("showAppDownload")[2], (Args{"com.qv.dropdash", "1"}));
}

TEST_F(GamesListTest, CloseAndTheBackKeyReturnToTheMenuOrInExitModeEndTheApp)
{
    struct Case {
        bool exitMode, backKey;
    };
    for (const Case c :
         {Case{false, false}, Case{false, true}, Case{true, false}, Case{true, true}}) {
        SCOPED_TRACE(testing::Message()
                     << "exit mode " << c.exitMode << ", back key " << c.backKey);
        // Each case needs a fresh world: the third one ends the director, and in the same world
        // the fourth would find it ended before doing anything.
        reopen(defaultOptions());
        // The search paths belong to the world, so the new one has to be given them again.
        world().files().setSearchPaths({"gfx", "ads1"});
        open(c.exitMode);
        eng::Audio::getInstance()->clearEvents();
        if (c.backKey)
            runner().backKey();
        else
            tapNode(closeButton());
        // One sound for one closing, whichever way and mode is used.
        EXPECT_EQ(audio("playEffect").size(), 1u);
        if (c.exitMode) {
            EXPECT_TRUE(director().hasEnded()) << "the app ends";
        } else {
            EXPECT_FALSE(director().hasEnded());
            EXPECT_EQ(director().sceneStackSize(), 1u);
            EXPECT_EQ(screen(), "GraphicsBase") << "back on the menu";
            // open() set this flag, and the list has to clear it on its way out or the menu would
            // go on ignoring its buttons.
            EXPECT_FALSE(menu->dialogShown) << "the menu takes its buttons again";
        }
    }
}

TEST_F(GamesListTest, CloseAndTheBackKeyInOneFramePopOnlyTheList)
{
    open(false);
    // Read before the first press, while the button is certain to be there.
    const eng::Vec2 at = eng::HeadlessRunner::worldCenter(closeButton());
    runner().touchBegan(at);
    runner().touchEnded(at);
    world().events().keyPressed(eng::KeyCode::Back);
    world().events().keyReleased(eng::KeyCode::Back);
    runner().step();
    EXPECT_FALSE(director().hasEnded());
    // Menu and list make two scenes, so one pop leaves 1; a pop for each of the two presses would
    // have taken the menu as well.
    EXPECT_EQ(director().sceneStackSize(), 1u);
    EXPECT_EQ(screen(), "GraphicsBase");
}

TEST_F(GamesListTest, AReusedRowIsClearedBeforeItIsDrawnAgain)
{
    open(false);
    std::set<int> seen;
    // The steps are more than enough to reach the end, so the last ones push against the list's
    // limit.
    for (int step = 0; step < 30; ++step) {
        for (eng::TableViewCell* cell : games->table->visibleCells()) {
            // A cell taken over from another row without being cleared would hold the old row's
            // content beside the new and have two children.
            ASSERT_EQ(cell->getChildren().size(), 1u) << "row " << cell->getIdx();
            const auto icons = iconsIn(cell);
            ASSERT_EQ(icons.size(), 3u) << "row " << cell->getIdx();
            for (size_t c = 0; c < icons.size(); ++c) {
                // Row 4 must carry the tags 12, 13 and 14; icons left from another row would give
                // themselves away here.
                EXPECT_EQ(icons[c]->getTag(), static_cast<int>(3 * cell->getIdx() + c));
                seen.insert(icons[c]->getTag());
            }
        }
        runner().scroll(eng::Vec2(400, 600), -1); // the wheel, down the list
    }
    EXPECT_EQ(seen.size(), 30u) << "the wheel went through the whole list";
    // Turning the wheel further at the end must leave the list exactly at its limit and not beyond
    // it.
    EXPECT_EQ(games->table->getContentOffset().y, games->table->maxOffsetY());
}

} // namespace
