// Table views through the real touch path: filled from the top, scrolled
// by drags within bounds, flicks that glide on and slow to a stop, the
// wheel, cells reused, cells and their buttons touched, and drawing clipped
// to the box.
#include "WidgetTest.h"

#include "engine/Button.h"
#include "engine/Label.h"
#include "engine/TableView.h"

using namespace eng;
using namespace widgets_test;

namespace {

// Ten rows of 100 x 50 in a 100 x 120 box at (100, 200): the box shows
// two rows and a bit; the container is 500 tall.
class TableTest : public WidgetTest, public TableViewDataSource, public TableViewDelegate {
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        picture("row.png", 60, 30);
        table_ = TableView::create(this, Size(100, 120));
        table_->setDelegate(this);
        table_->setPosition(Vec2(100, 200));
        scene()->addChild(table_);
        table_->reloadData();
    }

    size_t numberOfCellsInTableView(TableView*) override { return rows_; }
    Size tableCellSizeForIndex(TableView*, size_t) override { return Size(100, 50); }
    RefPtr<TableViewCell> tableCellAtIndex(TableView* table, size_t idx) override
    {
        RefPtr<TableViewCell> cell = table->dequeueCell();
        if (cell) {
            ++reused_;
            cell->removeAllChildren();
        } else {
            cell = TableViewCell::create();
            ++created_;
        }
        auto label = Label::createWithSystemFont("row " + std::to_string(idx), "Arial", 20);
        label->setPosition(Vec2(50, 25));
        cell->addChild(label);
        if (withButtons_) {
            auto button = ImageButton::create("row.png", "", "",
                                              [this, idx](Ref*) { pressedRows_.push_back(idx); });
            button->setPosition(Vec2(50, 25));
            cell->addChild(ButtonGroup::create({button}));
        }
        return cell;
    }
    void tableCellTouched(TableView*, TableViewCell* cell) override
    {
        touched_.push_back(cell->getIdx());
    }
    void scrollViewDidScroll(TableView*) override { ++scrolled_; }

    // World y of the middle of row idx as the table stands.
    float rowMiddle(size_t idx) const
    {
        float containerTop = table_->getContentOffset().y + 500;
        return 200 + containerTop - 50 * static_cast<float>(idx) - 25;
    }
    std::vector<size_t> shownRows() const
    {
        std::vector<size_t> rows;
        for (TableViewCell* c : table_->visibleCells())
            rows.push_back(c->getIdx());
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    RefPtr<TableView> table_;
    size_t rows_ = 10;
    bool withButtons_ = false;
    int created_ = 0, reused_ = 0, scrolled_ = 0;
    std::vector<size_t> touched_, pressedRows_;
};

} // namespace

TEST_F(TableTest, FillsFromTheTopAndMakesOnlyTheCellsInTheBox)
{
    EXPECT_EQ(table_->getContainerSize(), Size(100, 500));
    EXPECT_FLOAT_EQ(table_->getContentOffset().y, 120 - 500.0f) << "starts showing the top";
    EXPECT_EQ(shownRows(), (std::vector<size_t>{0, 1, 2}));
    TableViewCell* first = table_->cellAtIndex(0);
    ASSERT_TRUE(first);
    // Row 0's top meets the box's top.
    EXPECT_FLOAT_EQ(first->convertToWorldSpace(Vec2(0, 50)).y, 320);
    EXPECT_EQ(runner().visibleTexts(), (std::vector<std::string>{"row 0", "row 1", "row 2"}));
    EXPECT_EQ(created_, 3);
}

TEST_F(TableTest, DragScrollsWithinBoundsAndReusesCells)
{
    // Drag up by 100 and stop: rows 2 to 4 come into the box.
    runner().drag(Vec2(150, 220), Vec2(150, 320), 4, 0.2f);
    EXPECT_FLOAT_EQ(table_->getContentOffset().y, -380 + 100);
    EXPECT_EQ(shownRows(), (std::vector<size_t>{2, 3, 4}));
    EXPECT_GT(reused_, 0) << "rows that left the box are filled again";
    EXPECT_GT(scrolled_, 0);

    // Far past the end: stops with the last row at the bottom.
    runner().drag(Vec2(150, 210), Vec2(150, 1000), 10);
    EXPECT_FLOAT_EQ(table_->getContentOffset().y, 0);
    EXPECT_EQ(shownRows(), (std::vector<size_t>{7, 8, 9}));
    // And back past the start: stops with row 0 at the top.
    runner().drag(Vec2(150, 310), Vec2(150, -2000), 10);
    EXPECT_FLOAT_EQ(table_->getContentOffset().y, -380);
    EXPECT_LE(created_, 4) << "cells are reused, not made anew for every row";
}

TEST_F(TableTest, DragsOutsideTheBoxDoNothing)
{
    runner().drag(Vec2(50, 220), Vec2(50, 600));
    EXPECT_FLOAT_EQ(table_->getContentOffset().y, -380);
}

