// Timers per target, and the per-frame update.
//
// Firing rule for long frames: a timer fires once for every whole interval
// that has elapsed, catching up within one update (each call is passed the
// interval as its dt), up to its repeat count. So a 0.1 s timer fires 3
// times in a 0.35 s frame and the remaining 0.05 s carries over. Results
// therefore do not depend on the frame length, which lets the headless
// clock jump from event to event. An interval of 0 fires once per frame
// with the frame's dt. A delay postpones the first firing (which is passed
// the delay); later firings follow every interval after it. A time within
// kTimeEpsilon of an interval counts as reaching it, so 15 frames of 1/60 s
// fire a 0.25 s timer whatever the rounding of their sum.
//
// Safe under the feet of the traversal: a call-back may unschedule itself
// or any other timer, or schedule new ones; new timers start counting from
// the next update. A timer's target is kept alive while its call-back runs,
// and a timer whose target was destroyed without unscheduling never fires.
#pragma once

#include "engine/Ref.h"

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class Scheduler {
public:
    static constexpr unsigned kRepeatForever = ~0u;

    Scheduler();
    ~Scheduler();

    // repeat = extra firings after the first; delay = time before the first.
    // Scheduling an existing (target, key) updates its interval only.
    void schedule(Ref* target, const std::string& key, std::function<void(float)> fn,
                  float interval, unsigned repeat = kRepeatForever, float delay = 0,
                  bool paused = false);
    void scheduleOnce(Ref* target, const std::string& key, std::function<void(float)> fn,
                      float delay);
    void unschedule(Ref* target, const std::string& key);
    void unscheduleAll(Ref* target); // timers and the per-frame update
    bool isScheduled(Ref* target, const std::string& key) const;

    // Per-frame update of a target (called before timers, in order of registration).
    void scheduleUpdate(Ref* target, std::function<void(float)> fn, bool paused = false);
    void unscheduleUpdate(Ref* target);

    void pauseTarget(Ref* target);
    void resumeTarget(Ref* target);
    bool isTargetPaused(Ref* target) const;

    // Advances every timer by dt.
    void update(float dt);

    // Seconds until the earliest unpaused timer fires; +inf when none.
    // Per-frame updates do not count as events.
    float timeToNextEvent() const;
    // True when an unpaused per-frame update or interval-0 timer is due
    // every frame (the headless clock then steps frame by frame).
    bool hasPerFrameUpdates() const;

    size_t timerCount() const;

private:
    struct Timer;
    struct UpdateEntry;
    Timer* findTimer(Ref* target, const std::string& key) const;
    void fire(Timer& t, float dt);
    static void countTimer(Ref* target);
    static void uncount(Ref* target, const std::shared_ptr<bool>& alive);
    static bool holdsNone(const Ref* target);
    void unpause(Ref* target);
    void compact();

    std::vector<std::unique_ptr<Timer>> timers_;
    std::vector<std::unique_ptr<UpdateEntry>> updates_;
    std::vector<Ref*> pausedTargets_;
    int updating_ = 0;   // nesting depth of update()
    bool dirty_ = false; // entries marked removed wait for compact()
};

} // namespace eng
