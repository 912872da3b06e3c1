// A one-box text field with a nine-slice background.
//
// A tap on the box focuses it (editing begins); the platform's keyboard,
// or a test, then types through the focused box: insertText,
// deleteBackward and returnKey. Typing stops at the maximum length (in
// characters, not bytes); password boxes show one mask character per
// character; "capitalise sentences" upper-cases the first letter of the
// text and of every sentence after ". ", "! " or "? ". A single-line box
// treats a typed line break as the return key; control characters and
// broken UTF-8 are dropped. setText() is the program's: it is not cut to
// the maximum length and tells no delegate.
//
// Editing ends on the return key, when another box takes the focus, when a
// touch begins outside the box, or when the box leaves the screen.
#pragma once

#include "engine/Event.h"
#include "engine/Label.h"
#include "engine/Node.h"
#include "engine/Sprite.h"

#include <string>

namespace eng {

class EditBox;

class EditBoxDelegate {
public:
    virtual ~EditBoxDelegate() = default;
    virtual void editBoxEditingDidBegin(EditBox* box) { (void)box; }
    virtual void editBoxEditingDidEnd(EditBox* box) { (void)box; }
    virtual void editBoxTextChanged(EditBox* box, const std::string& text)
    {
        (void)box, (void)text;
    }
    virtual void editBoxReturn(EditBox* box) { (void)box; }
};

class EditBox : public Node {
public:
    enum class ReturnType { Default, Done, Send, Search, Go, Next };
    enum class InputMode { Any, EmailAddress, Numeric, PhoneNumber, Url, Decimal, SingleLine };
    enum class InputFlag {
        None,
        Password,
        Sensitive,
        InitialCapsWord,
        InitialCapsSentence,
        InitialCapsAllCharacters,
        LowercaseAllCharacters
    };

    // The mask shown for each character of a password.
    static constexpr const char* kMask = "\xE2\x80\xA2"; // U+2022 bullet
    // Room left of the text inside the box.
    static constexpr float kPadding = 8;

    static RefPtr<EditBox> create(Size size, const std::string& background);
    bool init() override;
    ~EditBox() override;

    void setText(const std::string& text);
    const std::string& getText() const { return text_; }
    void setFont(const std::string& font, float size);
    void setFontColor(Color3B color);
    void setPlaceHolder(const std::string& text);
    const std::string& getPlaceHolder() const { return placeholder_; }
    void setPlaceholderFont(const std::string& font, float size);
    void setPlaceholderFontColor(Color3B color);
    // At most n characters can be typed; 0 or less: no limit.
    void setMaxLength(int n) { maxLength_ = n; }
    int getMaxLength() const { return maxLength_; }
    void setReturnType(ReturnType t) { returnType_ = t; }
    ReturnType getReturnType() const { return returnType_; }
    void setInputMode(InputMode m);
    InputMode getInputMode() const { return inputMode_; }
    void setInputFlag(InputFlag f);
    InputFlag getInputFlag() const { return inputFlag_; }
    void setDelegate(EditBoxDelegate* d) { delegate_ = d; }
    EditBoxDelegate* getDelegate() const { return delegate_; }
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    // Set by the key focus (engine/KeyFocus.h): a frame shows around the
    // box while it holds the focus.
    void setKeyFocused(bool f) { keyFocused_ = f; }
    bool isKeyFocused() const;
    void draw(Renderer& renderer, const Affine& world, uint8_t opacity) override;

    // --- focus and typing ---
    // The box being edited, or nullptr.
    static EditBox* focused();
    void focus();   // begins editing (tells the delegate)
    void unfocus(); // ends editing (tells the delegate)
    bool isFocused() const { return focused() == this; }
    // Types into this box (the focused one, for a keyboard).
    void insertText(const std::string& utf8);
    void deleteBackward();
    void returnKey();

    // What the box shows: the (masked) text, or the placeholder when empty.
    std::string shownText() const;
    bool showsPlaceholder() const { return text_.empty(); }
    Label* textLabel() const { return label_.get(); }
    NineSliceSprite* background() const { return background_.get(); }

    void setContentSize(Size s) override;
    const char* typeName() const override { return "EditBox"; }
    void onEnter() override;
    void onExit() override;

    EditBox() = default;

private:
    void refresh();
    bool touchBegan(Touch* touch);
    void touchEnded(Touch* touch);
    char32_t capitalised(char32_t cp, const std::u32string& before) const;

    std::string text_;
    std::string placeholder_;
    std::string font_ = "Arial", placeholderFont_ = "Arial";
    float fontSize_ = 20, placeholderFontSize_ = 20;
    Color3B fontColor_ = Color3B::white(), placeholderColor_ = Color3B{128, 128, 128};
    int maxLength_ = 0;
    ReturnType returnType_ = ReturnType::Default;
    InputMode inputMode_ = InputMode::SingleLine;
    InputFlag inputFlag_ = InputFlag::None;
    EditBoxDelegate* delegate_ = nullptr;
    bool enabled_ = true;
    RefPtr<NineSliceSprite> background_;
    RefPtr<Label> label_;
    RefPtr<TouchListener> listener_;
    bool keyFocused_ = false;
};

} // namespace eng
