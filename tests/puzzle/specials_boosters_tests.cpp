// The two boosters through real touches: the drop dragged from its icon
// onto the board bursts the 3 x 3 block under it, the shovel digs out the
// ice of one cell, and both are bought in packs from their add buttons.
#include "tests/puzzle/PuzzleFixture.h"

#include "engine/Button.h"
#include "engine/KeyValueStore.h"
#include "puzzle/Boosters.h"
#include "puzzle/LevelTarget.h"

#include <algorithm>
#include <set>
#include <utility>

namespace {
constexpr int kPlainLevel = 10;     // moves; level factor 8
constexpr int kBringDownLevel = 12; // moves; one piece of each kind to bring down

using Cells = std::set<std::pair<int, int>>;

class BoostersTest : public PuzzleTest {
protected:
    // Drags a booster from its icon and lets it go at a screen point.
    void release(eng::Sprite* icon, eng::Vec2 at)
    {
        ASSERT_NE(icon, nullptr);
        runner.drag(icon->getPosition(), at);
    }
    void dropOn(int row, int col) { release(scene->dropIcon.get(), cellPoint(row, col)); }
    void shovelOn(int row, int col) { release(scene->shovelIcon.get(), cellPoint(row, col)); }

    // The cells whose balls left the board in the clearing under way.
    Cells emptied() const
    {
        Cells out;
        for (int r = 0; r < kBoardRows; ++r)
            for (int c = 0; c < kBoardCols; ++c)
                for (const auto& tile : scene->emptiedCells)
                    if (tile.get() == scene->getCell(r, c)->tile.get()) out.insert({r, c});
        return out;
    }

