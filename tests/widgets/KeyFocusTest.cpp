// The key focus through the real key path: Tab and BackTab walk the buttons
// a touch could reach, in reading order, round the ends; Enter presses the
// focused one; an open dialog keeps the focus among its own buttons; a layer
// that owns the arrows takes them back; a touch lets go of the focus.
#include "WidgetTest.h"

#include "engine/Button.h"
#include "engine/EditBox.h"
#include "engine/EventDispatcher.h"
#include "engine/KeyFocus.h"
#include "engine/Scene.h"
#include "engine/Slider.h"

using namespace eng;
using namespace widgets_test;

namespace {

// A layer that records the keys that reach it.
class KeyLayer : public Layer {
public:
    void onKeyPressed(KeyCode key) override { pressed.push_back(key); }
    std::vector<KeyCode> pressed;
};

// Sets up a screen layer with three buttons. Keys and touches go in through the runner; the
// outcome is read from the focus, from fired_, which lists the buttons pressed, and from the
// layer's own list of keys that got through to it.
class KeyFocusTest : public WidgetTest {
protected:
    void SetUp() override
    {
        // The base set-up has to run first, since the pictures and the scene used below come from
        // it.
        WidgetTest::SetUp();
        picture("normal.png", 100, 50);
        picture("pressed.png", 100, 50);
        screen_ = createNode<KeyLayer>();
        screen_->setKeyboardEnabled(true);
        auto listener = TouchListener::create();
        // Takes every touch, so a tap beside the buttons lands on the screen layer.
        listener->onTouchBegan = [](Touch*) { return true; };
        screen_->addTouchListener(listener);
        scene()->addChild(screen_);
        // Added out of reading order on purpose.
        bottom_ = addButton(screen_.get(), "bottom", Vec2(400, 200));
        // y grows upwards, so this button at 1000 and topLeft at 1010 are above bottom at 200. The
        // reading order is topLeft, topRight, bottom.
        topRight_ = addButton(screen_.get(), "topRight", Vec2(600, 1000));
        topLeft_ = addButton(screen_.get(), "topLeft", Vec2(200, 1010)); // same row, a bit higher
    }

    // The name serves twice: focusedName() reads it from the node, and the callback adds its own
    // copy to fired_. The pointer returned does not own the button; the group does, and the parent
    // keeps the group.
    ImageButton* addButton(Node* parent, const std::string& name, Vec2 at)
    {
        auto button = ImageButton::create("normal.png", "pressed.png", "",
                                          [this, name](Ref*) { fired_.push_back(name); });
        button->setName(name);
        button->setPosition(at);
        parent->addChild(ButtonGroup::create({button}));
        return button.get();
    }

    // A modal dialog layer (as the game's dialogs are) with one button.
    RefPtr<Layer> openDialog()
    {
        // The listener takes and swallows every touch and the layer lies at order 10, above the
        // screen's buttons. That leaves them out of a touch's reach, and so out of the key focus's
        // reach too.
        auto dialog = Layer::create();
        auto modal = TouchListener::create();
        modal->swallowTouches = true;
        modal->blocksScrolls = true;
        modal->onTouchBegan = [](Touch*) { return true; };
        dialog->addTouchListener(modal);
        screen_->addChild(dialog, 10);
        dialogButton_ = addButton(dialog.get(), "dialogOk", Vec2(400, 640));
        return dialog;
    }

    KeyFocus& focus() { return runner().world().events().keyFocus(); }
    std::string focusedName()
    {
        // Asks anew each time, so a focus lost without a key press, as when a dialog opens, shows
        // at once.
        Node* b = focus().focused();
        return b ? b->getName() : std::string("(none)");
    }
    // Presses the key the given number of times and notes the focus after each press, so the list
    // shows the stops made and not where the walk began.
    std::vector<std::string> walk(KeyCode key, int times)
    {
        std::vector<std::string> names;
        for (int i = 0; i < times; ++i) {
            runner().pressKey(key);
            names.push_back(focusedName());
        }
        return names;
    }
    // Fills drawn by `b`: its focus frame.
    static size_t frameFills(ImageButton* b)
    {
        size_t n = 0;
        // The comparison gives 0 or 1, so the sum is the number of fills; the button's own picture
        // is another kind of call and is not counted.
        for (const DrawCall& c : drawn(b))
            n += c.kind == DrawCall::Fill;
        return n;
    }

    RefPtr<KeyLayer> screen_;
    ImageButton *bottom_ = nullptr, *topRight_ = nullptr, *topLeft_ = nullptr;
    ImageButton* dialogButton_ = nullptr;
    std::vector<std::string> fired_;
};

} // namespace

