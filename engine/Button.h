// Image buttons and the group that takes their touches.
//
// A button shows its selected picture while pressed and fires its
// call-back once, on release inside it. Hidden and disabled buttons (or
// buttons under a hidden parent) take no touches. The group swallows the
// touches it takes, so whatever is behind it does not see them.
#pragma once

#include "engine/Event.h"
#include "engine/Sprite.h"

#include <functional>
#include <string>
#include <vector>

namespace eng {

class ImageButton : public Node {
public:
    using Callback = std::function<void(Ref* sender)>;
    // selected defaults to normal; disabled defaults to selected.
    static RefPtr<ImageButton> create(const std::string& normal, const std::string& selected = "",
                                      const std::string& disabled = "", Callback cb = nullptr);
    void setCallback(Callback cb) { callback_ = std::move(cb); }
    void setEnabled(bool e);
    bool isEnabled() const { return enabled_; }
    void setSelected(bool s);
    bool isSelected() const { return selected_; }
    // Fires the call-back as a release inside would.
    void activate();
    Sprite* getNormalImage() const { return normal_.get(); }
    void setNormalImage(const std::string& file);
    const char* typeName() const override { return "ImageButton"; }
    std::string displayedPicture() const override;

    ImageButton() = default;

private:
    void updateLook();
    RefPtr<Sprite> normal_, selected_, disabled_;
    Callback callback_;
    bool enabled_ = true, selected_ = false;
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

    ButtonGroup() = default;

private:
    ImageButton* buttonAt(Vec2 world) const;
    RefPtr<TouchListener> listener_;
    ImageButton* pressed_ = nullptr;
    bool enabled_ = true;
};

} // namespace eng
