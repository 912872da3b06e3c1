// A horizontal slider: a track picture, the progress picture drawn over
// the track up to the value, and a thumb at the value. A touch on the
// slider (its track, or the thumb standing out of it) moves the value to
// the touched point and a drag follows the finger; every change of value
// calls the value-changed call-back at once.
#pragma once

#include "engine/Event.h"
#include "engine/Node.h"
#include "engine/ProgressBar.h"
#include "engine/Sprite.h"

#include <functional>
#include <string>

namespace eng {

class Slider : public Node {
public:
    using ValueChanged = std::function<void(Slider* sender, float value)>;

    static RefPtr<Slider> create(const std::string& track, const std::string& progress,
                                 const std::string& thumb);
    bool init() override;

    void setMinimumValue(float v);
    void setMaximumValue(float v);
    float getMinimumValue() const { return min_; }
    float getMaximumValue() const { return max_; }
    // Clamped to the range; tells the call-back when it changes.
    void setValue(float v);
    float getValue() const { return value_; }
    void setValueChangedCallback(ValueChanged cb) { onChanged_ = std::move(cb); }
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    // Set by the key focus (engine/KeyFocus.h): a frame shows around the
    // slider while it holds the focus.
    void setKeyFocused(bool f) { keyFocused_ = f; }
    bool isKeyFocused() const;
    void draw(Renderer& renderer, const Affine& world, uint8_t opacity) override;

    Sprite* getTrack() const { return track_.get(); }
    ProgressBar* getProgress() const { return progress_.get(); }
    Sprite* getThumb() const { return thumb_.get(); }
    // The value a touch at x (content space) stands for.
    float valueForX(float x) const;

    const char* typeName() const override { return "Slider"; }
    void onEnter() override;
    void onExit() override;

    Slider() = default;

private:
    void layout();
    bool hit(Vec2 world) const;
    void follow(Touch* touch);

    RefPtr<Sprite> track_, thumb_;
    RefPtr<ProgressBar> progress_;
    float min_ = 0, max_ = 1, value_ = 0;
    bool enabled_ = true;
    bool tracking_ = false;
    bool keyFocused_ = false;
    ValueChanged onChanged_;
    RefPtr<TouchListener> listener_;
};

} // namespace eng
