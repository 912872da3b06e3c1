/*
 * Keeps the typed text as UTF-8 and shows it through a label over a stretched background. A touch
 * released inside the box gives it the editing focus, which one file-wide pointer holds for a
 * single box at a time. Typed input is decoded to code points, filtered, put in the right case and
 * stored; then the label is brought up to date, and only after that does the delegate hear of it.
 * The setters that change the look store their value and go through the same refresh. Delegate
 * calls may drop the last outside reference to a box, so the editing methods hold one of their own
 * while they run.
 */
#include "engine/EditBox.h"

#include "engine/EventDispatcher.h"
#include "engine/FocusFrame.h"
#include "engine/FontMetrics.h"
#include "engine/KeyFocus.h"
#include "engine/TableView.h"
#include "engine/World.h"

#include <algorithm>

namespace eng {

namespace {

// The box being edited. Cleared when that box ends editing, leaves the
// screen or is destroyed, so it never points at a freed box.
EditBox* g_focused = nullptr;

// Case changes cover ASCII only; a letter such as é passes through as typed.
bool isAsciiLower(char32_t c)
{
    return c >= U'a' && c <= U'z';
}
bool isAsciiUpper(char32_t c)
{
    return c >= U'A' && c <= U'Z';
}
bool isBlankChar(char32_t c)
{
    return c == U' ' || c == U'\t' || c == U'\n';
}

} // namespace

RefPtr<EditBox> EditBox::create(Size size, const std::string& background)
{
    RefPtr<EditBox> box = makeRef<EditBox>();
    if (!box->init()) return nullptr;
    box->background_ = NineSliceSprite::create(background);
    box->background_->setAnchorPoint(Vec2(0, 0));
    box->addChild(box->background_, -1);
    // Comes last: it sizes the background just added, and its refresh() creates the label.
    box->setContentSize(size);
    return box;
}

bool EditBox::init()
{
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return true;
}

EditBox::~EditBox()
{
    // Clears the pointer without unfocus(), which would take a new reference to a box already
    // being destroyed.
    if (g_focused == this) g_focused = nullptr;
}

EditBox* EditBox::focused()
{
    return g_focused;
}

void EditBox::setContentSize(Size s)
{
    Node::setContentSize(s);
    // Null until create() has made the background.
    if (background_) background_->setContentSize(s);
    refresh();
}

void EditBox::setText(const std::string& text)
{
    text_ = utf8Encode(utf8Decode(text)); // broken UTF-8 never reaches the label
    refresh();
}

void EditBox::setFont(const std::string& font, float size)
{
    font_ = font;
    fontSize_ = size;
    refresh();
}

void EditBox::setFontColor(Color3B color)
{
    fontColor_ = color;
    refresh();
}

void EditBox::setPlaceHolder(const std::string& text)
{
    placeholder_ = text;
    refresh();
}

void EditBox::setPlaceholderFont(const std::string& font, float size)
{
    placeholderFont_ = font;
    placeholderFontSize_ = size;
    refresh();
}

void EditBox::setPlaceholderFontColor(Color3B color)
{
    placeholderColor_ = color;
    refresh();
}

void EditBox::setInputMode(InputMode m)
{
    inputMode_ = m;
    refresh();
}

void EditBox::setInputFlag(InputFlag f)
{
    inputFlag_ = f;
    refresh();
}

std::string EditBox::shownText() const
{
    // The placeholder is returned before the password test, so it is never masked.
    if (text_.empty()) return placeholder_;
    if (inputFlag_ != InputFlag::Password) return text_;
    std::string masked;
    for (size_t i = utf8Length(text_); i > 0; --i)
        masked += kMask;
    return masked;
}

void EditBox::refresh()
{
    Size cs = getContentSize();
    bool placeholder = showsPlaceholder();
    const std::string& font = placeholder ? placeholderFont_ : font_;
    float size = placeholder ? placeholderFontSize_ : fontSize_;
    // A box 100 wide leaves 84 for text; one narrower than 16 leaves 0, not a negative width.
    float room = std::max(0.0f, cs.width - 2 * kPadding);
    bool multiLine = inputMode_ == InputMode::Any;
    if (!label_) {
        label_ = Label::createWithSystemFont("", font, size);
        addChild(label_, 1);
    }
    // A new font or size replaces the label, so a pointer taken from textLabel() earlier is no
    // longer the box's label.
    if (label_->style().font != font || label_->style().size != size) {
        label_->removeFromParent();
        label_ = Label::createWithSystemFont("", font, size);
        addChild(label_, 1);
    }
    label_->setColor(placeholder ? placeholderColor_ : fontColor_);
    label_->setAlignment(0, multiLine ? 0 : 1);
    // The loop below measures the label's own width, so a single line gets no fixed one.
    label_->setDimensions(multiLine ? Size(room, 0) : Size());
    std::string shown = shownText();
    label_->setString(shown);
    if (!multiLine) {
        // A single line longer than the box shows its end, where typing happens.
        std::u32string chars = utf8Decode(shown);
        size_t cut = 0;
        // Drops one character at a time from the front and measures again. Cutting decoded
        // characters keeps a three-byte mask whole, and the size test ends the loop with an empty
        // label when nothing fits.
        while (cut < chars.size() && label_->getContentSize().width > room) {
            ++cut;
            label_->setString(utf8Encode(chars.substr(cut)));
        }
    }
    label_->setAnchorPoint(multiLine ? Vec2(0, 1) : Vec2(0, 0.5f));
    label_->setPosition(multiLine ? Vec2(kPadding, cs.height - kPadding)
                                  : Vec2(kPadding, cs.height / 2));
}

// --- focus and typing ---

bool EditBox::isKeyFocused() const
{
    // The flag alone is not enough: the world's key focus must still name this box.
    if (!keyFocused_) return false;
    World* world = World::current();
    return world && world->events().keyFocus().focused() == this;
}

void EditBox::draw(Renderer& renderer, const Affine& world, uint8_t opacity)
{
    Node::draw(renderer, world, opacity);
    if (isKeyFocused()) {
        const Size cs = getContentSize();
        drawFocusFrame(renderer, world, Rect(0, 0, cs.width, cs.height));
    }
}

void EditBox::focus()
{
    if (g_focused == this) return;
    RefPtr<EditBox> keep(this);
    // The other box ends first, so its delegate hears the end before this one's hears the
    // beginning.
    if (EditBox* other = g_focused) other->unfocus();
    g_focused = this;
    if (delegate_) delegate_->editBoxEditingDidBegin(this);
}

void EditBox::unfocus()
{
    if (g_focused != this) return;
    RefPtr<EditBox> keep(this);
    // Cleared before the delegate is told, so an unfocus() from inside that call returns at once
    // and the end is reported once.
    g_focused = nullptr;
    if (delegate_) delegate_->editBoxEditingDidEnd(this);
}

char32_t EditBox::capitalised(char32_t cp, const std::u32string& before) const
{
    switch (inputFlag_) {
    case InputFlag::InitialCapsAllCharacters:
        return isAsciiLower(cp) ? cp - 32 : cp;
    case InputFlag::LowercaseAllCharacters:
        return isAsciiUpper(cp) ? cp + 32 : cp;
    case InputFlag::InitialCapsWord:
        if (isAsciiLower(cp) && (before.empty() || isBlankChar(before.back()))) return cp - 32;
        return cp;
    case InputFlag::InitialCapsSentence: {
        if (!isAsciiLower(cp)) return cp;
        // Back over blanks: the text's start or a sentence end starts a sentence.
        size_t i = before.size();
        while (i > 0 && isBlankChar(before[i - 1]))
            --i;
        if (i == 0) return cp - 32;
        // A sentence end counts only with a blank after it: with "Hi. " before it, y becomes Y,
        // but with "3." before it, x stays small.
        bool blankAfter = i < before.size();
        char32_t end = before[i - 1];
        return (blankAfter && (end == U'.' || end == U'!' || end == U'?')) ? cp - 32 : cp;
    }
    default:
        return cp;
    }
}

void EditBox::insertText(const std::string& utf8)
{
    RefPtr<EditBox> keep(this); // a delegate may remove the box
    std::u32string text = utf8Decode(text_);
    size_t before = text.size();
    bool returned = false;
    for (char32_t cp : utf8Decode(utf8)) {
        // Dropped so that "\r\n" counts as one line break.
        if (cp == U'\r') continue;
        // Tested before the length limit, so return still works in a full box. Typing "ab\ncd"
        // keeps "ab" and discards the rest.
        if (cp == U'\n' && inputMode_ != InputMode::Any) {
            returned = true; // a single-line box: the line break is the return key
            break;
        }
        // Tabs go too; only a line break in a multi-line box gets past this.
        if ((cp < 0x20 && cp != U'\n') || cp == 0x7F) continue;
        if (maxLength_ > 0 && text.size() >= static_cast<size_t>(maxLength_)) break;
        // Passes the text built so far, so capitals come out right within one long insert too.
        text.push_back(capitalised(cp, text));
    }
    // The loop only appends, so an equal length means nothing changed and the delegate is not
    // called.
    if (text.size() != before) {
        text_ = utf8Encode(text);
        refresh();
        if (delegate_) delegate_->editBoxTextChanged(this, text_);
    }
    if (returned) returnKey();
}

void EditBox::deleteBackward()
{
    if (text_.empty()) return;
    RefPtr<EditBox> keep(this);
    std::u32string text = utf8Decode(text_);
    // Removes one code point: a two-byte é goes whole, while a separate combining accent goes
    // without its letter.
    if (!text.empty()) text.pop_back();
    text_ = utf8Encode(text);
    refresh();
    if (delegate_) delegate_->editBoxTextChanged(this, text_);
}

void EditBox::returnKey()
{
    RefPtr<EditBox> keep(this);
    // The delegate hears the end of editing before the return; a box that was not being edited
    // reports only the return.
    unfocus();
    if (delegate_) delegate_->editBoxReturn(this);
}

// --- touches ---

void EditBox::onEnter()
{
    Node::onEnter();
    // One listener per stay on screen. Its call-backs hold a bare this, so onExit() has to remove
    // it.
    if (listener_) return;
    listener_ = TouchListener::create();
    listener_->swallowTouches = true;
    listener_->onTouchBegan = [this](Touch* t) { return touchBegan(t); };
    listener_->onTouchEnded = [this](Touch* t) { touchEnded(t); };
    World::current()->events().addListenerWithSceneGraphPriority(listener_, this);
}

void EditBox::onExit()
{
    if (listener_) {
        World::current()->events().removeListener(listener_.get());
        listener_.reset();
    }
    unfocus();
    Node::onExit();
}

bool EditBox::touchBegan(Touch* touch)
{
    Vec2 p = touch->getLocation();
    Size cs = getContentSize();
    // The point is tested in the box's own coordinates. A part scrolled out of a table counts as
    // outside.
    bool inside = Rect(0, 0, cs.width, cs.height).containsPoint(convertToNodeSpace(p)) &&
                  !TableView::isClippedOut(this, p);
    if (!inside) {
        unfocus(); // a touch elsewhere closes the keyboard; the touch goes on to others
        return false;
    }
    // A disabled box lets the touch go on to others, but a touch inside it does not end editing.
    return enabled_;
}

void EditBox::touchEnded(Touch* touch)
{
    Size cs = getContentSize();
    // Checked again because the box may have been disabled or hidden during the press, or the
    // finger may have slid off it.
    if (enabled_ && isVisibleInTree() &&
        Rect(0, 0, cs.width, cs.height).containsPoint(convertToNodeSpace(touch->getLocation())))
        focus();
}

} // namespace eng
