/*
 * Runs timed and per-frame call-backs on behalf of target objects. update() calls the per-frame
 * entries first, then adds dt to the timers and hands those that are due to fire(). Both kinds of
 * entry leave in the same way: unscheduling only marks them, and compact() erases marked or dead
 * ones once no update() is running, so that the loops never lose an element underfoot. Counters
 * kept in the target itself (timersHeld_, pausedIn_) let calls for a target without entries or
 * pauses skip the search through the lists.
 */
#include "engine/Scheduler.h"

#include "engine/Types.h"

#include <algorithm>

namespace eng {

// While inDelay is set, elapsed counts towards delay, afterwards towards interval. The flag behind
// alive is shared with the target, so live() can still be asked when the target is gone and the
// raw pointer must not be followed.
struct Scheduler::Timer {
    Ref* target;
    std::shared_ptr<bool> alive; // null for a target-less timer
    std::string key;
    std::function<void(float)> fn;
    float interval;
    unsigned repeat;
    float delay;
    double elapsed = 0; // double: long runs add many small frames
    unsigned fired = 0;
    bool inDelay;
    bool paused;
    bool removed = false;

    bool live() const { return !removed && (!alive || *alive); }
};

struct Scheduler::UpdateEntry {
    Ref* target;
    std::shared_ptr<bool> alive;
    std::function<void(float)> fn;
    bool paused;
    bool removed = false;

