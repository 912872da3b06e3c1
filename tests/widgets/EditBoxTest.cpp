// Edit boxes through the real touch path and the typing interface the
// platform keyboard uses: focus by touch, the maximum length, password
// masking, capitalised sentences and the delegate's call-backs.
#include "WidgetTest.h"

#include "engine/EditBox.h"

using namespace eng;
using namespace widgets_test;

namespace {

class EditBoxTest : public WidgetTest, public EditBoxDelegate {
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        picture("editbox.png", 30, 30);
        box_ = makeBox(Vec2(400, 640));
    }
    void TearDown() override
    {
        // Tearing the world down destroys every box: none is left focused.
        box_.reset();
        reopen(defaultOptions());
        EXPECT_EQ(EditBox::focused(), nullptr);
    }

    RefPtr<EditBox> makeBox(Vec2 centre)
    {
        RefPtr<EditBox> box = EditBox::create(Size(375, 55), "editbox.png");
        box->setPosition(centre);
        box->setFont("Arial Bold", 20);
        box->setFontColor(Color3B::black());
        box->setPlaceHolder("Enter User Name");
        box->setPlaceholderFont("Arial Bold", 15);
        box->setMaxLength(10);
        box->setReturnType(EditBox::ReturnType::Done);
        box->setInputFlag(EditBox::InputFlag::InitialCapsSentence);
        box->setDelegate(this);
        scene()->addChild(box);
        return box;
    }

    void editBoxEditingDidBegin(EditBox* b) override { events_.push_back("began " + tag(b)); }
    void editBoxEditingDidEnd(EditBox* b) override { events_.push_back("ended " + tag(b)); }
    void editBoxTextChanged(EditBox*, const std::string& text) override
    {
        events_.push_back("changed " + text);
    }
    void editBoxReturn(EditBox* b) override { events_.push_back("return " + tag(b)); }
    std::string tag(EditBox* b) const { return b == box_.get() ? "A" : "B"; }

    RefPtr<EditBox> box_;
    std::vector<std::string> events_;
};

} // namespace

TEST_F(EditBoxTest, ATapFocusesTheBoxAndTypingGoesToIt)
{
    EXPECT_EQ(EditBox::focused(), nullptr);
    runner().tap(Vec2(300, 650));
    EXPECT_EQ(EditBox::focused(), box_.get());
    EditBox::focused()->insertText("hi");
    EXPECT_EQ(box_->getText(), "Hi");
    EXPECT_EQ(events_, (std::vector<std::string>{"began A", "changed Hi"}));
    // A tap elsewhere ends editing.
    runner().tap(Vec2(400, 100));
    EXPECT_EQ(EditBox::focused(), nullptr);
    EXPECT_EQ(events_.back(), "ended A");
}

TEST_F(EditBoxTest, TypingStopsAtTheMaximumLength)
{
    box_->focus();
    box_->insertText("abcdefgh");
    box_->insertText("ijklmn");
    EXPECT_EQ(box_->getText(), "Abcdefghij");
    // Characters, not bytes: ten accented letters fit.
    box_->setText("");
    box_->insertText(
        "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9");
    EXPECT_EQ(utf8Length(box_->getText()), 10u);
    // The program's own setText is not cut.
    box_->setText("a much longer text");
    EXPECT_EQ(box_->getText(), "a much longer text");
    box_->insertText("x");
    EXPECT_EQ(box_->getText(), "a much longer text");
}

TEST_F(EditBoxTest, APasswordIsMaskedAndNotCapitalised)
{
    box_->setInputFlag(EditBox::InputFlag::Password);
    box_->focus();
    box_->insertText("secret");
    EXPECT_EQ(box_->getText(), "secret");
    std::string mask;
    for (int i = 0; i < 6; ++i)
        mask += EditBox::kMask;
    EXPECT_EQ(box_->shownText(), mask);
    EXPECT_EQ(runner().visibleTexts(), std::vector<std::string>{mask});
    EXPECT_FALSE(runner().isTextVisible("secret"));
    box_->deleteBackward();
    EXPECT_EQ(box_->getText(), "secre");
    EXPECT_EQ(utf8Length(box_->shownText()), 5u);
}

