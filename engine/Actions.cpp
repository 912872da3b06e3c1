// The concrete actions, in the order of Actions.h: moves, scales,
// rotations, fades, delay, the compositions (sequence, spawn, repeat,
// repeat forever) and the instants. Animate and ProgressTo have files of
// their own, as they depend on widgets.
#include "engine/Actions.h"

#include "engine/Node.h"

#include <algorithm>
#include <cmath>

namespace eng {
namespace {

// Changes a node's position, scale, rotation, opacity or visibility over time, and combines such
// changes in sequence, in parallel or repeated. Plain interval actions read the node's state in
// startWithTarget() and compute each update(t) from it; the fraction comes from ActionInterval.
// The compositions override step() instead: they pass the time on to their parts, return what is
// left over, and check target_ after each part, because a part may get the whole action stopped.
// Copies and reversals are new, unstarted objects. The lerp here returns b itself from t = 1 on,
// so rounding cannot miss the end value.
float lerp(float a, float b, float t)
{
    return t >= 1 ? b : a + (b - a) * t;
}

// clone() and reverse() return a plain Action, while the compositions hold only actions with a
// duration. A null result or one of another kind, such as a RepeatForever, comes out as null,
// which the callers test for.
template <class T> RefPtr<FiniteTimeAction> asFinite(const RefPtr<T>& p)
{
    return dynamicRefCast<FiniteTimeAction>(p);
}

// Clones (or reverses) every part; nothing when a part has no such form.
template <class Parts, class F>
std::vector<RefPtr<FiniteTimeAction>> mapParts(const Parts& parts, F&& f, bool& ok)
{
    std::vector<RefPtr<FiniteTimeAction>> out;
    out.reserve(parts.size());
    ok = true;
    for (const auto& p : parts) {
        RefPtr<FiniteTimeAction> m = asFinite(f(p));
        // One part without the form spoils the whole list, so the parts made so far are dropped.
        // The flag is what tells this empty result from that of an empty list.
        if (!m) {
            ok = false;
            return {};
        }
        out.push_back(m);
    }
    return out;
}

} // namespace

// --- moves ---

RefPtr<MoveTo> MoveTo::create(float duration, Vec2 to)
{
    // The constructor is protected, so users of the class get the action through create(), already
    // held by a RefPtr.
    return RefPtr<MoveTo>(new MoveTo(duration, to));
}

void MoveTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    // Read at the start, not at creation: in a sequence the node may have been moved by the parts
    // before this one.
    from_ = target->getPosition();
}

void MoveTo::update(float t)
{
    target_->setPosition(t >= 1 ? to_ : Vec2(lerp(from_.x, to_.x, t), lerp(from_.y, to_.y, t)));
}

RefPtr<Action> MoveTo::clone() const
{
    return create(duration_, to_);
}

RefPtr<MoveBy> MoveBy::create(float duration, Vec2 delta)
{
    return RefPtr<MoveBy>(new MoveBy(duration, delta));
}

void MoveBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    from_ = target->getPosition();
}

void MoveBy::update(float t)
{
    // Computed from the starting point each time, not added to the current position, so rounding
    // does not build up over the frames. A position set from elsewhere while this runs is
    // overwritten by the next update.
    target_->setPosition(from_ + delta_ * std::min(t, 1.0f));
}

RefPtr<Action> MoveBy::clone() const
{
    return create(duration_, delta_);
}

RefPtr<Action> MoveBy::reverse() const
{
    // Undoes the distance, not the position: it starts from wherever the node is by then.
    return create(duration_, delta_ * -1.0f);
}

// --- scales ---

RefPtr<ScaleTo> ScaleTo::create(float duration, float sx, float sy)
{
    return RefPtr<ScaleTo>(new ScaleTo(duration, sx, sy));
}

void ScaleTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    fromX_ = target->getScaleX();
    fromY_ = target->getScaleY();
}

void ScaleTo::update(float t)
{
    target_->setScaleX(lerp(fromX_, toX_, t));
    target_->setScaleY(lerp(fromY_, toY_, t));
}

RefPtr<Action> ScaleTo::clone() const
{
    return create(duration_, toX_, toY_);
}

RefPtr<ScaleBy> ScaleBy::create(float duration, float sx, float sy)
{
    return RefPtr<ScaleBy>(new ScaleBy(duration, sx, sy));
}

void ScaleBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    fromX_ = target->getScaleX();
    fromY_ = target->getScaleY();
}

void ScaleBy::update(float t)
{
    // The factor applies to the scale found at the start: from 2 by 3 passes 4 at t = 0.5 and ends
    // at 6.
    target_->setScaleX(lerp(fromX_, fromX_ * byX_, t));
    target_->setScaleY(lerp(fromY_, fromY_ * byY_, t));
}

RefPtr<Action> ScaleBy::clone() const
{
    return create(duration_, byX_, byY_);
}

RefPtr<Action> ScaleBy::reverse() const
{
    if (byX_ == 0 || byY_ == 0) return nullptr; // a scale to nothing cannot be undone
    // The reverse of a scale by 4 is a scale by 0.25. Each axis is inverted on its own.
    return create(duration_, 1 / byX_, 1 / byY_);
}

// --- rotations ---

RefPtr<RotateTo> RotateTo::create(float duration, float degrees)
{
    return RefPtr<RotateTo>(new RotateTo(duration, degrees));
}

void RotateTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    from_ = target->getRotation();
}

void RotateTo::update(float t)
{
    // Turns the short way round and ends on exactly the angle asked for.
    if (t >= 1) {
        target_->setRotation(to_);
        return;
    }
    // The remainder lies between -180 and 180. From 350 to 10 the difference of -340 becomes 20,
    // so the node turns through 360 at t = 0.5 and approaches 370; the last update then sets 10,
    // the same direction.
    float diff = std::remainder(to_ - from_, 360.0f);
    target_->setRotation(from_ + diff * t);
}

RefPtr<Action> RotateTo::clone() const
{
    return create(duration_, to_);
}

RefPtr<RotateBy> RotateBy::create(float duration, float degrees)
{
    return RefPtr<RotateBy>(new RotateBy(duration, degrees));
}

void RotateBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    from_ = target->getRotation();
}

void RotateBy::update(float t)
{
    // The angle is not reduced to the short way, so a turn by 720 goes round twice.
    target_->setRotation(from_ + by_ * std::min(t, 1.0f));
}

RefPtr<Action> RotateBy::clone() const
{
    return create(duration_, by_);
}

RefPtr<Action> RotateBy::reverse() const
{
    return create(duration_, -by_);
}

// --- fades ---

RefPtr<FadeTo> FadeTo::create(float duration, uint8_t opacity)
{
    return RefPtr<FadeTo>(new FadeTo(duration, opacity));
}

void FadeTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    from_ = target->getOpacity();
}

void FadeTo::update(float t)
{
    const float o = lerp(from_, to_, t);
    // Rounds to the nearest step: 255 to 0 at t = 0.5 gives 127.5 and so 128. The clamp comes
    // before the cast, since a negative value would wrap round: -51 would become 205.
    target_->setOpacity(static_cast<uint8_t>(std::clamp(std::lround(o), 0L, 255L)));
}

RefPtr<Action> FadeTo::clone() const
{
    return create(duration_, to_);
}

RefPtr<FadeIn> FadeIn::create(float duration)
{
    return RefPtr<FadeIn>(new FadeIn(duration));
}

// Overridden although FadeTo could copy the values: a plain FadeTo has no reverse(), so the copy
// would lose it.
RefPtr<Action> FadeIn::clone() const
{
    return create(duration_);
}

// Fades from the opacity of that moment down to 0; the opacity from before the fade-in is not
// remembered.
RefPtr<Action> FadeIn::reverse() const
{
    return FadeOut::create(duration_);
}

RefPtr<FadeOut> FadeOut::create(float duration)
{
    return RefPtr<FadeOut>(new FadeOut(duration));
}

RefPtr<Action> FadeOut::clone() const
{
    return create(duration_);
}

RefPtr<Action> FadeOut::reverse() const
{
    return FadeIn::create(duration_);
}

// --- delay ---

RefPtr<DelayTime> DelayTime::create(float duration)
{
    return RefPtr<DelayTime>(new DelayTime(duration));
}

RefPtr<Action> DelayTime::clone() const
{
    return create(duration_);
}

// A pause reads the same both ways. Returning null here would make every sequence with a delay
// irreversible.
RefPtr<Action> DelayTime::reverse() const
{
    return clone();
}