TEST_F(TableTest, ATapOnACellTellsTheDelegateButADragDoesNot)
{
    runner().tap(Vec2(150, rowMiddle(1)));
    EXPECT_EQ(touched_, (std::vector<size_t>{1}));
    runner().drag(Vec2(150, rowMiddle(0)), Vec2(150, rowMiddle(0) + 60), 4, 0.2f);
    EXPECT_EQ(touched_, (std::vector<size_t>{1}));
    // A wobble under the threshold is still a tap.
    runner().touchBegan(Vec2(150, rowMiddle(3)));
    runner().touchMoved(Vec2(153, rowMiddle(3) + 4));
    runner().touchEnded(Vec2(153, rowMiddle(3) + 4));
    EXPECT_EQ(touched_, (std::vector<size_t>{1, 3}));
}

TEST_F(TableTest, ButtonsInCellsFireAndADragFromThemScrolls)
{
    withButtons_ = true;
    table_->reloadData();
    runner().tap(Vec2(150, rowMiddle(1)));
    EXPECT_EQ(pressedRows_, (std::vector<size_t>{1}));
    EXPECT_TRUE(touched_.empty()) << "the button's group takes the touch";

    // A drag that starts on a button scrolls the table and does not fire.
    float before = table_->getContentOffset().y;
    runner().drag(Vec2(150, rowMiddle(0)), Vec2(150, rowMiddle(0) + 80), 4, 0.2f);
    EXPECT_EQ(pressedRows_, (std::vector<size_t>{1}));
    EXPECT_FLOAT_EQ(table_->getContentOffset().y, before + 80);
}

TEST_F(TableTest, ButtonsScrolledOutOfTheBoxTakeNoTouches)
{
    withButtons_ = true;
    table_->reloadData();
    // Row 2 is cut by the box's bottom edge: its lower part is outside.
    TableViewCell* row2 = table_->cellAtIndex(2);
    ASSERT_TRUE(row2);
    float bottom = row2->convertToWorldSpace(Vec2(0, 0)).y;
    ASSERT_LT(bottom, 200);
    runner().tap(Vec2(150, bottom + 12)); // on the button, below the box
    EXPECT_TRUE(pressedRows_.empty());
    runner().tap(Vec2(150, 205)); // on the button, inside the box
    EXPECT_EQ(pressedRows_, (std::vector<size_t>{2}));
}

TEST_F(TableTest, OffsetsAreStoredAsGivenAndReloadKeepsTheDistanceFromTheTop)
{
    // A stored offset outside the bounds is taken as it is (a screen
    // restoring its place expects to read it back).
    table_->setContentOffset(Vec2(0, -1870));
    EXPECT_FLOAT_EQ(table_->getContentOffset().y, -1870);
    table_->setContentOffset(Vec2(0, -300));
    // More rows: the same rows stay at the box's top.
    rows_ = 20;
    table_->reloadData();
    EXPECT_FLOAT_EQ(table_->getContentOffset().y, -300 - 500);
    EXPECT_EQ(shownRows(), (std::vector<size_t>{1, 2, 3}));
    // No rows at all.
    rows_ = 0;
    table_->reloadData();
    EXPECT_TRUE(table_->visibleCells().empty());
    runner().drag(Vec2(150, 220), Vec2(150, 320));
    EXPECT_TRUE(table_->visibleCells().empty());
}

TEST_F(TableTest, AShortListStaysAtTheTop)
{
    rows_ = 1;
    table_->reloadData();
    EXPECT_FLOAT_EQ(table_->getContentOffset().y, 70);
    runner().drag(Vec2(150, 300), Vec2(150, 220));
    EXPECT_FLOAT_EQ(table_->getContentOffset().y, 70);
    EXPECT_EQ(shownRows(), (std::vector<size_t>{0}));
}

TEST_F(TableTest, DrawingIsClippedToTheBox)
{
    std::vector<DrawCall> calls = drawn(scene());
    auto push = std::find_if(calls.begin(), calls.end(),
                             [](const DrawCall& c) { return c.kind == DrawCall::PushClip; });
    auto pop = std::find_if(calls.begin(), calls.end(),
                            [](const DrawCall& c) { return c.kind == DrawCall::PopClip; });
    ASSERT_NE(push, calls.end());
    ASSERT_NE(pop, calls.end());
    EXPECT_EQ(push->dst, Rect(0, 0, 100, 120));
    EXPECT_FLOAT_EQ(push->world.apply(Vec2(0, 0)).x, 100);
    EXPECT_FLOAT_EQ(push->world.apply(Vec2(0, 0)).y, 200);
    // Every cell's text is drawn between the two.
    int inside = 0;
    for (auto it = push; it != pop; ++it)
        inside += it->kind == DrawCall::Text;
    EXPECT_EQ(inside, 3);
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const DrawCall& c) { return c.kind == DrawCall::Text; }),
              3);
}

TEST_F(TableTest, RemovingTheTableInsideACellTouchIsSafe)
{
    struct Remover : TableViewDelegate {
        void tableCellTouched(TableView* table, TableViewCell*) override
        {
            table->removeFromParent();
        }
    } remover;
    table_->setDelegate(&remover);
    TableView* raw = table_.get();
    table_.reset(); // the scene holds it alone now
    runner().tap(Vec2(150, 300));
    EXPECT_TRUE(runner().findAllByType("TableView").empty());
    (void)raw;
}

