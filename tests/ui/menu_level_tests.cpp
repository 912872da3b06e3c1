// The main menu and level select as far as the spine runs them: the way
// from the menu's play button through level select to the puzzle, the
// rows of levels with their stars and locks, and the menu's rank and rating.
#include "tests/ui/ScreenFixture.h"

#include "app/SplashScene.h"
#include "app/gameData.h"
#include "engine/Director.h"
#include "engine/KeyValueStore.h"
#include "engine/TableView.h"
#include "online/LeaderboardScene.h"
#include "puzzle/Orblixgamescene.h"
#include "ui/OrblixMenu.h"
#include "ui/Orblixlevel.h"

#include <algorithm>
#include <cmath>

namespace {

class ScreensTest : public ScreenTest {
protected:
    // The tap goes to the node's centre in world coordinates instead of calling its handler, so
    // the touch takes the same way as a player's. The node must not be null and its centre must be
    // in view.
    void tapNode(const eng::Node* node) { runner().tap(eng::HeadlessRunner::worldCenter(node)); }
};

class MenuTest : public ScreensTest {};

// The values are set before the menu is built, and they differ from one another so that each text
// found can be traced to one field. The level starts at 5 to show that building the menu resets it
// to -1. The score appears without its fraction: 45678.4 reads as 45678.
TEST_F(MenuTest, ShowsTheInventoryAndMarksThatNoLevelIsChosen)
{
    gameData* d = gameData::getData();
    d->lives = 7;
    d->coins = 321;
    d->totalScore = 45678.4;
    d->currentLevel = 5;
    ASSERT_NE(show<OrblixMenu>(), nullptr);
    EXPECT_EQ(d->currentLevel, -1);
    EXPECT_TRUE(runner().isTextVisible("7"));
    EXPECT_TRUE(runner().isTextVisible("321"));
    EXPECT_TRUE(runner().isTextVisible("Total Score: 45678"));
    EXPECT_TRUE(runner().isTextVisible("My Rank: N/A"));
    const auto pictures = runner().visiblePictures();
    EXPECT_EQ(pictures.front(), "backlevels.png");
    EXPECT_NE(std::find(pictures.begin(), pictures.end(), "play.png"), pictures.end());
}

TEST_F(MenuTest, ThePlayButtonLeadsToLevelSelect)
{
    OrblixMenu* menu = show<OrblixMenu>();
    ASSERT_NE(menu, nullptr);
    // Sounds made while the menu was being built are dropped here, so the single effect counted
    // below belongs to the tap.
    eng::Audio::getInstance()->clearEvents();
    tapNode(menu->playButton);
    // The screen is read after a step, which gives the director a frame to change scenes.
    runner().step();
    EXPECT_EQ(screen(), "Orblixlevel");
    ASSERT_EQ(audio("playEffect").size(), 1u);
    EXPECT_EQ(audio("playEffect")[0].file, "sfx/clickpositive.mp3");
}

TEST_F(MenuTest, ThePlayButtonDoesNothingUnderADialog)
{
    OrblixMenu* menu = show<OrblixMenu>();
    // The flag is set by hand and no dialog is opened, so nothing covers the button: the tap
    // reaches it, and the flag alone has to stop it.
    menu->dialogShown = true;
    tapNode(menu->playButton);
    runner().step();
    EXPECT_EQ(screen(), "OrblixMenu");
}

TEST_F(MenuTest, WithNoLivesThePlayButtonStaysOnTheMenu)
{
    // The lives are taken away before the menu is built. The dialog flag is left alone, so here it
    // is the life count that holds the player back.
    gameData::getData()->lives = 0;
    OrblixMenu* menu = show<OrblixMenu>();
    tapNode(menu->playButton);
    runner().step();
    EXPECT_EQ(screen(), "OrblixMenu");
}

TEST_F(MenuTest, TheMenuStartsItsMusicAndAppliesTheStoredVolumes)
{
    gameData* d = gameData::getData();
    // Two different volumes are used so that a mix-up of music and effects would show.
    d->musicVol = 0.4f;
    d->effectVol = 0.8f;
    show<OrblixMenu>();
    const auto music = audio("playMusic");
    ASSERT_EQ(music.size(), 1u);
    EXPECT_EQ(music[0].file, "sfx/bggame.mp3");
    EXPECT_FLOAT_EQ(eng::Audio::getInstance()->getBackgroundMusicVolume(), 0.4f);
    EXPECT_FLOAT_EQ(eng::Audio::getInstance()->getEffectsVolume(), 0.8f);
}

TEST_F(MenuTest, OnlyTheSecondMenuOfARunAsksForARating)
{
    std::vector<size_t> ratings;
    // Recorded calls add up over the run, so each entry is a running total. The totals 0, 1, 1
    // mean that the second menu asked and the third added nothing.
    for (int i = 0; i < 3; ++i) {
        show<OrblixMenu>();
        ratings.push_back(callsTo("showAppRating").size());
    }
    EXPECT_EQ(ratings, (std::vector<size_t>{0, 1, 1}));
    EXPECT_EQ(callsTo("showAppRating")[0].args,
              (std::vector<std::string>{"Orblix", "com.qv.orblix", "1"}));
}

TEST_F(MenuTest, TheFirstMenuAsksTheBackgroundLeaderboardForTheRank)
{
    // The type is set before create, and the scene is put in the static member before the menu is
    // shown, so that it is in place when the first menu wants the rank. The devid set here must
    // come back as devID in the JSON body, the request's second argument.
    LeaderboardScene::UIType = 3;
    SplashScene::leaderboard = LeaderboardScene::create();
    gameData::getData()->devid = "dev-1";
    show<OrblixMenu>();
    EXPECT_EQ(requests(), (std::vector<std::string>{"myrank"}));
    EXPECT_EQ(callsTo("ExecuteRequest")[0].args[1],
              R"({"game":"qorlix","devID":"dev-1","asc":0,"ahead":2,"report":"all"})");
    show<OrblixMenu>();
    EXPECT_EQ(requests().size(), 1u) << "later menus show the rank they have";
}

TEST_F(MenuTest, ARankReplyReachesTheMenuAndTheNextMenuShowsItAtOnce)
{
    LeaderboardScene::UIType = 3;
    SplashScene::leaderboard = LeaderboardScene::create();
    show<OrblixMenu>();
    // The reply is JSON inside JSON: data is a string that has to be parsed again, hence the
    // escaped quotes. The slash in the rank becomes a space and a bar on the way to the label, so
    // 12/3400 reads as 12 |3400.
    notifications().postNotification(
        "httpresponse", std::string(R"({"command":"myrank","data":"{\"status\":\"success\",)"
                                    R"(\"rank\":\"12/3400\"}"})"));
    EXPECT_TRUE(runner().isTextVisible("My Rank: 12 |3400"));
    EXPECT_EQ(OrblixMenu::strRank, "My Rank: 12 |3400");

    // No reply is posted for this second menu, so its text has to come from the static strRank
    // that the first one filled.
    show<OrblixMenu>();
    EXPECT_TRUE(runner().isTextVisible("My Rank: 12 |3400"));
}

TEST_F(MenuTest, ARankTextWithoutASlashLeavesTheLineAlone)
{
    show<OrblixMenu>();
    // This posts the rank text straight to the menu, without a server reply. With no slash to
    // split at, both the label and the static strRank keep their earlier state, so a later menu
    // does not pick up half a rank.
    notifications().postNotification("rankupdate", std::string("12"));
    EXPECT_TRUE(runner().isTextVisible("My Rank: N/A"));
    EXPECT_TRUE(OrblixMenu::strRank.empty());
}

TEST_F(MenuTest, AnInventoryChangeUpdatesTheHeader)
{
    show<OrblixMenu>();
    // Writing the field does not touch the label; the notification that follows tells the menu to
    // read the inventory again.
    gameData::getData()->coins = 999;
    notifications().postNotification("updateinventory");
    EXPECT_TRUE(runner().isTextVisible("999"));
}

class LevelSelectTest : public ScreensTest {
protected:
    eng::TableView* table()
    {
        // Returns null when the current screen has no table. The cast relies on the type name
        // given to the search, so the two must change together.
        auto tables = runner().findAllByType("TableView");
        return tables.empty() ? nullptr : static_cast<eng::TableView*>(tables.front());
    }

    // The pictures and texts of one row of the list, in drawing order.
    static std::vector<std::string> rowContent(eng::TableViewCell* cell)
    {
        // Walks the tree without recursion, each parent before its children. A cell with children
        // A and B, where A holds a1 and a2, gives A, a1, a2, B. A node with both a picture and a
        // text adds the picture first. The cell must not be null.
        std::vector<std::string> out;
        std::vector<eng::Node*> todo{cell};
        while (!todo.empty()) {
            eng::Node* n = todo.front();
            todo.erase(todo.begin());
            if (!n->displayedPicture().empty()) out.push_back(n->displayedPicture());
            if (!n->displayedText().empty()) out.push_back(n->displayedText());
            auto kids = n->sortedChildren();
            // Children go to the front in their sorted order, so a whole branch is finished before
            // the next sibling. Adding them at the end would mix the depths and lose the drawing
            // order.
            todo.insert(todo.begin(), kids.begin(), kids.end());
        }
        return out;
    }

    static size_t count(const std::vector<std::string>& v, const std::string& what)
    {
        // Whole strings are compared, so looking for 1 does not count 12 or a picture name that
        // contains the digit.
        return static_cast<size_t>(std::count(v.begin(), v.end(), what));
    }
};

// Levels count from 0 and stand three to a row, so the row count is level / 3 + 12, capped at 97.
// Level 5 gives 1 + 12 = 13 and 254 gives 84 + 12 = 96; 260 would give 98 and is cut to 97. The
// cap leaves 97 * 3 = 291 places, for levels 0 to 290.
TEST_F(LevelSelectTest, TheListHasTwelveRowsMoreThanReachedButNeverMoreThan97)
{
    struct Case {
        int level;
        size_t rows;
    };
    for (const Case c :
         {Case{0, 12}, Case{5, 13}, Case{254, 96}, Case{255, 97}, Case{260, 97}, Case{290, 97}}) {
        SCOPED_TRACE(c.level);
        gameData::getData()->level = c.level;
        Orblixlevel* levels = show<Orblixlevel>();
        ASSERT_NE(levels, nullptr);
        // The count is checked at both ends: what the screen answers when asked, and what the
        // table holds after loading.
        EXPECT_EQ(levels->numberOfCellsInTableView(levels->levelTable), c.rows);
        EXPECT_EQ(table()->numberOfCells(), c.rows);
    }
}

TEST_F(LevelSelectTest, TheTableSitsUnderTheHeaderAndStartsAtTheStoredOrDefaultOffset)
{
    Orblixlevel* levels = show<Orblixlevel>();
    EXPECT_EQ(levels->levelsPerRow, 3);
    EXPECT_FLOAT_EQ(levels->rowMargin, 70);
    eng::TableView* t = table();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getViewSize(), eng::Size(800, 1280 - 323));
    EXPECT_EQ(t->getPosition(), eng::Vec2(0, 92));
    // The first visit shows the first row at the top of the list area.
    EXPECT_FLOAT_EQ(t->getContentOffset().y, t->minOffsetY());
    // Twelve rows of 210 make 2520 units in a view 957 high, so the lowest offset is 957 - 2520 =
    // -1563. The y axis points up, so this most negative offset shows the first row and 0 shows
    // the last.
    EXPECT_FLOAT_EQ(t->minOffsetY(), (1280 - 323) - 12 * 210);
    eng::TableViewCell* first = t->cellAtIndex(0);
    ASSERT_NE(first, nullptr);
    // The table's upper edge is at 92 + 957 = 1049. The top of the first cell, 210 in its own
    // coordinates, must land exactly there.
    const float tableTop = 92 + (1280 - 323);
    EXPECT_FLOAT_EQ(first->convertToWorldSpace(eng::Vec2(0, 210)).y, tableTop);

    gameData::getData()->levelScrollOffset = -640;
    show<Orblixlevel>();
    EXPECT_FLOAT_EQ(table()->getContentOffset().y, -640);
}

TEST_F(LevelSelectTest, AStoredOffsetOutsideTheListIsBroughtWithinIt)
{
    struct Case {
        float stored;
        float expected; // 12 rows: the range is -1563 (top) to 0 (bottom)
    };
    // Values past either end are pulled to that end: -1870 to -1563 and 250 to 0. The value -1
    // lies within the range yet opens the list at its top, so it stands for no stored offset. An
    // ordinary value such as -800 is kept.
    for (const Case c : {Case{-1870, -1563}, Case{250, 0}, Case{-1.0f, -1563}, Case{-800, -800}}) {
        SCOPED_TRACE(c.stored);
        gameData::getData()->levelScrollOffset = c.stored;
        show<Orblixlevel>();
        EXPECT_FLOAT_EQ(table()->getContentOffset().y, c.expected);
    }
}

TEST_F(LevelSelectTest, OnAFirstRunOnlyLevelOneIsOpen)
{
    show<Orblixlevel>();
    eng::TableViewCell* first = table()->cellAtIndex(0);
    ASSERT_NE(first, nullptr);
    const auto row = rowContent(first);
    // Every place has the unlock picture beneath, locked or not, and a locked place adds the lock
    // picture on top. So a row with one open level counts three and two. A locked place does not
    // show its number, which is why 2 is absent.
    EXPECT_EQ(count(row, "unlock.png"), 3u);
    EXPECT_EQ(count(row, "lock.png"), 2u);
    EXPECT_EQ(count(row, "1"), 1u);
    EXPECT_EQ(count(row, "2"), 0u);
    // The table may not have built a cell for each of these rows, so a null cell is passed over
    // instead of failing the test.
    for (size_t r = 1; r < 4; ++r)
        if (auto* cell = table()->cellAtIndex(r)) {
            EXPECT_EQ(count(rowContent(cell), "lock.png"), 3u) << "row " << r;
        }
}

TEST_F(LevelSelectTest, StarsFollowTheStoredRatios)
{
    // The pairs sit on both sides of each limit: 2.5 is the first ratio worth three stars and 1.75
    // the first worth two. NaN has to be covered as well, because every ordered comparison with it
    // is false.
    EXPECT_EQ(Orblixlevel::starsForRatio(2.5f), 3);
    EXPECT_EQ(Orblixlevel::starsForRatio(2.49f), 2);
    EXPECT_EQ(Orblixlevel::starsForRatio(1.75f), 2);
    EXPECT_EQ(Orblixlevel::starsForRatio(1.74f), 1);
    EXPECT_EQ(Orblixlevel::starsForRatio(0.5f), 1);
    EXPECT_EQ(Orblixlevel::starsForRatio(0.0f), 0);
    EXPECT_EQ(Orblixlevel::starsForRatio(std::nanf("")), 0) << "no ratio, no star";
    EXPECT_EQ(Orblixlevel::starsForRatio(-1.0f), 0);

    gameData::getData()->level = 5;
    // Stored keys count from 0 while the numbers on screen count from 1, so level0 is the place
    // shown as 1. level3 is the first place of the second row, which is why its stars are looked
    // up in cell 1.
    store().setFloatForKey("level0", 1.75f);
    store().setFloatForKey("level1", 0.5f);
    store().setFloatForKey("level3", std::nanf(""));
    Orblixlevel* levels = show<Orblixlevel>();
    const auto row = rowContent(table()->cellAtIndex(0));
    EXPECT_EQ(count(row, "st_yellow.png"), 2u);
    EXPECT_EQ(count(row, "st_red.png"), 1u);
    EXPECT_EQ(count(rowContent(table()->cellAtIndex(1)), "st_red.png"), 0u)
        << "a stored NaN shows no star";
    EXPECT_EQ(count(row, "st_green.png"), 0u);
    EXPECT_EQ(count(row, "lock.png"), 0u);
    EXPECT_EQ(count(row, "3"), 1u) << "the never-played level 3 shows its number, no stars";

    // Star places: two stars from x + 110 - 65, one star 50 further left of x + 110 - 32.
    std::vector<float> yellow, red;
    // This walk takes nodes from the back, so the stars come in no useful order; the yellow ones
    // are sorted by left edge before they are compared.
    std::vector<eng::Node*> todo{table()->cellAtIndex(0)};
    while (!todo.empty()) {
        eng::Node* n = todo.back();
        todo.pop_back();
        for (const auto& k : n->getChildren())
            todo.push_back(k.get());
        const auto bb = n->getBoundingBox();
        if (n->displayedPicture() == "st_yellow.png") yellow.push_back(bb.minX());
        if (n->displayedPicture() == "st_red.png") red.push_back(bb.minX());
    }
    std::sort(yellow.begin(), yellow.end());
    const float x0 = levels->rowMargin, x1 = levels->rowMargin + levels->buttonPitch;
    // Scaling about the centre moves the left edge inwards by half the lost width, 60 * 0.2 / 2 =
    // 6. With a margin of 70 the yellow stars start at 70 + 45 + 6 = 121 and, 50 further on, at
    // 171.
    const float shrink = 60 * (1 - 0.8f) / 2; // the star picture is 60 wide, scaled 0.8
    ASSERT_EQ(yellow.size(), 2u);
    EXPECT_FLOAT_EQ(yellow[0], x0 + 45 + shrink);
    EXPECT_FLOAT_EQ(yellow[1], x0 + 95 + shrink);
    ASSERT_EQ(red.size(), 1u);
    EXPECT_FLOAT_EQ(red[0], x1 + 28 + shrink);
}

TEST_F(LevelSelectTest, TappingALockedLevelSaysSoAndClearsTheSelection)
{
    Orblixlevel* levels = show<Orblixlevel>();
    // Both buttons of the locked place carry its level.
    eng::Node* lock = nullptr;
    eng::Node* place = nullptr;
    // The tag is the level counted from 0, and a locked place has two buttons with the same tag.
    // The picture decides which pointer is filled, so tag 2 alone would not say which of the two
    // gets tapped.
    for (eng::Node* b : runner().findAllByType("ImageButton")) {
        if (b->getTag() != 2) continue;
        (b->displayedPicture() == "lock.png" ? lock : place) = b;
    }
    ASSERT_NE(lock, nullptr);
    ASSERT_NE(place, nullptr);
    EXPECT_EQ(place->displayedPicture(), "unlock.png");
    tapNode(lock);
    EXPECT_EQ(levels->selectedLevel, -1);
    EXPECT_TRUE(runner().isTextVisible("level Locked"));
    // Something has already been spoken before the tap, so the message about the lock is the
    // second call, at index 1.
    ASSERT_EQ(callsTo("SpeakOut").size(), 2u);
    EXPECT_EQ(callsTo("SpeakOut")[1].args, (std::vector<std::string>{"level Locked"}));
    runner().step();
    EXPECT_EQ(screen(), "Orblixlevel");
}

TEST_F(LevelSelectTest, TappingAnOpenLevelOpensItsStartDialogWhosePlayButtonStartsThePuzzle)
{
    gameData* d = gameData::getData();
    d->level = 4;
    d->lives = 3;
    // Kept to read after the puzzle has replaced it.
    const eng::RefPtr<Orblixlevel> levels(show<Orblixlevel>());
    eng::Audio::getInstance()->clearEvents();
    eng::Node* button = runner().findByTag(4);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->displayedPicture(), "unlock.png");
    tapNode(button);
    EXPECT_EQ(levels->selectedLevel, 4);
    EXPECT_EQ(d->currentLevel, 4);
    // The tap also saves the scroll position for the next visit. The list has not been moved, so
    // the saved value is the offset of its top.
    EXPECT_FLOAT_EQ(d->levelScrollOffset, table()->minOffsetY());
    EXPECT_EQ(audio("stopMusic").size(), 1u);
    EXPECT_EQ(audio("playEffect").size(), 1u);
    runner().step();
    EXPECT_EQ(screen(), "Orblixlevel");
    EXPECT_TRUE(levels->dialogShown);
    EXPECT_TRUE(runner().isTextVisible("Level 5"));
    EXPECT_TRUE(runner().isTextVisible("Obtain Targets"));

