/*
 * Turns touches on a track into a value within a range and keeps the three child pictures placed
 * to match. A touch runs from the listener made in onEnter through follow and valueForX to
 * setValue, which clamps, lays out and then tells the call-back. Changes to the range take the
 * same way through setValue, so they can reach the call-back too. The listener lives only between
 * onEnter and onExit.
 */
#include "engine/Slider.h"

#include "engine/EventDispatcher.h"
#include "engine/FocusFrame.h"
#include "engine/KeyFocus.h"
#include "engine/TableView.h"
#include "engine/World.h"

#include <algorithm>

namespace eng {

RefPtr<Slider> Slider::create(const std::string& track, const std::string& progress,
                              const std::string& thumb)
{
    RefPtr<Slider> slider = makeRef<Slider>();
    if (!slider->init()) return nullptr;
    slider->track_ = Sprite::create(track);
    slider->progress_ = ProgressBar::create(progress);
    slider->thumb_ = Sprite::create(thumb);
    // The progress fills left to right over the track.
    slider->progress_->setMidpoint(Vec2(0, 0.5f));
    slider->progress_->setBarChangeRate(Vec2(1, 0));
    slider->addChild(slider->track_, 0);
    slider->addChild(slider->progress_, 1);
    slider->addChild(slider->thumb_, 2);
    slider->layout();
    return slider;
}

bool Slider::init()
{
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return true;
}

// A minimum above the maximum pulls the maximum up with it: on 0 to 1 with value 0, a minimum of 2
// gives the range 2 to 2 and reports the value 2.
void Slider::setMinimumValue(float v)
{
    min_ = v;
    if (max_ < min_) max_ = min_;
    setValue(value_);
    layout();
}

void Slider::setMaximumValue(float v)
{
    max_ = v;
    if (min_ > max_) min_ = max_;
    setValue(value_);
    layout();
}

bool Slider::isKeyFocused() const
{
    // The flag alone is not enough: the current world's key focus must also name this slider, so a
    // stale flag shows no frame.
    if (!keyFocused_) return false;
    World* world = World::current();
    return world && world->events().keyFocus().focused() == this;
}

void Slider::draw(Renderer& renderer, const Affine& world, uint8_t opacity)
{
    Node::draw(renderer, world, opacity);
    if (isKeyFocused()) {
        const Size cs = getContentSize();
        drawFocusFrame(renderer, world, Rect(0, 0, cs.width, cs.height));
    }
}

void Slider::setValue(float v)
{
    if (v != v) return; // NaN is no position
    v = std::clamp(v, min_, max_);
    if (v == value_) {
        // The range may have moved under an unchanged value: 0 sits at fraction 0 of 0 to 1, but
        // at 0.5 of -1 to 1.
        layout();
        return;
    }
    value_ = v;
    layout();
    if (onChanged_) {
        RefPtr<Slider> keep(this); // the call-back may remove the slider
        // Run from a copy, since the call-back may install another one in onChanged_.
        ValueChanged cb = onChanged_;
        cb(this, value_);
    }
}

float Slider::valueForX(float x) const
{
    float w = track_ ? track_->getContentSize().width : 0;
    if (w <= 0) return min_;
    return min_ + (max_ - min_) * std::clamp(x / w, 0.0f, 1.0f);
}

void Slider::layout()
{
    // The pictures are set only in create().
    if (!track_) return;
    Size t = track_->getContentSize();
    Size th = thumb_->getContentSize();
    setContentSize(Size(t.width, std::max(t.height, th.height)));
    float cy = getContentSize().height / 2;
    track_->setPosition(Vec2(t.width / 2, cy));
    progress_->setPosition(Vec2(t.width / 2, cy));
    // An empty range would divide by zero. With 20 to 60 and value 30 this is 0.25: a quarter
    // filled.
    float fraction = max_ > min_ ? (value_ - min_) / (max_ - min_) : 0;
    progress_->setPercentage(fraction * 100);
    thumb_->setPosition(Vec2(fraction * t.width, cy));
}

bool Slider::hit(Vec2 world) const
{
    Vec2 p = convertToNodeSpace(world);
    Size cs = getContentSize();
    // The thumb stands out half its width past either end.
    float half = thumb_ ? thumb_->getContentSize().width / 2 : 0;
    return Rect(-half, 0, cs.width + 2 * half, cs.height).containsPoint(p) &&
           !TableView::isClippedOut(this, world);
}

void Slider::follow(Touch* touch)
{
    setValue(valueForX(convertToNodeSpace(touch->getLocation()).x));
}

void Slider::onEnter()
{
    Node::onEnter();
    if (listener_) return;
    listener_ = TouchListener::create();
    listener_->swallowTouches = true;
    // The call-backs hold a bare `this`, so onExit must remove the listener.
    listener_->onTouchBegan = [this](Touch* t) {
        if (!enabled_ || !hit(t->getLocation())) return false;
        tracking_ = true;
        follow(t);
        return true;
    };
    listener_->onTouchMoved = [this](Touch* t) {
        if (tracking_ && enabled_) follow(t);
    };
    listener_->onTouchEnded = [this](Touch* t) {
        if (tracking_ && enabled_) follow(t);
        // Cleared even when the slider was disabled in mid-drag.
        tracking_ = false;
    };
    listener_->onTouchCancelled = [this](Touch*) { tracking_ = false; };
    World::current()->events().addListenerWithSceneGraphPriority(listener_, this);
}

void Slider::onExit()
{
    if (listener_) {
        World::current()->events().removeListener(listener_.get());
        listener_.reset();
    }
    tracking_ = false;
    Node::onExit();
}

} // namespace eng