TEST_F(EditBoxTest, ThePlaceholderShowsWhileTheBoxIsEmpty)
{
    EXPECT_TRUE(runner().isTextVisible("Enter User Name"));
    EXPECT_EQ(box_->textLabel()->style().size, 15);
    box_->insertText("x");
    EXPECT_FALSE(runner().isTextVisible("Enter User Name"));
    EXPECT_TRUE(runner().isTextVisible("X"));
    EXPECT_EQ(box_->textLabel()->style().font, "Arial Bold");
    EXPECT_EQ(box_->textLabel()->getColor(), Color3B::black());
    box_->deleteBackward();
    EXPECT_TRUE(runner().isTextVisible("Enter User Name"));
    // The background is stretched to the box.
    EXPECT_EQ(box_->background()->getContentSize(), Size(375, 55));
}

TEST_F(EditBoxTest, SentencesStartWithACapital)
{
    box_->setMaxLength(0);
    const std::pair<const char*, const char*> cases[] = {
        {"hello. world", "Hello. World"},
        {"one! two? three", "One! Two? Three"},
        {"e.g. not here", "E.g. Not here"},
        {"v1.2 stays", "V1.2 stays"},
    };
    for (const auto& [typed, shown] : cases) {
        box_->setText("");
        box_->insertText(typed);
        EXPECT_EQ(box_->getText(), shown);
    }
    // Typed one key at a time the same.
    box_->setText("");
    for (char c : std::string("ok. go"))
        box_->insertText(std::string(1, c));
    EXPECT_EQ(box_->getText(), "Ok. Go");
}

TEST_F(EditBoxTest, ReturnEndsEditingAndTellsTheDelegate)
{
    runner().tap(Vec2(400, 640));
    box_->insertText("a");
    box_->returnKey();
    EXPECT_EQ(EditBox::focused(), nullptr);
    EXPECT_EQ(events_, (std::vector<std::string>{"began A", "changed A", "ended A", "return A"}));
    // In a one-line box a typed line break is the return key; control characters are dropped.
    events_.clear();
    box_->focus();
    box_->insertText("b\x01\x7F"
                     "c\nd");
    EXPECT_EQ(box_->getText(), "Abc");
    EXPECT_EQ(events_, (std::vector<std::string>{"began A", "changed Abc", "ended A", "return A"}));
    // A box for any text keeps its line breaks and wraps within its width.
    box_->setInputMode(EditBox::InputMode::Any);
    box_->setMaxLength(0);
    box_->setText("");
    box_->insertText("first\nsecond");
    EXPECT_EQ(box_->getText(), "First\nsecond");
    EXPECT_EQ(box_->textLabel()->lines().size(), 2u);
}

TEST_F(EditBoxTest, FocusMovesBetweenBoxesAndLeavesWithTheBox)
{
    RefPtr<EditBox> other = makeBox(Vec2(400, 400));
    runner().tap(Vec2(400, 640));
    runner().tap(Vec2(400, 400));
    EXPECT_EQ(EditBox::focused(), other.get());
    EXPECT_EQ(events_, (std::vector<std::string>{"began A", "ended A", "began B"}));
    // Hidden boxes take no touches.
    other->setVisible(false);
    events_.clear();
    runner().tap(Vec2(400, 400));
    EXPECT_TRUE(std::find(events_.begin(), events_.end(), "began B") == events_.end());
    // A box removed while focused lets go of the focus.
    other->setVisible(true);
    other->focus();
    other->removeFromParent();
    EXPECT_EQ(EditBox::focused(), nullptr);
    // And one destroyed while focused, never having been on screen.
    EditBox::create(Size(10, 10), "editbox.png")->focus();
    EXPECT_EQ(EditBox::focused(), nullptr);
}

TEST_F(EditBoxTest, ALongLineShowsItsEnd)
{
    box_->setMaxLength(0);
    box_->insertText("the quick brown fox jumps over the lazy dog and keeps running on");
    Label* label = box_->textLabel();
    EXPECT_LE(label->getContentSize().width, 375 - 2 * EditBox::kPadding);
    const std::string& shown = label->getString();
    EXPECT_FALSE(shown.empty());
    EXPECT_EQ(box_->getText().substr(box_->getText().size() - shown.size()), shown);
}