// --- sequence ---

Sequence::Sequence(Parts actions) : ActionInterval(0), actions_(std::move(actions))
{
    // Null parts are dropped here, so the other methods can use each part unchecked.
    std::erase(actions_, nullptr);
    double total = 0;
    for (const auto& a : actions_)
        total += a->getDuration();
    duration_ = static_cast<float>(total);
}

RefPtr<Sequence> Sequence::create(std::vector<RefPtr<FiniteTimeAction>> actions)
{
    // The sequence's list has an allocator of its own, so the vector cannot be taken over whole;
    // its references are moved one by one.
    return RefPtr<Sequence>(new Sequence(
        Parts(std::make_move_iterator(actions.begin()), std::make_move_iterator(actions.end()))));
}

RefPtr<Sequence> Sequence::create(std::initializer_list<RefPtr<FiniteTimeAction>> actions)
{
    return RefPtr<Sequence>(new Sequence(Parts(actions)));
}

void Sequence::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    current_ = 0;
    started_ = false;
    if (!actions_.empty()) {
        // The first part starts with the sequence, so it reads the node now. The later ones start
        // in step(), when they are reached.
        actions_[0]->startWithTarget(target);
        started_ = true;
    }
}

float Sequence::step(float dt)
{
    if (finished_) return dt;
    first_ = false;
    elapsed_ += dt;
    float rest = dt;
    while (current_ < actions_.size()) {
        FiniteTimeAction* part = actions_[current_].get();
        if (!started_) {
            part->startWithTarget(target_);
            started_ = true;
        }
        // With parts of 0.3 s and 0.5 s, step(0.4) ends the first part, which returns 0.1; the
        // loop then starts the second and gives it that 0.1.
        rest = part->step(rest);
        // Must come before the move to the next part, which would otherwise be started on a null
        // node.
        if (!target_) return 0; // stopped from inside (its node was cleaned up)
        if (!part->isDone()) return 0;
        ++current_;
        started_ = false;
    }
    finished_ = true;
    // The step's full dt was added above, so the overshoot is cut off here; the caller gets it as
    // the return value.
    elapsed_ = duration_;
    return rest;
}

bool Sequence::isDone() const
{
    return finished_;
}

void Sequence::stop()
{
    // Only the current part can be running: those before it have ended and those after it were
    // never started.
    if (current_ < actions_.size() && started_) actions_[current_]->stop();
    ActionInterval::stop();
}

float Sequence::timeToNextEvent() const
{
    if (finished_) return std::numeric_limits<float>::infinity();
    // Between steps this is a sequence without parts: its next step ends it, so that step is due
    // at once.
    if (current_ >= actions_.size() || !started_) return 0;
    return actions_[current_]->timeToNextEvent();
}

bool Sequence::hasInstantPart() const
{
    return std::any_of(actions_.begin(), actions_.end(),
                       [](const auto& a) { return a->hasInstantPart(); });
}

RefPtr<Action> Sequence::clone() const
{
    bool ok;
    auto parts = mapParts(
        actions_, [](const auto& p) { return p->clone(); }, ok);
    return create(std::move(parts));
}

RefPtr<Action> Sequence::reverse() const
{
    // Both the order and each part are reversed: move by (10, 0), then turn by 90 becomes turn by
    // -90, then move by (-10, 0). A part such as MoveTo, which has no reverse, makes the result
    // null.
    std::vector<RefPtr<FiniteTimeAction>> backwards(actions_.rbegin(), actions_.rend());
    bool ok;
    auto parts = mapParts(
        backwards, [](const auto& p) { return p->reverse(); }, ok);
    if (!ok) return nullptr;
    return create(std::move(parts));
}

// --- spawn ---

Spawn::Spawn(std::vector<RefPtr<FiniteTimeAction>> actions)
    : ActionInterval(0), actions_(std::move(actions))
{
    std::erase(actions_, nullptr);
    for (const auto& a : actions_)
        duration_ = std::max(duration_, a->getDuration());
    done_.assign(actions_.size(), false);
}

RefPtr<Spawn> Spawn::create(std::vector<RefPtr<FiniteTimeAction>> actions)
{
    return RefPtr<Spawn>(new Spawn(std::move(actions)));
}

