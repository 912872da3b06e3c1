/*
 * Moves a bar's percentage linearly from its value at the start to a fixed end value.
 */
#include "engine/Actions.h"

#include "engine/ProgressBar.h"

namespace eng {

RefPtr<ProgressTo> ProgressTo::create(float duration, float percent)
{
    return RefPtr<ProgressTo>(new ProgressTo(duration, percent));
}

void ProgressTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    bar_ = dynamic_cast<ProgressBar*>(target);
    from_ = bar_ ? bar_->getPercentage() : 0;
}

void ProgressTo::update(float t)
{
    if (!bar_) return;
    // The last step sets the end value itself, free of rounding; 20 to 80 gives 50 at t = 0.5.
    bar_->setPercentage(t >= 1 ? to_ : from_ + (to_ - from_) * t);
}

RefPtr<Action> ProgressTo::clone() const
{
    return create(duration_, to_);
}

} // namespace eng