    // The press of an image button, found by its picture, through a tap.
    void tapButton(const std::string& picture)
    {
        for (eng::Node* node : runner.findAllByType("ImageButton")) {
            auto* button = static_cast<eng::ImageButton*>(node);
            if (button->getNormalImage()->getFileName() != picture || !button->isVisible())
                continue;
            runner.tap(eng::HeadlessRunner::worldCenter(button));
            return;
        }
        ADD_FAILURE() << "no visible button " << picture;
    }
};

TEST_F(BoostersTest, DropBurstsTheBlockItFindsAndSparesHolesAndIce)
{
    struct Case {
        const char* what;
        std::string board;
        int row, col;
        Cells bursts;
    };
    const Case cases[] = {
        {"corner: only the four cells that exist",
         fillerBoard(),
         0,
         0,
         {{0, 0}, {0, 1}, {1, 0}, {1, 1}}},
        {"right edge", fillerBoard(), 4, 5, {{3, 4}, {3, 5}, {4, 4}, {4, 5}, {5, 4}, {5, 5}}},
        {"nothing but ice and holes: spent, and the turn still ends",
         withCells(fillerBoard(), {{0, 0, "#"}, {0, 1, "4*"}, {1, 0, "4*"}, {1, 1, "3*"}}),
         0,
         0,
         {}},
        {"iced cells and holes keep what they hold",
         withCells(fillerBoard(), {{2, 2, "#"}, {3, 3, "3*"}, {4, 1, "4**"}}),
         3,
         2,
         {{2, 1}, {2, 3}, {3, 1}, {3, 2}, {4, 2}, {4, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start(kPlainLevel, c.board);
        const std::string before = boardText();
        ASSERT_TRUE(settle());
        const int ice = scene->iceTotal;

        dropOn(c.row, c.col);
        EXPECT_EQ(emptied(), c.bursts);
        const BoardLayout was = *BoardLayout::parse(before);
        for (int r = 0; r < kBoardRows; ++r) {
            for (int col = 0; col < kBoardCols; ++col) {
                if (c.bursts.count({r, col})) continue;
                EXPECT_EQ(layout().colour[r][col], was.colour[r][col]) << r << "," << col;
            }
        }
        EXPECT_EQ(scene->iceTotal, ice);
        EXPECT_EQ(scene->levelScore, 0); // the block scores nothing
        EXPECT_EQ(scene->dropCount, 1);
        EXPECT_EQ(scene->dropLabel->getString(), "X 1");
        EXPECT_EQ(scene->draggedDrop, nullptr);
        const std::vector<std::string> pictures = runner.visiblePictures();
        EXPECT_EQ(std::count(pictures.begin(), pictures.end(), "ball6.png"), 1) << "the icon only";

        ASSERT_TRUE(settle());
        EXPECT_EQ(movesLeft(), 25); // no move used
        restart();
    }
}

TEST_F(BoostersTest, DropOnABringDownPieceCountsItAsBroughtDown)
{
    start(kBringDownLevel, withCells(fillerBoard(), {{3, 3, "D0"}}));
    ASSERT_TRUE(settle());
    ASSERT_EQ(scene->targets.size(), 2u);
    dropOn(3, 3);
    EXPECT_TRUE(emptied().count({3, 3}));
    ASSERT_TRUE(settle());
    EXPECT_EQ(scene->targets[0]->collected, 1);
    EXPECT_EQ(scene->targets[0]->label->getString(), "1/1");
    EXPECT_NE(scene->targets[0]->checkMark, nullptr);
    EXPECT_EQ(scene->targets[1]->collected, 0);
}

// The drop's turn holds the board as a move's does: no swap can start while
// its bursts, refill and cascades run, and the cascade check releases it.
TEST_F(BoostersTest, DropHoldsTheBoardUntilItsCascadesHaveSettled)
{
    // The block at (6, 1) empties rows 5 to 7 of columns 0 to 2; the refill
    // lines up 0 0 0 in row 2 of those columns, so a cascade follows.
    start(kPlainLevel, fillerBoard());
    ASSERT_TRUE(settle());
    queueDraws({0, 1, 2, 0, 2, 1, 0, 1, 2});
    dropOn(6, 1);
    EXPECT_TRUE(scene->busy);
    EXPECT_TRUE(scene->turnInProgress);

    // Until the board is at rest again every touch is refused; a swap of the
    // filler's 3 and 4 (a move on the board as it was) is tried all along.
    const int moves = movesLeft();
    bool cascaded = false;
    for (int i = 0; i < 200 && scene->busy; ++i) {
        drag(1, 4, 1, 5);
        EXPECT_EQ(movesLeft(), moves);
        advance(0.05f);
        cascaded = cascaded || scene->levelScore > 0;
    }
    EXPECT_TRUE(cascaded) << "the refill's line was cleared within the drop's turn";
    EXPECT_FALSE(scene->busy);
    EXPECT_FALSE(scene->turnInProgress);

    // Free again: the move the hint offers stands.
    ASSERT_EQ(scene->hintPair.size(), 2u);
    drag(scene->hintPair[0]->hintRow, scene->hintPair[0]->hintCol, scene->hintPair[1]->hintRow,
         scene->hintPair[1]->hintCol);
    advance(0.2f);
    EXPECT_EQ(movesLeft(), moves - 1);
}

TEST_F(BoostersTest, ABoosterLetGoWhereItDoesNothingGoesBackUnspent)
{
    struct Case {
        const char* what;
        bool shovel;
        eng::Vec2 at;
    };
    const Case cases[] = {
        {"drop off the board", false, eng::Vec2(20, 20)},
        {"shovel off the board", true, eng::Vec2(20, 20)},
        {"shovel on a cell without ice", true, cellPoint(3, 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start(kPlainLevel, withCells(fillerBoard(), {{6, 0, "3*"}}));
        ASSERT_TRUE(settle());
        const std::string before = boardText();
        release(c.shovel ? scene->shovelIcon.get() : scene->dropIcon.get(), c.at);
        EXPECT_FALSE(scene->busy);
        EXPECT_TRUE(scene->emptiedCells.empty());
        EXPECT_EQ(boardText(), before);
        EXPECT_EQ(scene->dropCount, 2);
        EXPECT_EQ(scene->shovelCount, 2);
        EXPECT_EQ(scene->draggedDrop, nullptr);
        EXPECT_EQ(scene->draggedShovel, nullptr);
        restart();
    }
}

TEST_F(BoostersTest, ADropHeldWhenTheSecondsRunOutLeavesTheScreenUnspent)
{
    constexpr int kTimedLevel = 7;
    start(kTimedLevel, fillerBoard());
    ASSERT_TRUE(settle());
    runner.tap(cellPoint(3, 3)); // the first touch starts the seconds
    data().timeLeft = 1;
    runner.touchBegan(scene->dropIcon->getPosition());
    runner.step();
    runner.touchMoved(cellPoint(3, 3));
    runner.step();
    ASSERT_NE(scene->draggedDrop, nullptr);
    runner.advance(2.5f); // the countdown ends the level under the finger
    ASSERT_TRUE(scene->isGameOver());
    runner.touchEnded(cellPoint(3, 3));
    runner.step();
    EXPECT_EQ(scene->draggedDrop, nullptr);
    const auto pictures = runner.visiblePictures();
    EXPECT_EQ(std::count(pictures.begin(), pictures.end(), "ball6.png"), 1) << "the icon only";
    EXPECT_EQ(scene->dropCount, 2);
}

TEST_F(BoostersTest, ShovelDigsOutEveryLayerOfOneCellAndKeepsItsBubble)
{
    start(kPlainLevel, withCells(fillerBoard(), {{4, 2, "3**"}, {0, 0, "3*"}}));
    ASSERT_TRUE(settle());
    ASSERT_EQ(scene->shovelCount, 2);
    ASSERT_EQ(scene->iceTotal, 3);
    shovelOn(4, 2);
    EXPECT_TRUE(scene->getCell(4, 2)->tile->iceLayers.empty());
    EXPECT_EQ(scene->getCell(0, 0)->tile->iceLayers.size(), 1u);
    EXPECT_EQ(scene->iceTotal, 1);
    EXPECT_TRUE(scene->getCell(4, 2)->tile->occupied);
    EXPECT_EQ(scene->getCell(4, 2)->ball->colour, 3);
    EXPECT_TRUE(scene->emptiedCells.empty());
    EXPECT_EQ(scene->shovelCount, 1);
    EXPECT_EQ(scene->shovelLabel->getString(), "X 1");
    EXPECT_FALSE(scene->busy);
    advance(1);
    EXPECT_EQ(scene->levelScore, 0);
    EXPECT_EQ(movesLeft(), 25);

    // The cell takes part in swaps again.
    drag(4, 2, 4, 3);
    advance(0.2f);
    EXPECT_EQ(movesLeft(), 24);
}

TEST_F(BoostersTest, ALevelWithoutIceOffersNoShovel)
{
    start(kPlainLevel, fillerBoard());
    EXPECT_EQ(scene->shovelIcon, nullptr);
    EXPECT_EQ(scene->shovelCount, 0);
    EXPECT_EQ(scene->shovelAddButton, nullptr);
    EXPECT_FALSE(runner.isPictureVisible("shawel.png"));
}

// A pack of two costs what the purchase dialog announces, and is bought only
// by a player who has that many coins.
TEST_F(BoostersTest, BuyingAPackTakesThePriceTheDialogAnnounces)
{
    struct Case {
        const char* what;
        bool shovel;
        const char* offer;
    };
    const Case cases[] = {
        {"drops", false, "Buy 2 Drops for 4 Coins, Do"},
        {"shovels", true, "Buy 2 Shovel for 4 Coins, Do"},
    };
    ASSERT_EQ(kBoosterPackPrice, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start(kPlainLevel, withCells(fillerBoard(), {{6, 0, "3**"}, {0, 0, "3**"}}));
        ASSERT_TRUE(settle());
        eng::ImageButton* add =
            c.shovel ? scene->shovelAddButton.get() : scene->dropAddButton.get();
        ASSERT_NE(add, nullptr);
        EXPECT_FALSE(add->isVisible());
        // Use both up: the add button shows.
        for (int i = 0; i < 2; ++i) {
            if (c.shovel) {
                shovelOn(i == 0 ? 6 : 0, 0);
            } else {
                dropOn(3, 3);
                ASSERT_TRUE(settle());
            }
        }
        EXPECT_TRUE(add->isVisible());
        const int& count = c.shovel ? scene->shovelCount : scene->dropCount;
        EXPECT_EQ(count, 0);

        // One coin short: a message, nothing opens, nothing is bought.
        data().coins = kBoosterPackPrice - 1;
        tapButton("add.png");
        EXPECT_TRUE(runner.isTextVisible("Coins are not sufficient"));
        EXPECT_TRUE(runner.findAllByType("ExitLayer").empty());
        EXPECT_EQ(data().coins, kBoosterPackPrice - 1);
        advance(4); // the message rises away

        // Enough coins: the dialog names the price; yes takes exactly that.
        data().coins = kBoosterPackPrice + 1;
        tapButton("add.png");
        ASSERT_EQ(runner.findAllByType("ExitLayer").size(), 1u);
        EXPECT_TRUE(runner.isTextVisible(c.offer));
        tapButton("yes.png");
        advance(0.5f);
        EXPECT_TRUE(runner.findAllByType("ExitLayer").empty());
        EXPECT_EQ(data().coins, 1);
        EXPECT_EQ(runner.world().store().getIntegerForKey("coins"), 1); // saved
        EXPECT_EQ(count, 2);
        EXPECT_EQ((c.shovel ? scene->shovelLabel : scene->dropLabel)->getString(), "X 2");
        EXPECT_FALSE(add->isVisible());
        restart();
    }
}

TEST_F(BoostersTest, APurchaseThatCannotBePaidBuysNothing)
{
    start(kPlainLevel, fillerBoard());
    ASSERT_TRUE(settle());
    data().coins = kBoosterPackPrice - 1;
    scene->updateDropInventory(1); // a dialog confirmed after the coins went elsewhere
    EXPECT_EQ(data().coins, kBoosterPackPrice - 1);
    EXPECT_EQ(scene->dropCount, 2);
}
} // namespace