void Spawn::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    done_.assign(actions_.size(), false);
    for (auto& a : actions_)
        a->startWithTarget(target);
}

float Spawn::step(float dt)
{
    if (finished_) return dt;
    first_ = false;
    elapsed_ += dt;
    // What is left over is what the longest part did not use.
    float unused = dt;
    bool all = true;
    for (size_t i = 0; i < actions_.size(); ++i) {
        // An ended part is not stepped again while the longer ones go on.
        if (done_[i]) continue;
        const float u = actions_[i]->step(dt);
        // The stop has already reached the remaining parts through stop(), so they must not be
        // stepped any more.
        if (!target_) return 0;
        if (actions_[i]->isDone()) {
            done_[i] = true;
            // The smallest remainder wins. Parts of 0.3 s and 0.5 s stepped by 0.6 leave 0.3 and
            // 0.1, so 0.1 is returned. A part that ended in an earlier step has no say.
            unused = std::min(unused, u);
        } else {
            all = false;
        }
    }
    if (!all) return 0;
    finished_ = true;
    elapsed_ = duration_;
    return unused;
}

bool Spawn::isDone() const
{
    return finished_;
}

void Spawn::stop()
{
    // Parts that ended by themselves are left alone; the one being stepped is not marked done yet,
    // so it is stopped too.
    for (size_t i = 0; i < actions_.size(); ++i)
        if (!done_[i]) actions_[i]->stop();
    ActionInterval::stop();
}

float Spawn::timeToNextEvent() const
{
    float best = std::numeric_limits<float>::infinity();
    if (finished_) return best;
    for (size_t i = 0; i < actions_.size(); ++i)
        if (!done_[i]) best = std::min(best, actions_[i]->timeToNextEvent());
    return best;
}

bool Spawn::hasInstantPart() const
{
    return std::any_of(actions_.begin(), actions_.end(),
                       [](const auto& a) { return a->hasInstantPart(); });
}

RefPtr<Action> Spawn::clone() const
{
    bool ok;
    return create(mapParts(
        actions_, [](const auto& p) { return p->clone(); }, ok));
}

RefPtr<Action> Spawn::reverse() const
{
    bool ok;
    auto parts = mapParts(
        actions_, [](const auto& p) { return p->reverse(); }, ok);
    if (!ok) return nullptr;
    return create(std::move(parts));
}

// --- repeat ---

Repeat::Repeat(const RefPtr<FiniteTimeAction>& action, unsigned times)
    : ActionInterval(action ? action->getDuration() * static_cast<float>(times) : 0),
      inner_(action), times_(times)
{
}

RefPtr<Repeat> Repeat::create(const RefPtr<FiniteTimeAction>& action, unsigned times)
{
    return RefPtr<Repeat>(new Repeat(action, times));
}

void Repeat::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    done_ = 0;
    // One inner object serves all rounds and is started anew for each. A "by" action therefore
    // adds up: three rounds of (10, 0) move the node by 30.
    if (inner_ && times_ > 0) inner_->startWithTarget(target);
}

float Repeat::step(float dt)
{
    if (finished_) return dt;
    first_ = false;
    elapsed_ += dt;
    if (!inner_ || times_ == 0) {
        finished_ = true;
        // With nothing to run, the whole step is handed back to whatever follows.
        return dt;
    }
    float rest = dt;
    for (;;) {
        rest = inner_->step(rest);
        if (!target_) return 0;
        if (!inner_->isDone()) return 0;
        // Counted before the restart, so the last round is not followed by another start. With an
        // inner action of 0.5 s, step(1.2) finishes two rounds and puts 0.2 into the third. The
        // count also ends the loop for an inner action of no length, whose rounds all run in one
        // step.
        if (++done_ >= times_) break;
        inner_->startWithTarget(target_);
    }
    finished_ = true;
    elapsed_ = duration_;
    return rest;
}

bool Repeat::isDone() const
{
    return finished_;
}

void Repeat::stop()
{
    // Once the last round is over, the inner action has already ended and is not stopped again.
    if (inner_ && !finished_) inner_->stop();
    ActionInterval::stop();
}

float Repeat::timeToNextEvent() const
{
    if (finished_ || !inner_) return std::numeric_limits<float>::infinity();
    return inner_->timeToNextEvent();
}

