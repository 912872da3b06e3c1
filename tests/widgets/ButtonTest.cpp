// Buttons through the real touch path: a button fires once, on release
// inside it; never when disabled or hidden; shows its selected look while
// pressed; and its group swallows what it takes.
#include "WidgetTest.h"

#include "engine/Button.h"
#include "engine/CheckBox.h"
#include "engine/Scene.h"

using namespace eng;
using namespace widgets_test;

namespace {

// Sends touches through the runner to buttons in a scene and checks which callback fires, which
// picture shows and whether the touch gets past them. SetUp places a listening layer at the back
// and a group with one 100 by 50 button in front of it. The callback collects its senders in
// fired_, while behindTouches_ counts the touches the group left alone; together they tell a
// swallowed touch from an ignored one. Some tests add buttons of their own in a group further to
// the front.
class ButtonTest : public WidgetTest {
protected:
    void SetUp() override
    {
        // Comes first, because the pictures and the scene used below rely on the base fixture
        // being ready.
        WidgetTest::SetUp();
        picture("normal.png", 100, 50);
        picture("pressed.png", 100, 50);
        picture("off.png", 100, 50);
        // A full-screen layer behind the buttons that counts what reaches it.
        behind_ = Layer::create();
        auto listener = TouchListener::create();
        listener->onTouchBegan = [this](Touch*) {
            ++behindTouches_;
            return true;
        };
        behind_->addTouchListener(listener);
        scene()->addChild(behind_, 0);
        button_ = ImageButton::create("normal.png", "pressed.png", "off.png",
                                      [this](Ref* sender) { fired_.push_back(sender); });
        button_->setPosition(Vec2(200, 300)); // centre: covers x 150..250, y 275..325
        group_ = ButtonGroup::create({button_});
        scene()->addChild(group_, 1);
    }

    RefPtr<Layer> behind_;
    RefPtr<ImageButton> button_;
    RefPtr<ButtonGroup> group_;
    // Raw pointers, kept only to be counted and compared; no test reads through them, so they may
    // outlive their button.
    std::vector<Ref*> fired_;
    int behindTouches_ = 0;
};

} // namespace

TEST_F(ButtonTest, FiresOnceOnReleaseInsideWithItselfAsSender)
{
    EXPECT_EQ(button_->getContentSize(), Size(100, 50));
    runner().touchBegan(Vec2(200, 300));
    EXPECT_TRUE(fired_.empty()) << "a press alone does not fire";
    // Still inside, as 240 and 320 lie within 150..250 and 275..325, so the release counts even
    // though the finger has moved.
    runner().touchMoved(Vec2(240, 320));
    runner().touchEnded(Vec2(240, 320));
    ASSERT_EQ(fired_.size(), 1u);
    EXPECT_EQ(fired_[0], button_.get());
    // The edge belongs to the button.
    runner().tap(Vec2(150, 275));
    EXPECT_EQ(fired_.size(), 2u);
}

TEST_F(ButtonTest, ReleaseOutsideDoesNotFire)
{
    runner().touchBegan(Vec2(200, 300));
    runner().touchMoved(Vec2(400, 300));
    runner().touchEnded(Vec2(400, 300));
    EXPECT_TRUE(fired_.empty());
    // Pressing beside the button and sliding onto it does not fire either.
    runner().drag(Vec2(100, 300), Vec2(200, 300));
    EXPECT_TRUE(fired_.empty());
}

TEST_F(ButtonTest, ShowsTheSelectedLookWhilePressed)
{
    EXPECT_EQ(button_->displayedPicture(), "normal.png");
    runner().touchBegan(Vec2(200, 300));
    EXPECT_EQ(button_->displayedPicture(), "pressed.png");
    runner().touchMoved(Vec2(400, 300));
    EXPECT_EQ(button_->displayedPicture(), "normal.png") << "sliding off lets go of the look";
    // The button keeps hold of the touch after the finger slides off, so sliding back selects it
    // again without a new press.
    runner().touchMoved(Vec2(210, 300));
    EXPECT_EQ(button_->displayedPicture(), "pressed.png");
    runner().touchEnded(Vec2(210, 300));
    EXPECT_EQ(button_->displayedPicture(), "normal.png");
    EXPECT_FALSE(button_->isSelected());

    button_->setEnabled(false);
    EXPECT_EQ(button_->displayedPicture(), "off.png");
    // One picture in all: the looks replace each other and are not drawn on top of one another.
    EXPECT_EQ(runner().visiblePictures(), std::vector<std::string>{"off.png"});
}