TEST_F(KeyFocusTest, TabAndBackTabWalkTheButtonsInReadingOrderRoundTheEnds)
{
    EXPECT_EQ(walk(KeyCode::Tab, 4),
              (std::vector<std::string>{"topLeft", "topRight", "bottom", "topLeft"}));
    // The walk above ended on topLeft, the first button, so one step back goes round to bottom and
    // the next to topRight.
    EXPECT_EQ(walk(KeyCode::BackTab, 2), (std::vector<std::string>{"bottom", "topRight"}));
    focus().clear();
    EXPECT_EQ(walk(KeyCode::BackTab, 1), std::vector<std::string>{"bottom"})
        << "the first BackTab takes the last button";
    // Without a layer that owns them, the arrows walk the same way.
    EXPECT_EQ(walk(KeyCode::Down, 1), std::vector<std::string>{"topLeft"});
    // Down had just gone from bottom round to topLeft, so Up goes round the other way.
    EXPECT_EQ(walk(KeyCode::Up, 1), std::vector<std::string>{"bottom"});
    EXPECT_TRUE(screen_->pressed.empty()) << "keys the focus used reach no listener";
}

TEST_F(KeyFocusTest, TheFocusedButtonShowsAFrameAndEnterPressesItOnRelease)
{
    EXPECT_EQ(frameFills(topLeft_), 0u);
    runner().pressKey(KeyCode::Tab);
    EXPECT_TRUE(topLeft_->isKeyFocused());
    EXPECT_GT(frameFills(topLeft_), 0u);
    EXPECT_EQ(frameFills(topRight_), 0u);

    // Press and release are sent apart here to see the state in between; pressKey() does both in
    // one go.
    EventDispatcher& events = runner().world().events();
    events.keyPressed(KeyCode::Enter);
    EXPECT_EQ(topLeft_->displayedPicture(), "pressed.png") << "pressed while the key is down";
    EXPECT_TRUE(fired_.empty());
    events.keyReleased(KeyCode::Enter);
    EXPECT_EQ(fired_, std::vector<std::string>{"topLeft"});
    EXPECT_EQ(topLeft_->displayedPicture(), "normal.png");
    runner().pressKey(KeyCode::Space);
    EXPECT_EQ(fired_.size(), 2u) << "Space presses too";

    // A button disabled while its key is down does not fire.
    events.keyPressed(KeyCode::Enter);
    topLeft_->setEnabled(false);
    // The count stays at 2, Enter's and Space's earlier presses, and disabling the button has also
    // taken the focus from it.
    events.keyReleased(KeyCode::Enter);
    EXPECT_EQ(fired_.size(), 2u);
    EXPECT_EQ(focusedName(), "(none)");
    EXPECT_EQ(walk(KeyCode::Tab, 1), std::vector<std::string>{"topRight"})
        << "a disabled button is stepped over";
    EXPECT_TRUE(screen_->pressed.empty());
}

TEST_F(KeyFocusTest, AnOpenDialogKeepsTheFocusAmongItsOwnButtons)
{
    runner().pressKey(KeyCode::Tab);
    ASSERT_EQ(focusedName(), "topLeft");
    RefPtr<Layer> dialog = openDialog();
    // No key has been pressed since the dialog opened: covering the button is enough to end its
    // focus.
    EXPECT_EQ(focusedName(), "(none)") << "the screen's button is covered";
    EXPECT_FALSE(topLeft_->isKeyFocused());
    // With one button the walk goes round to the same one.
    EXPECT_EQ(walk(KeyCode::Tab, 2), (std::vector<std::string>{"dialogOk", "dialogOk"}));
    runner().pressKey(KeyCode::Enter);
    EXPECT_EQ(fired_, std::vector<std::string>{"dialogOk"});

    // The focus was on the dialog's button and goes with it, so the next Tab starts again from the
    // first button of the screen.
    dialog->removeFromParent();
    EXPECT_EQ(walk(KeyCode::Tab, 1), std::vector<std::string>{"topLeft"});
    // Hidden buttons are stepped over.
    topRight_->setVisible(false);
    EXPECT_EQ(walk(KeyCode::Tab, 1), std::vector<std::string>{"bottom"});
}