    eng::Node* play = nullptr;
    for (eng::Node* b : runner().findAllByType("ImageButton"))
        if (b->displayedPicture() == "play1.png") play = b;
    ASSERT_NE(play, nullptr);
    tapNode(play);
    // The life is spent by the dialog's play button, at once and before the scene changes;
    // choosing the level did not cost one.
    EXPECT_EQ(d->lives, 2);
    runner().step();
    // The puzzle is looked for as the first child of the running scene, since the scene itself is
    // only its container. The scene and its children are checked first because front() on an empty
    // list is undefined.
    eng::Scene* scene = runner().director().getRunningScene();
    ASSERT_TRUE(scene && !scene->getChildren().empty());
    EXPECT_NE(dynamic_cast<Orblixgamescene*>(scene->getChildren().front().get()), nullptr);
}

// Level 290 is the highest, so every place is open and the last of the 97 rows holds 288, 289 and
// 290. The row must fit inside the view, not merely touch it, or its buttons would be cut off at
// the foot.
TEST_F(LevelSelectTest, TheLastRowComesWholeIntoViewByDragAndByWheelAndCanBeTapped)
{
    gameData* d = gameData::getData();
    d->level = 290;
    d->lives = 3;
    for (const bool wheel : {false, true}) {
        SCOPED_TRACE(wheel ? "wheel" : "drag");
        Orblixlevel* levels = show<Orblixlevel>();
        eng::TableView* t = table();
        ASSERT_NE(t, nullptr);
        const float bottom = t->getPosition().y, top = bottom + t->getViewSize().height;
        const eng::Vec2 middle(400, (bottom + top) / 2);
        // The list opens at its top; the player goes to its end.
        for (int i = 0; i < 300 && t->getContentOffset().y < t->maxOffsetY(); ++i) {
            if (wheel) {
                runner().scroll(middle, -3);
            } else {
                runner().drag(middle - eng::Vec2(0, 300), middle + eng::Vec2(0, 300), 8, 0.2f);
            }
        }
        EXPECT_FLOAT_EQ(t->getContentOffset().y, t->maxOffsetY());
        for (int level : {288, 289, 290}) {
            SCOPED_TRACE(level);
            eng::Node* place = nullptr;
            for (eng::Node* b : runner().findAllByType("ImageButton"))
                if (b->getTag() == level && b->displayedPicture() == "unlock.png") place = b;
            ASSERT_NE(place, nullptr);
            const eng::Size size = place->getContentSize();
            // Both corners are taken to world coordinates and ordered with min and max, so the
            // check holds whichever of them ends up lower.
            const eng::Vec2 low = place->convertToWorldSpace(eng::Vec2(0, 0));
            const eng::Vec2 high = place->convertToWorldSpace(eng::Vec2(size.width, size.height));
            EXPECT_GE(std::min(low.y, high.y), bottom) << "the place is whole at the foot";
            EXPECT_LE(std::max(low.y, high.y), top);
        }
        eng::Node* last = runner().findByTag(290);
        ASSERT_NE(last, nullptr);
        tapNode(last);
        EXPECT_EQ(levels->selectedLevel, 290);
        runner().step();
        EXPECT_TRUE(runner().isTextVisible("Level 291"));
    }
}