TEST_F(ButtonTest, DisabledHiddenOrUnderAHiddenParentNeverFires)
{
    struct Case {
        const char* name;
        std::function<void()> set, reset;
    };
    // Each row undoes its own change, so the next one starts with a working button; set and reset
    // each run twice per row.
    const Case cases[] = {
        {"disabled", [&] { button_->setEnabled(false); }, [&] { button_->setEnabled(true); }},
        {"hidden", [&] { button_->setVisible(false); }, [&] { button_->setVisible(true); }},
        {"hidden group", [&] { group_->setVisible(false); }, [&] { group_->setVisible(true); }},
        {"disabled group", [&] { group_->setEnabled(false); }, [&] { group_->setEnabled(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both records are emptied per row, so the exact counts below belong to this row alone.
        fired_.clear();
        behindTouches_ = 0;
        c.set();
        runner().tap(Vec2(200, 300));
        EXPECT_TRUE(fired_.empty());
        EXPECT_EQ(behindTouches_, 1) << "an inactive button leaves the touch to what is behind";
        // The button has to work again to take the press; only then can set() switch it off while
        // it is held.
        c.reset();
        // Disabled while held: the release does nothing.
        runner().touchBegan(Vec2(200, 300));
        c.set();
        runner().touchEnded(Vec2(200, 300));
        EXPECT_TRUE(fired_.empty());
        c.reset();
    }
}

TEST_F(ButtonTest, TheGroupSwallowsWhatItTakesAndOnlyThat)
{
    runner().tap(Vec2(200, 300));
    EXPECT_EQ(fired_.size(), 1u);
    EXPECT_EQ(behindTouches_, 0);
    runner().tap(Vec2(600, 900));
    // The count was still 0 after the tap on the button, so this 1 comes from the tap that missed
    // it.
    EXPECT_EQ(behindTouches_, 1);
}

TEST_F(ButtonTest, TheTopmostOfOverlappingButtonsTakesTheTouch)
{
    std::vector<int> hits;
    auto under = ImageButton::create("normal.png", "", "", [&](Ref*) { hits.push_back(1); });
    auto over = ImageButton::create("normal.png", "", "", [&](Ref*) { hits.push_back(2); });
    under->setPosition(Vec2(500, 500));
    over->setPosition(Vec2(520, 500));
    // Both are 100 wide, so under covers x 450..550 and over covers 470..570. The tap at 510 lies
    // in both and goes to over, the later in the list; 455 lies in under alone, which gives {2,
    // 1}.
    auto group = ButtonGroup::create({under, over});
    scene()->addChild(group, 2);
    runner().tap(Vec2(510, 500));
    runner().tap(Vec2(455, 500));
    EXPECT_EQ(hits, (std::vector<int>{2, 1}));
    // Selected and disabled looks default to the normal picture.
    under->setEnabled(false);
    EXPECT_EQ(under->displayedPicture(), "normal.png");
}

TEST_F(ButtonTest, ScaledButtonsAreHitWhereTheyAreDrawn)
{
    button_->setScale(2); // now covers x 100..300, y 250..350
    // This point is outside the unscaled button, which ends at 250 and 325, so a hit test that
    // ignored the scale would miss it. The next tap, at 310, is just past the scaled edge of 300.
    runner().tap(Vec2(290, 340));
    EXPECT_EQ(fired_.size(), 1u);
    runner().tap(Vec2(310, 300));
    EXPECT_EQ(fired_.size(), 1u);
}

TEST_F(ButtonTest, ACallBackMayRemoveItsOwnButtonAndGroup)
{
    // The scene and group_ hold the group, and the group and button_ hold the button. The callback
    // lets go of all of these, so both objects may be destroyed while the release is still being
    // handled.
    button_->setCallback([this](Ref*) {
        fired_.push_back(nullptr);
        group_->removeFromParent();
        group_.reset();
        button_.reset();
    });
    runner().tap(Vec2(200, 300));
    EXPECT_EQ(fired_.size(), 1u);
    runner().tap(Vec2(200, 300));
    EXPECT_EQ(fired_.size(), 1u);
    // With the group gone, the second tap on the same spot reaches the layer behind, and nothing
    // more fires.
    EXPECT_EQ(behindTouches_, 1);
}

TEST_F(ButtonTest, ACheckBoxFlipsOnEachReleaseAndKeepsItsLookWhenLetGoOutside)
{
    picture("box_off.png", 40, 40);
    picture("box_on.png", 40, 40);
    std::vector<bool> seen;
    RefPtr<CheckBox> box = CheckBox::create("box_off.png", "box_on.png", "", [&](Ref* sender) {
        // The state is read inside the callback, so the list also shows that the box flips before
        // it reports: true on the first release, false on the second.
        seen.push_back(static_cast<CheckBox*>(sender)->isChecked());
    });
    box->setPosition(Vec2(600, 600));
    scene()->addChild(ButtonGroup::create({box}), 3);
    EXPECT_EQ(box->displayedPicture(), "box_off.png");
    runner().tap(Vec2(600, 600));
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(box->displayedPicture(), "box_on.png");
    // Pressed and let go outside: still on.
    runner().drag(Vec2(600, 600), Vec2(700, 700));
    // The release at (700, 700) misses the 40 by 40 box around (600, 600), so nothing flips or
    // fires; that is why seen ends with two entries after three touches.
    EXPECT_EQ(box->displayedPicture(), "box_on.png");
    runner().tap(Vec2(600, 600));
    EXPECT_EQ(box->displayedPicture(), "box_off.png");
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));

    // A plain button set selected shows "on" the same way (the settings' check boxes).
    button_->setSelected(true);
    EXPECT_EQ(button_->displayedPicture(), "pressed.png");
    runner().drag(Vec2(200, 300), Vec2(500, 300));
    // A release outside must bring back the look from before the press, which here is the selected
    // one and not the normal picture.
    EXPECT_EQ(button_->displayedPicture(), "pressed.png");
}