    bool live() const { return !removed && (!alive || *alive); }
};

namespace {

std::shared_ptr<bool> aliveFlagOf(Ref* target)
{
    return target ? target->aliveFlag() : nullptr;
}

// Keeps a counted target alive while its call-back runs (a call-back may
// remove its own node from the tree). Objects never held by a RefPtr are
// left alone.
RefPtr<Ref> guard(Ref* target)
{
    return (target && target->referenceCount() > 0) ? RefPtr<Ref>(target) : RefPtr<Ref>();
}

constexpr uint16_t kManyTimers = UINT16_MAX; // a count that reached this stays

} // namespace

void Scheduler::countTimer(Ref* target)
{
    // The count stops at its ceiling instead of wrapping to 0, because holdsNone() takes a 0 as
    // proof that there is nothing to search for.
    if (target && target->timersHeld_ != kManyTimers) ++target->timersHeld_;
}

// An entry leaves: its target (when it still lives) holds one fewer.
void Scheduler::uncount(Ref* target, const std::shared_ptr<bool>& alive)
{
    // The flag is asked before the pointer is followed, since the entry may have outlived its
    // target.
    if (!target || (alive && !*alive)) return;
    if (target->timersHeld_ != kManyTimers && target->timersHeld_ > 0) --target->timersHeld_;
}

bool Scheduler::holdsNone(const Ref* target)
{
    // A null target has no counter, so the answer is false and the callers go through the lists.
    return target && target->timersHeld_ == 0;
}

void Scheduler::unpause(Ref* target)
{
    if (!target || target->pausedIn_ == 0) return;
    const auto it = std::find(pausedTargets_.begin(), pausedTargets_.end(), target);
    if (it == pausedTargets_.end()) return;
    pausedTargets_.erase(it);
    --target->pausedIn_;
}

Scheduler::Scheduler() = default;
// Defined here, where Timer and UpdateEntry are complete; the unique_ptrs in the lists could not
// delete them from the header's forward declarations.
Scheduler::~Scheduler() = default;

Scheduler::Timer* Scheduler::findTimer(Ref* target, const std::string& key) const
{
    // Asking live() keeps a removed timer that still awaits compact() from blocking its key, and a
    // dead target's timer from matching a new object at the same address.
    for (const auto& t : timers_)
        if (t->target == target && t->live() && t->key == key) return t.get();
    return nullptr;
}

void Scheduler::schedule(Ref* target, const std::string& key, std::function<void(float)> fn,
                         float interval, unsigned repeat, float delay, bool paused)
{
    interval = std::max(0.0f, interval);
    if (Timer* existing = findTimer(target, key)) {
        // The new call-back, repeat, delay and pause are dropped and the time already waited is
        // kept: a timer 0.4 s into a 1 s interval that is set to 0.5 s fires 0.1 s later.
        existing->interval = interval;
        return;
    }
    auto t = std::make_unique<Timer>();
    t->target = target;
    t->alive = aliveFlagOf(target);
    t->key = key;
    t->fn = std::move(fn);
    t->interval = interval;
    t->repeat = repeat;
    t->delay = std::max(0.0f, delay);
    // A one-shot without delay and an interval-0 timer with a delay wait
    // for the delay; a repeating timer's first wait is its interval.
    t->inDelay = delay > 0;
    // A target that was paused earlier passes its pause on to timers added later.
    t->paused = paused || isTargetPaused(target);
    timers_.push_back(std::move(t));
    countTimer(target);
}

void Scheduler::scheduleOnce(Ref* target, const std::string& key, std::function<void(float)> fn,
                             float delay)
{
    // With repeat 0 the first firing is also the last. It is passed the delay, or the frame's dt
    // when there is no delay.
    schedule(target, key, std::move(fn), 0, 0, delay);
}

void Scheduler::unschedule(Ref* target, const std::string& key)
{
    if (Timer* t = findTimer(target, key)) {
        t->removed = true;
        dirty_ = true;
        compact();
    }
}

void Scheduler::unscheduleAll(Ref* target)
{
    // Comes before the early return, because a target can be paused here without holding any
    // entry.
    unpause(target);
    if (holdsNone(target)) return;
    for (auto& t : timers_)
        if (t->target == target) t->removed = true, dirty_ = true;
    for (auto& u : updates_)
        if (u->target == target) u->removed = true, dirty_ = true;
    compact();
}

bool Scheduler::isScheduled(Ref* target, const std::string& key) const
{
    return findTimer(target, key) != nullptr;
}

void Scheduler::scheduleUpdate(Ref* target, std::function<void(float)> fn, bool paused)
{
    // A second registration is ignored, call-back included. An entry marked removed does not
    // count, so a target can unschedule and register again within one update.
    for (auto& u : updates_)
        if (u->target == target && u->live()) return; // one per target
    auto u = std::make_unique<UpdateEntry>();
    u->target = target;
    u->alive = aliveFlagOf(target);
    u->fn = std::move(fn);
    u->paused = paused || isTargetPaused(target);
    updates_.push_back(std::move(u));
    countTimer(target);
}

void Scheduler::unscheduleUpdate(Ref* target)
{
    if (holdsNone(target)) return;
    for (auto& u : updates_)
        if (u->target == target) u->removed = true, dirty_ = true;
    compact();
}

void Scheduler::pauseTarget(Ref* target)
{
    if (!isTargetPaused(target)) {
        pausedTargets_.push_back(target);
        if (target && target->pausedIn_ != UINT8_MAX) ++target->pausedIn_;
    }
    if (holdsNone(target)) return;
    for (auto& t : timers_)
        if (t->target == target) t->paused = true;
    for (auto& u : updates_)
        if (u->target == target) u->paused = true;
}

void Scheduler::resumeTarget(Ref* target)
{
    unpause(target);
    if (holdsNone(target)) return;
    for (auto& t : timers_)
        if (t->target == target) t->paused = false;
    for (auto& u : updates_)
        if (u->target == target) u->paused = false;
}

bool Scheduler::isTargetPaused(Ref* target) const
{
    // pausedIn_ counts the paused lists a target stands in, so 0 settles the question, while any
    // other value still needs the search of this scheduler's own list.
    if (target && target->pausedIn_ == 0) return false;
    return std::find(pausedTargets_.begin(), pausedTargets_.end(), target) != pausedTargets_.end();
}

// With repeat = 2 the calls find fired at 0, 1 and 2, and the third one meets fired >= repeat: a
// timer runs repeat + 1 times in all.
void Scheduler::fire(Timer& t, float dt)
{
    // The last firing takes the timer out first, so that its call-back may
    // schedule the same key afresh.
    if (t.repeat != kRepeatForever && t.fired >= t.repeat) t.removed = true, dirty_ = true;
    ++t.fired;
    RefPtr<Ref> keep = guard(t.target);
    t.fn(dt);
}

void Scheduler::update(float dt)
{
    // A depth and not a flag, so that an update() called from a call-back does not let compact()
    // erase entries the outer loop is still using.
    ++updating_;

    // Entries added by call-backs sit past these counts and wait for the
    // next update.
    const size_t updateCount = updates_.size();
    for (size_t i = 0; i < updateCount; ++i) {
        // The entry's own address is taken because a call-back that schedules something may move
        // the vector's storage; the entry itself stays where it is.
        UpdateEntry* u = updates_[i].get();
        if (u->paused || !u->live()) continue;
        RefPtr<Ref> keep = guard(u->target);
        u->fn(dt);
    }

    const size_t timerCount = timers_.size();
    for (size_t i = 0; i < timerCount; ++i) {
        Timer* t = timers_[i].get();
        // A paused timer gains no time, so it resumes with the wait it had left.
        if (t->paused) continue;
        if (!t->live()) {
            t->removed = true, dirty_ = true;
            continue;
        }
        t->elapsed += dt;
        if (t->inDelay) {
            if (t->elapsed + kTimeEpsilon < t->delay) continue;
            // What exceeds the delay counts towards the first interval. With delay 0.5, interval
            // 0.2 and 0.95 s elapsed, the delay firing leaves 0.45, the loop below fires twice and
            // 0.05 carries over.
            t->elapsed -= t->delay;
            t->inDelay = false;
            fire(*t, t->delay);
            if (t->interval <= 0) {
                t->elapsed = 0; // the firing used this frame
                continue;
            }
        } else if (t->interval <= 0) {
            t->elapsed = 0;
            fire(*t, dt);
            continue;
        }
        // Liveness and pause are asked again before each firing, since the call-back just run may
        // have removed or paused this very timer.
        while (t->live() && !t->paused && t->elapsed + kTimeEpsilon >= t->interval) {
            t->elapsed -= t->interval;
            fire(*t, t->interval);
        }
    }

    --updating_;
    compact();
}

void Scheduler::compact()
{
    if (updating_ > 0 || !dirty_) return;
    std::erase_if(timers_, [](const auto& t) {
        if (t->live()) return false;
        // Each entry was counted once when it was added and is uncounted only here, so an entry
        // that is marked but not yet erased still keeps its target's count above 0.
        uncount(t->target, t->alive);
        return true;
    });
    std::erase_if(updates_, [](const auto& u) {
        if (u->live()) return false;
        uncount(u->target, u->alive);
        return true;
    });
    dirty_ = false;
}

float Scheduler::timeToNextEvent() const
{
    double best = std::numeric_limits<double>::infinity();
    for (const auto& t : timers_) {
        if (t->paused || !t->live()) continue;
        double wait;
        if (t->inDelay)
            wait = t->delay - t->elapsed;
        else if (t->interval <= 0)
            wait = 0;
        else
            wait = t->interval - t->elapsed;
        // An overdue timer gives 0 and not a negative wait; with no timer running the infinity
        // stays.
        best = std::min(best, std::max(0.0, wait));
    }
    return static_cast<float>(best);
}

bool Scheduler::hasPerFrameUpdates() const
{
    for (const auto& u : updates_)
        if (!u->paused && u->live()) return true;
    // A timer with interval 0 that is still in its delay is left out: until the delay ends it is
    // an event with a known time, which timeToNextEvent() reports.
    for (const auto& t : timers_)
        if (!t->paused && t->live() && !t->inDelay && t->interval <= 0) return true;
    return false;
}

size_t Scheduler::timerCount() const
{
    return std::count_if(timers_.begin(), timers_.end(), [](const auto& t) { return t->live(); });
}

} // namespace eng
