// Image buttons and the group that takes their touches.
//
// A button shows its selected picture while pressed and fires its
// call-back once, on release inside it. Hidden and disabled buttons (or
// buttons under a hidden parent) take no touches. The group swallows the
// touches it takes, so whatever is behind it does not see them.
//
// The look: the disabled picture when disabled, else the selected picture
// while pressed or while set selected (a check box that is on), else the
// normal one. Pressing never changes isSelected(), so a selected button
// that is pressed and let go outside keeps its look. The button with the
// key focus has a frame around it.
//
// Inside a table view, a press that turns into a drag is handed to the
// table (the button lets go without firing and the table scrolls), and a
// button scrolled out of the table's box takes no touches.
#pragma once

#include "engine/Event.h"
#include "engine/Sprite.h"

#include <functional>
#include <string>
#include <vector>

namespace eng {

class TableView;

class ImageButton : public Node {
public:
    using Callback = std::function<void(Ref* sender)>;
    // selected defaults to normal; disabled defaults to selected.
    static RefPtr<ImageButton> create(const std::string& normal, const std::string& selected = "",
                                      const std::string& disabled = "", Callback cb = nullptr);
    bool initWithImages(const std::string& normal, const std::string& selected,
                        const std::string& disabled, Callback cb);
    void setCallback(Callback cb) { callback_ = std::move(cb); }
    void setEnabled(bool e);
    bool isEnabled() const { return enabled_; }
    void setSelected(bool s);
    bool isSelected() const { return selected_; }
    // Fires the call-back as a release inside would (a toggling button
    // flips its selected state first).
    void activate();
    Sprite* getNormalImage() const { return normalImage_.get(); }
    Sprite* getSelectedImage() const { return selectedImage_.get(); }
    Sprite* getDisabledImage() const { return disabledImage_.get(); }
    void setNormalImage(const std::string& file);
    void setSelectedImage(const std::string& file);
    // The picture shown now.
    Sprite* currentImage() const;
    // The press look, set by the group while a touch holds the button.
    void setPressed(bool p) { pressed_ = p; }
    bool isPressed() const { return pressed_; }
    // Set by the key focus (engine/KeyFocus.h): the button draws a frame
    // around itself while it holds the focus.
    void setKeyFocused(bool f) { keyFocused_ = f; }
    // Whether the focus frame shows: set, and the focus can still reach it.
    bool isKeyFocused() const;
    // A toggling button flips isSelected() on every activation (check boxes).
    void setToggles(bool t) { toggles_ = t; }
    bool toggles() const { return toggles_; }
    // Hit test in world space against the content box.
    bool containsWorldPoint(Vec2 world) const;

    const char* typeName() const override { return "ImageButton"; }
    std::string displayedPicture() const override;
    void draw(Renderer& renderer, const Affine& world, uint8_t opacity) override;

    ImageButton() = default;

private:
    void updateLook();
    RefPtr<Sprite> normalImage_, selectedImage_, disabledImage_;
    Callback callback_;
    bool enabled_ = true, selected_ = false;
    bool pressed_ = false, toggles_ = false;
    bool keyFocused_ = false;
};

// A group of buttons sharing one touch listener (swallowing).
class ButtonGroup : public Node {
public:
    static RefPtr<ButtonGroup> create(std::vector<RefPtr<ImageButton>> buttons = {});
    void addButton(const RefPtr<ImageButton>& b) { addChild(b); }
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    const char* typeName() const override { return "ButtonGroup"; }
    void onEnter() override;
    void onExit() override;
    // The button a touch held now, if any.
    ImageButton* pressedButton() const { return pressed_.get(); }

    ButtonGroup() = default;

private:
    ImageButton* buttonAt(Vec2 world) const;
    bool touchBegan(Touch* touch);
    void touchMoved(Touch* touch);
    void touchEnded(Touch* touch, bool cancelled);
    RefPtr<TouchListener> listener_;
    WeakPtr<ImageButton> pressed_;
    WeakPtr<TableView> scroller_; // the table that took over a dragged press
    int touchId_ = -1;            // the touch holding the press
    bool enabled_ = true;
};

} // namespace eng
