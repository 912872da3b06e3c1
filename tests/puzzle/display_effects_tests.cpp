// The effects of a clearing: the star burst, the lightning of row and
// column clears, and the praise at the end of a turn.
#include "tests/puzzle/DisplayFixture.h"

namespace {
constexpr int kPlainLevel = 10;

class EffectsTest : public DisplayTest {
protected:
    // Row 5 reads 0 0 1 with a 0 above the 1: dragging (4,2) down lines up three.
    static std::string oneLineBoard()
    {
        return withCells(fillerBoard(), {{5, 0, "0"}, {5, 1, "0"}, {5, 2, "1"}, {4, 2, "0"}});
    }
    // A vertical line 0c 0 0 in column 2 (rows 5 to 7): its column clearer
    // empties all 8 cells of the column.
    static std::string columnClearBoard()
    {
        return withCells(fillerBoard(), {{7, 2, "0c"}, {6, 2, "0"}, {5, 2, "1"}, {5, 1, "0"}});
    }
    std::vector<eng::Node*> stars() { return sprites("star.png", scene->boardLayer.get()); }
};

TEST_F(EffectsTest, EachBurstBubbleSendsFourStarsThatScatterAndGo)
{
    start(kPlainLevel, oneLineBoard());
    queueDraws({0, 1, 2});
    drag(4, 2, 5, 2);
    advance(0.15f); // the swap is judged and the line bursts
    ASSERT_EQ(scene->emptiedCells.size(), 3u);
    ASSERT_EQ(stars().size(), 12u);
    EXPECT_EQ(scene->starSprites.size(), 12u);

    // The stars of one bubble start round its tile and spin.
    const BackGroundimage* tile = scene->emptiedCells[0].get();
    const eng::Vec2 p = tile->tileSprite->getPosition();
    const eng::Node* first = scene->starSprites[0]->sprite.get();
    EXPECT_EQ(first->getParent(), scene->boardLayer.get());
    EXPECT_GE(first->getNumberOfRunningActions(), 2u); // the spin and the flight
    // Halfway through their flight they are on their way to the tile.
    advance(0.2f);
    EXPECT_LT((first->getPosition() - (p + eng::Vec2(20, 10))).length(), 40.0f);

    advance(1.0f);
    EXPECT_TRUE(stars().empty());
    EXPECT_TRUE(scene->starSprites.empty());
}

// Stars that are never sent off go when their clearing's life limit ends,
// and that limit takes no star of another clearing with it.
TEST_F(EffectsTest, StarsNeverSentOffGoAtTheirClearingsLifeLimit)
{
    start(kPlainLevel, oneLineBoard());
    queueDraws({0, 1, 2});
    drag(4, 2, 5, 2);
    advance(0.15f);
    ASSERT_EQ(stars().size(), 12u);
    scene->DrawBreakingStar(); // twelve more, never sent off
    EXPECT_EQ(stars().size(), 24u);
    advance(1.2f); // the sent ones scattered and went
    EXPECT_EQ(stars().size(), 12u);
    EXPECT_EQ(scene->starSprites.size(), 12u);
    advance(0.9f); // two seconds after they were made
    EXPECT_TRUE(stars().empty());
    EXPECT_TRUE(scene->starSprites.empty());
}

TEST_F(EffectsTest, RowAndColumnLightningOfOneClearingRunTogetherAndEnd)
{
    // 0r 0 _ in row 5 (a 0 drops in), and a column clearer further along the row.
    start(kPlainLevel,
          withCells(fillerBoard(),
                    {{5, 0, "0r"}, {5, 1, "0"}, {5, 2, "1"}, {4, 2, "0"}, {5, 4, "4c"}}));
    drag(4, 2, 5, 2);
    ASSERT_TRUE(runner.advanceUntil([&] { return !scene->rowSparks.empty(); }, 1));
    ASSERT_EQ(scene->rowSparks.size(), 1u);
    ASSERT_EQ(scene->columnSparks.size(), 1u);
    EXPECT_TRUE(played("line"));
    const eng::Node* row = scene->rowSparks[0]->sprite.get();
    const eng::Node* column = scene->columnSparks[0]->sprite.get();
    EXPECT_EQ(row->displayedPicture(), "ele11.png");
    EXPECT_EQ(column->displayedPicture(), "ele1.png");
    // Each covers its line: row 5 across the board, column 4 from top to bottom.
    EXPECT_EQ(row->getPosition(), eng::Vec2(300, -50 - 100 * 5));
    EXPECT_EQ(column->getPosition(), eng::Vec2(100 * 4 + 50, -400));

    // They flicker together, one picture per 0.05 s tick.
    runner.advance(0.05f);
    EXPECT_EQ(scene->rowSparks[0]->frame, 1);
    EXPECT_EQ(scene->columnSparks[0]->frame, 1);
    EXPECT_EQ(row->displayedPicture(), "ele22.png");
    EXPECT_EQ(column->displayedPicture(), "ele1.png");
    runner.advance(0.05f);
    EXPECT_EQ(row->displayedPicture(), "ele11.png");
    EXPECT_EQ(column->displayedPicture(), "ele2.png");

    // The column's ends after 5 ticks, the row's after 7; their timers stop.
    runner.advance(0.15f);
    EXPECT_TRUE(scene->columnSparks.empty());
    EXPECT_EQ(scene->rowSparks.size(), 1u);
    EXPECT_FALSE(scene->isScheduled("showanimation2"));
    runner.advance(0.1f);
    EXPECT_TRUE(scene->rowSparks.empty());
    EXPECT_FALSE(scene->isScheduled("showanimation3"));
    EXPECT_TRUE(sprites("ele11.png", scene->boardLayer.get()).empty());
    EXPECT_TRUE(sprites("ele22.png", scene->boardLayer.get()).empty());
}

TEST_F(EffectsTest, TwoColumnLightningsCloseTogetherBothEnd)
{
    start(kPlainLevel, fillerBoard());
    scene->showBreakingSpark(2, scene->getCell(0, 1)->tile.get(), 0, 0, "ele1.png");
    runner.advance(0.1f);
    scene->showBreakingSpark(2, scene->getCell(0, 3)->tile.get(), 0, 0, "ele1.png");
    advance(0.5f);
    EXPECT_TRUE(scene->columnSparks.empty());
    EXPECT_TRUE(sprites("ele1.png", scene->boardLayer.get()).empty());
    EXPECT_TRUE(sprites("ele2.png", scene->boardLayer.get()).empty());
}

TEST_F(EffectsTest, EightBubblesInATurnArePraisedAloudAndOnScreen)
{
    for (uint32_t r : {0u, 1u, 2u}) {
        SCOPED_TRACE(r);
        start(kPlainLevel, columnClearBoard());
        spoken.clear();
        // New bubbles for the column that line up nothing, then the draw of the word.
        queueDraws({1, 2, 1, 2, 1, 2, 1, 2, r});
        drag(5, 1, 5, 2);
        ASSERT_TRUE(settle());
        EXPECT_EQ(scene->brokenThisTurn, 8);
        const char* word = r == 0 ? "Good going" : "Nice";
        EXPECT_EQ(spoken, std::vector<std::string>{word});
        eng::Label* shown = label(word);
        ASSERT_NE(shown, nullptr);
        EXPECT_FLOAT_EQ(shown->getScale(), 1.4f);
        // It rises 100 from the screen's centre over 1.4 s, then goes.
        advance(1.5f);
        EXPECT_EQ(label(word), nullptr);
        restart();
    }
}

TEST_F(EffectsTest, SmallTurnsAndTurnsWithoutScoreSayNothing)
{
    start(kPlainLevel, oneLineBoard());
    queueDraws({0, 1, 2});
    drag(4, 2, 5, 2);
    ASSERT_TRUE(settle());
    EXPECT_EQ(scene->brokenThisTurn, 3);
    EXPECT_TRUE(spoken.empty());
    restart();

    // The same eight bubbles, with the score at 0 when the turn ends.
    start(kPlainLevel, columnClearBoard());
    spoken.clear();
    queueDraws({1, 2, 1, 2, 1, 2, 1, 2, 0});
    drag(5, 1, 5, 2);
    advance(0.2f);
    ASSERT_GT(scene->levelScore, 0);
    scene->levelScore = 0;
    ASSERT_TRUE(settle());
    EXPECT_EQ(scene->brokenThisTurn, 8);
    EXPECT_TRUE(spoken.empty());
    EXPECT_EQ(label("Good going"), nullptr);
}

} // namespace
