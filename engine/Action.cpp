/*
 * Advances actions by frame time: an interval action passes update its elapsed share of the
 * duration, ending with exactly 1, and an instant action executes once, on its first step. Each
 * step returns the time it did not use, and starting again resets the progress.
 */
#include "engine/Action.h"

#include "engine/Types.h"

#include <algorithm>

namespace eng {

void Action::startWithTarget(Node* target)
{
    target_ = target;
}

void Action::stop()
{
    target_ = nullptr;
}

ActionInterval::ActionInterval(float duration)
{
    duration_ = std::max(0.0f, duration); // also turns NaN into 0
}

void ActionInterval::startWithTarget(Node* target)
{
    Action::startWithTarget(target);
    elapsed_ = 0;
    first_ = true;
    finished_ = false;
}

float ActionInterval::step(float dt)
{
    if (finished_) return dt;
    first_ = false;
    elapsed_ += std::max(0.0f, dt);
    // With a duration of 1 and 0.9 elapsed, a step of 0.25 ends the action and returns 0.15. A
    // duration of 0 also ends here, before the division below.
    if (elapsed_ + kTimeEpsilon >= duration_) {
        const float unused = static_cast<float>(std::max(0.0, elapsed_ - duration_));
        elapsed_ = duration_;
        finished_ = true;
        update(1);
        return unused;
    }
    update(static_cast<float>(elapsed_ / duration_));
    return 0;
}

bool ActionInterval::isDone() const
{
    return finished_;
}

float ActionInterval::timeToNextEvent() const
{
    if (finished_) return std::numeric_limits<float>::infinity();
    return static_cast<float>(std::max(0.0, duration_ - elapsed_));
}

void ActionInstant::startWithTarget(Node* target)
{
    Action::startWithTarget(target);
    done_ = false;
}

float ActionInstant::step(float dt)
{
    if (!done_) {
        done_ = true;
        execute();
    }
    return dt;
}

} // namespace eng