RefPtr<Action> Repeat::clone() const
{
    return create(inner_ ? asFinite(inner_->clone()) : nullptr, times_);
}

RefPtr<Action> Repeat::reverse() const
{
    if (!inner_) return nullptr;
    RefPtr<FiniteTimeAction> r = asFinite(inner_->reverse());
    if (!r) return nullptr;
    return create(r, times_);
}

// --- repeat forever ---

RefPtr<RepeatForever> RepeatForever::create(const RefPtr<FiniteTimeAction>& action)
{
    return RefPtr<RepeatForever>(new RepeatForever(action));
}

void RepeatForever::startWithTarget(Node* target)
{
    Action::startWithTarget(target);
    if (inner_) inner_->startWithTarget(target);
}

float RepeatForever::step(float dt)
{
    // An endless action never has time to hand on, so it claims the whole step even with nothing
    // inside.
    if (!inner_) return 0;
    float rest = dt;
    for (;;) {
        rest = inner_->step(rest);
        if (!target_) return 0;
        if (!inner_->isDone()) return 0;
        // Restarted before the remaining time is looked at, so that between steps the inner action
        // is always a started one, which stop() and timeToNextEvent() rely on.
        inner_->startWithTarget(target_);
        // An inner action of no length runs once per step, not endlessly.
        if (inner_->getDuration() < kTimeEpsilon || rest <= 0) return 0;
    }
}

void RepeatForever::stop()
{
    if (inner_) inner_->stop();
    Action::stop();
}

float RepeatForever::timeToNextEvent() const
{
    if (!instantInside_) return std::numeric_limits<float>::infinity();
    // No null check is needed: instantInside_ is true only if there is an inner action.
    return inner_->timeToNextEvent();
}

RefPtr<Action> RepeatForever::clone() const
{
    return create(inner_ ? asFinite(inner_->clone()) : nullptr);
}

RefPtr<Action> RepeatForever::reverse() const
{
    if (!inner_) return nullptr;
    RefPtr<FiniteTimeAction> r = asFinite(inner_->reverse());
    if (!r) return nullptr;
    return create(r);
}

// --- instants ---

RefPtr<CallFunc> CallFunc::create(std::function<void()> fn)
{
    return RefPtr<CallFunc>(new CallFunc(std::move(fn)));
}

void CallFunc::execute()
{
    // Calling an empty std::function would throw; without a function the action simply does
    // nothing.
    if (fn_) fn_();
}

RefPtr<Action> CallFunc::clone() const
{
    // The copy gets its own std::function: objects captured by value are duplicated, while those
    // captured by pointer or reference are shared.
    return create(fn_);
}

RefPtr<CallFuncN> CallFuncN::create(std::function<void(Node*)> fn)
{
    return RefPtr<CallFuncN>(new CallFuncN(std::move(fn)));
}

void CallFuncN::execute()
{
    if (fn_) fn_(target_);
}

RefPtr<Action> CallFuncN::clone() const
{
    return create(fn_);
}

RefPtr<Show> Show::create()
{
    return RefPtr<Show>(new Show());
}

void Show::execute()
{
    target_->setVisible(true);
}

RefPtr<Action> Show::clone() const
{
    return create();
}

// Show and Hide set the flag rather than toggle it, so the reverse hides the node even if it was
// visible before.
RefPtr<Action> Show::reverse() const
{
    return Hide::create();
}

RefPtr<Hide> Hide::create()
{
    return RefPtr<Hide>(new Hide());
}

void Hide::execute()
{
    target_->setVisible(false);
}

RefPtr<Action> Hide::clone() const
{
    return create();
}

RefPtr<Action> Hide::reverse() const
{
    return Show::create();
}

// Has no reverse(), so a sequence or spawn containing it has none either.
RefPtr<RemoveSelf> RemoveSelf::create()
{
    return RefPtr<RemoveSelf>(new RemoveSelf());
}

void RemoveSelf::execute()
{
    // The clean-up can stop the composition this runs in before the call returns, so target_ may
    // be null afterwards. The action object itself lasts until the manager compacts its list,
    // after the update.
    target_->removeFromParentAndCleanup(true);
}

RefPtr<Action> RemoveSelf::clone() const
{
    return create();
}

} // namespace eng