// A long list (40 rows, 2000 tall) to glide over.
class GlideTest : public TableTest {
protected:
    void SetUp() override
    {
        rows_ = 40;
        TableTest::SetUp();
    }
    float offset() const { return table_->getContentOffset().y; }
    // A flick up by `by` over four frames, lifted while moving.
    void flick(float by) { runner().drag(Vec2(150, 210), Vec2(150, 210 + by)); }
};

TEST_F(GlideTest, AFlickGlidesOnSlowingDownToAStop)
{
    const float start = offset();
    flick(60);
    ASSERT_TRUE(table_->isGliding());
    const float lifted = offset();
    EXPECT_GT(lifted, start + 60 - 1); // the finger's own way, then on
    // Every frame moves on in the same direction, less than the frame before.
    float last = lifted, lastStep = 1e9f;
    int frames = 0;
    while (table_->isGliding() && frames < 600) {
        runner().step();
        const float stepped = offset() - last;
        EXPECT_GE(stepped, 0);
        EXPECT_LE(stepped, lastStep + 1e-3f);
        last = offset(), lastStep = stepped;
        ++frames;
    }
    EXPECT_FALSE(table_->isGliding());
    EXPECT_LT(frames, 180) << "stops within a few seconds";
    EXPECT_GT(offset() - lifted, 100) << "the glide goes well beyond the finger";
    const float rest = offset();
    runner().advance(1);
    EXPECT_FLOAT_EQ(offset(), rest);

    // A drag that stops before it lifts does not glide; nor does a slow one.
    runner().drag(Vec2(150, 210), Vec2(150, 270), 4, 0.2f);
    EXPECT_FALSE(table_->isGliding());
    runner().drag(Vec2(150, 210), Vec2(150, 220), 10);
    EXPECT_FALSE(table_->isGliding());
}

TEST_F(GlideTest, TheGlideIsTheSameWhateverTheFrameLength)
{
    flick(60);
    const float lifted = offset();
    runner().advance(3, 1.0f / 60);
    const float at60 = offset() - lifted;

    table_->setContentOffset(Vec2(0, -1880));
    flick(60);
    const float lifted2 = offset();
    runner().advance(3, 1.0f / 20);
    EXPECT_NEAR(offset() - lifted2, at60, 0.5f);
    // And jumping from event to event steps it frame by frame.
    table_->setContentOffset(Vec2(0, -1880));
    flick(60);
    const float lifted3 = offset();
    runner().advanceUntil([&] { return !table_->isGliding(); }, 5);
    EXPECT_NEAR(offset() - lifted3, at60, 0.5f);
}

TEST_F(GlideTest, ATouchStopsTheGlideWithoutTappingAndABoundEndsIt)
{
    flick(60);
    ASSERT_TRUE(table_->isGliding());
    runner().step();
    const float caught = offset();
    runner().tap(Vec2(150, 260));
    EXPECT_FALSE(table_->isGliding());
    EXPECT_TRUE(touched_.empty()) << "the touch that stopped the list taps nothing";
    EXPECT_NEAR(offset(), caught, 1e-3f);
    runner().tap(Vec2(150, 260));
    EXPECT_EQ(touched_.size(), 1u) << "the next tap does";

    // Near the end, a fast flick stops at the last row.
    table_->setContentOffset(Vec2(0, -200));
    runner().drag(Vec2(150, 210), Vec2(150, 310), 2);
    runner().advance(2);
    EXPECT_FLOAT_EQ(offset(), 0);
    EXPECT_FALSE(table_->isGliding());
}

TEST_F(GlideTest, TheWheelScrollsTheTableUnderThePointer)
{
    const float top = offset(); // showing row 0
    struct Case {
        Vec2 at;
        float steps;
        float moved; // from the offset before
    };
    const Case cases[] = {
        {Vec2(150, 260), -1, 100},    // towards the user: further down the list
        {Vec2(150, 260), -2.5f, 250}, // a touchpad gives fractions
        {Vec2(150, 260), 1, -100},    // away: back up
        {Vec2(50, 260), -1, 0},       // beside the box
        {Vec2(150, 260), 50, -(250)}, // far up: stops at the top
    };
    for (const Case& c : cases) {
        const float before = offset();
        runner().scroll(c.at, c.steps);
        EXPECT_FLOAT_EQ(offset() - before, c.moved) << c.at.x << " " << c.steps;
    }
    EXPECT_FLOAT_EQ(offset(), top);

    // The wheel stops a glide; a modal layer over the table takes the wheel.
    flick(60);
    runner().scroll(Vec2(150, 260), -1);
    EXPECT_FALSE(table_->isGliding());
    auto modal = Layer::create();
    auto listener = TouchListener::create();
    listener->swallowTouches = true;
    listener->blocksScrolls = true;
    listener->onTouchBegan = [](Touch*) { return true; };
    modal->addTouchListener(listener);
    scene()->addChild(modal, 10);
    const float covered = offset();
    runner().scroll(Vec2(150, 260), -1);
    EXPECT_FLOAT_EQ(offset(), covered);
}
