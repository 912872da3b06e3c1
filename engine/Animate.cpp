#include "engine/Actions.h"

#include "engine/Sprite.h"

#include <algorithm>

namespace eng {

Animate::Animate(const Animation& a)
    : ActionInterval(a.delayPerUnit * static_cast<float>(a.frames.size())), animation_(a)
{
}

RefPtr<Animate> Animate::create(const Animation& animation)
{
    return RefPtr<Animate>(new Animate(animation));
}

void Animate::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    sprite_ = dynamic_cast<Sprite*>(target);
    originalFrame_ = sprite_ ? sprite_->getFileName() : std::string();
    shown_ = -1;
}

void Animate::update(float t)
{
    if (!sprite_ || animation_.frames.empty()) return;
    if (t >= 1 && animation_.restoreOriginalFrame) {
        sprite_->setTexture(originalFrame_);
        shown_ = -1;
        return;
    }
    const int n = static_cast<int>(animation_.frames.size());
    // Frame i starts at i / n of the way; the tolerance keeps a frame
    // boundary hit exactly by the clock on the later frame.
    const int index = std::clamp(static_cast<int>(t * static_cast<float>(n) + 1e-4f), 0, n - 1);
    if (index != shown_) {
        sprite_->setTexture(animation_.frames[static_cast<size_t>(index)]);
        shown_ = index;
    }
}

void Animate::stop()
{
    // Stopped early: put the picture back as if the animation had ended.
    if (sprite_ && !finished_ && animation_.restoreOriginalFrame && shown_ >= 0)
        sprite_->setTexture(originalFrame_);
    sprite_ = nullptr;
    ActionInterval::stop();
}

RefPtr<Action> Animate::clone() const
{
    return create(animation_);
}

} // namespace eng