TEST_F(KeyFocusTest, KeysWithoutAFocusAndArrowsOfALayerThatOwnsThemGoOn)
{
    runner().pressKey(KeyCode::Enter);
    EXPECT_EQ(screen_->pressed, std::vector<KeyCode>{KeyCode::Enter}) << "no focus: Enter goes on";
    EXPECT_TRUE(fired_.empty());

    // Owning the arrows leaves the other keys alone, so Tab still gives a button the focus.
    screen_->setOwnsArrowKeys(true);
    runner().pressKey(KeyCode::Tab);
    ASSERT_EQ(focusedName(), "topLeft");
    // The key does two things at once: it ends the focus and still reaches the layer, so no second
    // press is needed.
    runner().pressKey(KeyCode::Right);
    EXPECT_EQ(focusedName(), "(none)") << "an arrow for the board lets go of the button";
    EXPECT_EQ(screen_->pressed, (std::vector<KeyCode>{KeyCode::Enter, KeyCode::Right}));

    // A dialog over the board: the board cannot be reached, the arrows walk the dialog.
    RefPtr<Layer> dialog = openDialog();
    runner().pressKey(KeyCode::Down);
    EXPECT_EQ(focusedName(), "dialogOk");
    // Still two: the dialog's walk used the Down key, though the layer below owns the arrows.
    EXPECT_EQ(screen_->pressed.size(), 2u);

    // The back key is never taken.
    runner().pressKey(KeyCode::Back);
    EXPECT_EQ(screen_->pressed.back(), KeyCode::Back);
}

TEST_F(KeyFocusTest, ATouchLetsGoOfTheFocus)
{
    runner().pressKey(KeyCode::Tab);
    ASSERT_TRUE(topLeft_->isKeyFocused());
    runner().tap(Vec2(700, 600)); // on the screen, away from the buttons
    EXPECT_EQ(focusedName(), "(none)");
    EXPECT_FALSE(topLeft_->isKeyFocused());
    // The frame has to go with the focus, not just the flag.
    EXPECT_EQ(frameFills(topLeft_), 0u);
}

TEST_F(KeyFocusTest, ATextBoxIsAStopAndEnterBeginsItsEditing)
{
    RefPtr<Layer> dialog = openDialog(); // its button at (400, 640)
    auto box = EditBox::create(Size(400, 60), "");
    box->setName("name box");
    box->setAnchorPoint(Vec2(0.5f, 0.5f));
    box->setPosition(400, 800); // above the button
    dialog->addChild(box);
    // The box at 800 is above the button at 640, so it comes first, and the third Tab comes round
    // to it again.
    EXPECT_EQ(walk(KeyCode::Tab, 3),
              (std::vector<std::string>{"name box", "dialogOk", "name box"}));
    EXPECT_TRUE(box->isKeyFocused());
    size_t fills = 0;
    for (const DrawCall& c : drawn(box.get()))
        fills += c.kind == DrawCall::Fill;
    EXPECT_GT(fills, 0u) << "the box shows the frame";
    // Key focus and editing are separate states: a box reached by Tab shows the frame but takes no
    // typing until Enter.
    EXPECT_FALSE(box->isFocused());
    runner().pressKey(KeyCode::Enter);
    EXPECT_TRUE(box->isFocused()) << "Enter begins the editing";
    EXPECT_TRUE(fired_.empty());
    box->unfocus();

    box->setVisible(false);
    EXPECT_EQ(walk(KeyCode::Tab, 2), (std::vector<std::string>{"dialogOk", "dialogOk"}))
        << "a hidden box is no stop";
}

TEST_F(KeyFocusTest, OnAFocusedSliderLeftAndRightMoveItsValue)
{
    picture("track.png", 300, 20);
    picture("thumb.png", 30, 30);
    RefPtr<Layer> dialog = openDialog(); // its button at (400, 640)
    auto slider = Slider::create("track.png", "track.png", "thumb.png");
    slider->setName("volume");
    slider->setPosition(400, 900); // above the button
    slider->setValue(0.5f);
    std::vector<float> changes;
    // Set after the starting value, so changes holds only what the keys do. The vector is captured
    // by reference and is local to this test, so the callback must not run after the test ends.
    slider->setValueChangedCallback([&](Slider*, float v) { changes.push_back(v); });
    dialog->addChild(slider);
    EXPECT_EQ(walk(KeyCode::Tab, 1), std::vector<std::string>{"volume"});
    EXPECT_TRUE(slider->isKeyFocused());
    runner().pressKey(KeyCode::Right);
    runner().pressKey(KeyCode::Right);
    runner().pressKey(KeyCode::Left);
    ASSERT_EQ(changes.size(), 3u) << "each key changes it at once, as a drag does";
    // Two steps up and one down from 0.5 give 0.6, so a key moves the value by 0.1. The small
    // tolerance allows for rounding in the float sums.
    EXPECT_NEAR(slider->getValue(), 0.6f, 1e-5);
    // Eight steps from 0.6 would reach 1.4; the value has to stop at 1.
    for (int i = 0; i < 8; ++i)
        runner().pressKey(KeyCode::Right);
    EXPECT_FLOAT_EQ(slider->getValue(), 1.0f) << "within its range";
    EXPECT_EQ(walk(KeyCode::Down, 1), std::vector<std::string>{"dialogOk"})
        << "up and down still move the focus";
}
