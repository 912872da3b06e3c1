// Actions: timed changes applied to a node.
//
// Timing is exact: step(dt) consumes at most what the action still needs
// and returns the time it did not use, so a sequence hands the rest of a
// frame to its next part and ends when its parts add up to, whatever the
// frame length. An interval action's last update is always update(1), so a
// move ends exactly on its target. Instant actions (call-backs) run once.
// An action reaches its end when its elapsed time is within kTimeEpsilon
// of its duration.
#pragma once

#include "engine/Ref.h"

#include <cstdint>
#include <limits>

namespace eng {

class Node;

class Action : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    virtual void startWithTarget(Node* target);
    // Advances by dt; returns the part of dt not used (0 unless done).
    virtual float step(float dt) = 0;
    virtual bool isDone() const = 0;
    virtual void stop();
    // A fresh copy, not started.
    virtual RefPtr<Action> clone() const = 0;
    // The opposite action for "by" actions and their compositions; nullptr
    // where there is none.
    virtual RefPtr<Action> reverse() const { return nullptr; }
    // Seconds until this action next changes something observable: its end,
    // or its next instant part. +inf for endless ones without events.
    virtual float timeToNextEvent() const = 0;
    // True when an instant part (a call-back, show, hide, remove) is inside.
    virtual bool hasInstantPart() const { return false; }

    Node* getTarget() const { return target_; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

protected:
    Node* target_ = nullptr; // valid while running: a node stops its actions on clean-up
    int tag_ = kInvalidTag;

private:
    friend class ActionManager;
    // Kept by the action manager while this action runs: its place in the
    // manager's list and its neighbours among its target's actions.
    bool running_ = false;
    uint32_t slot_ = 0;
    Action* prevOfTarget_ = nullptr;
    Action* nextOfTarget_ = nullptr;
};

// An action with a duration (0 for instants).
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration_; }

protected:
    float duration_ = 0;
};

// Interpolates over its duration: update(t) with t from 0 to 1.
class ActionInterval : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    float step(float dt) override;
    bool isDone() const override;
    float timeToNextEvent() const override;
    float getElapsed() const { return static_cast<float>(elapsed_); }
    // Called with the eased fraction; t == 1 on the last step.
    virtual void update(float t) = 0;

protected:
    explicit ActionInterval(float duration);
    double elapsed_ = 0; // double: frames summed in float would drift from one jump
    bool first_ = true;
    bool finished_ = false;
};

// Happens at once (show, hide, call-back, remove).
class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    float step(float dt) override;
    bool isDone() const override { return done_; }
    float timeToNextEvent() const override
    {
        return done_ ? std::numeric_limits<float>::infinity() : 0;
    }
    bool hasInstantPart() const override { return true; }
    virtual void execute() = 0;

protected:
    bool done_ = false;
};

} // namespace eng