TEST_F(LevelSelectTest, TheHomeButtonAndTheBackKeyLeadBackToTheMenu)
{
    show<Orblixlevel>();
    runner().backKey();
    runner().step();
    EXPECT_EQ(screen(), "OrblixMenu");

    Orblixlevel* levels = show<Orblixlevel>();
    levels->dialogShown = true; // the back key acts even under a dialog
    runner().backKey();
    runner().step();
    EXPECT_EQ(screen(), "OrblixMenu");

    show<Orblixlevel>();
    eng::Node* home = nullptr;
    for (eng::Node* b : runner().findAllByType("ImageButton"))
        if (b->displayedPicture() == "homenormal.png") home = b;
    ASSERT_NE(home, nullptr);
    tapNode(home);
    runner().step();
    EXPECT_EQ(screen(), "OrblixMenu");
}

TEST_F(LevelSelectTest, OnlyLaterVisitsAskForAnInterstitial)
{
    auto interstitials = [this] {
        size_t n = 0;
        // Other kinds of ad also go through showAds but carry arguments; a call without arguments
        // is the interstitial. The count is a running total, so 0 and then 1 means that the second
        // visit asked.
        for (const auto& c : callsTo("showAds"))
            if (c.args.empty()) ++n;
        return n;
    };
    show<Orblixlevel>();
    EXPECT_EQ(interstitials(), 0u);
    show<Orblixlevel>();
    EXPECT_EQ(interstitials(), 1u);
}

} // namespace
