// The concrete actions. Each has a static create(); "by" actions and the
// compositions of them have a reverse().
#pragma once

#include "engine/Action.h"
#include "engine/SmallObjects.h"
#include "engine/Types.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace eng {

class Node;
class Sprite;
class ProgressBar;

class MoveTo : public ActionInterval {
public:
    static RefPtr<MoveTo> create(float duration, Vec2 to);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RefPtr<Action> clone() const override;

protected:
    MoveTo(float d, Vec2 to) : ActionInterval(d), to_(to) {}
    Vec2 from_, to_;
};

class MoveBy : public ActionInterval {
public:
    static RefPtr<MoveBy> create(float duration, Vec2 delta);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RefPtr<Action> clone() const override;
    RefPtr<Action> reverse() const override;

protected:
    MoveBy(float d, Vec2 delta) : ActionInterval(d), delta_(delta) {}
    Vec2 from_, delta_;
};

class ScaleTo : public ActionInterval {
public:
    static RefPtr<ScaleTo> create(float duration, float s) { return create(duration, s, s); }
    static RefPtr<ScaleTo> create(float duration, float sx, float sy);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RefPtr<Action> clone() const override;

protected:
    ScaleTo(float d, float sx, float sy) : ActionInterval(d), toX_(sx), toY_(sy) {}
    float fromX_ = 1, fromY_ = 1, toX_, toY_;
};

class ScaleBy : public ActionInterval {
public:
    static RefPtr<ScaleBy> create(float duration, float s) { return create(duration, s, s); }
    static RefPtr<ScaleBy> create(float duration, float sx, float sy);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RefPtr<Action> clone() const override;
    RefPtr<Action> reverse() const override;

protected:
    ScaleBy(float d, float sx, float sy) : ActionInterval(d), byX_(sx), byY_(sy) {}
    float fromX_ = 1, fromY_ = 1, byX_, byY_;
};

// Turns the short way round and ends on exactly the angle given.
class RotateTo : public ActionInterval {
public:
    static RefPtr<RotateTo> create(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RefPtr<Action> clone() const override;

protected:
    RotateTo(float d, float deg) : ActionInterval(d), to_(deg) {}
    float from_ = 0, to_;
};

class RotateBy : public ActionInterval {
public:
    static RefPtr<RotateBy> create(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RefPtr<Action> clone() const override;
    RefPtr<Action> reverse() const override;

protected:
    RotateBy(float d, float deg) : ActionInterval(d), by_(deg) {}
    float from_ = 0, by_;
};

class FadeTo : public ActionInterval {
public:
    static RefPtr<FadeTo> create(float duration, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RefPtr<Action> clone() const override;

protected:
    FadeTo(float d, uint8_t o) : ActionInterval(d), to_(o) {}
    uint8_t from_ = 255, to_;
};

class FadeIn : public FadeTo {
public:
    static RefPtr<FadeIn> create(float duration);
    RefPtr<Action> clone() const override;
    RefPtr<Action> reverse() const override;

protected:
    explicit FadeIn(float d) : FadeTo(d, 255) {}
};

class FadeOut : public FadeTo {
public:
    static RefPtr<FadeOut> create(float duration);
    RefPtr<Action> clone() const override;
    RefPtr<Action> reverse() const override;

protected:
    explicit FadeOut(float d) : FadeTo(d, 0) {}
};

class DelayTime : public ActionInterval {
public:
    static RefPtr<DelayTime> create(float duration);
    void update(float) override {}
    RefPtr<Action> clone() const override;
    RefPtr<Action> reverse() const override;

protected:
    explicit DelayTime(float d) : ActionInterval(d) {}
};

// Runs its parts one after the other; the time a part leaves unused goes to
// the next one within the same step. Each part starts when it is reached
// (a "by" part reads the node as the part before left it); an instant
// right after a part runs in the same step as that part's end.
class Sequence : public ActionInterval {
public:
    static RefPtr<Sequence> create(std::vector<RefPtr<FiniteTimeAction>> actions);
    // The usual form, Sequence::create({a, b}): the parts go straight into
    // the sequence's own list.
    static RefPtr<Sequence> create(std::initializer_list<RefPtr<FiniteTimeAction>> actions);
    void startWithTarget(Node* target) override;
    float step(float dt) override;
    bool isDone() const override;
    void stop() override;
    void update(float) override {}
    float timeToNextEvent() const override;
    bool hasInstantPart() const override;
    RefPtr<Action> clone() const override;
    RefPtr<Action> reverse() const override; // reversed parts in reverse order
protected:
    // Sequences are made by the hundred per turn: their parts' list comes
    // from the small-object blocks.
    using Parts =
        std::vector<RefPtr<FiniteTimeAction>, smallObjects::Allocator<RefPtr<FiniteTimeAction>>>;
    explicit Sequence(Parts actions);
    Parts actions_;
    size_t current_ = 0;
    bool started_ = false;
};

// Runs its parts together; ends with the longest.
class Spawn : public ActionInterval {
public:
    static RefPtr<Spawn> create(std::vector<RefPtr<FiniteTimeAction>> actions);
    void startWithTarget(Node* target) override;
    float step(float dt) override;
    bool isDone() const override;
    void stop() override;
    void update(float) override {}
    float timeToNextEvent() const override;
    bool hasInstantPart() const override;
    RefPtr<Action> clone() const override;
    RefPtr<Action> reverse() const override;

protected:
    explicit Spawn(std::vector<RefPtr<FiniteTimeAction>> actions);
    std::vector<RefPtr<FiniteTimeAction>> actions_;
    std::vector<bool> done_;
};

// Runs an action `times` times in a row.
class Repeat : public ActionInterval {
public:
    static RefPtr<Repeat> create(const RefPtr<FiniteTimeAction>& action, unsigned times);
    void startWithTarget(Node* target) override;
    float step(float dt) override;
    bool isDone() const override;
    void stop() override;
    void update(float) override {}
    float timeToNextEvent() const override;
    bool hasInstantPart() const override { return inner_ && inner_->hasInstantPart(); }
    RefPtr<Action> clone() const override;
    RefPtr<Action> reverse() const override;

protected:
    Repeat(const RefPtr<FiniteTimeAction>& action, unsigned times);
    RefPtr<FiniteTimeAction> inner_;
    unsigned times_, done_ = 0;
};

// Runs an action again and again. An inner action of no duration runs once
// per step. Its events are those of its instant parts; one without any
// (a pulse, a spin) never counts as an event.
class RepeatForever : public Action {
public:
    static RefPtr<RepeatForever> create(const RefPtr<FiniteTimeAction>& action);
    void startWithTarget(Node* target) override;
    float step(float dt) override;
    bool isDone() const override { return false; }
    void stop() override;
    float timeToNextEvent() const override;
    bool hasInstantPart() const override { return instantInside_; }
    RefPtr<Action> clone() const override;
    RefPtr<Action> reverse() const override;

protected:
    explicit RepeatForever(const RefPtr<FiniteTimeAction>& action)
        : inner_(action), instantInside_(action && action->hasInstantPart())
    {
    }
    RefPtr<FiniteTimeAction> inner_;
    // An action's parts are fixed when it is made; asked at every frame.
    const bool instantInside_;
};

class CallFunc : public ActionInstant {
public:
    static RefPtr<CallFunc> create(std::function<void()> fn);
    void execute() override;
    RefPtr<Action> clone() const override;
    RefPtr<Action> reverse() const override { return clone(); }

protected:
    explicit CallFunc(std::function<void()> fn) : fn_(std::move(fn)) {}
    std::function<void()> fn_;
};

// Call-back that receives the node running it.
class CallFuncN : public ActionInstant {
public:
    static RefPtr<CallFuncN> create(std::function<void(Node*)> fn);
    void execute() override;
    RefPtr<Action> clone() const override;
    RefPtr<Action> reverse() const override { return clone(); }

protected:
    explicit CallFuncN(std::function<void(Node*)> fn) : fn_(std::move(fn)) {}
    std::function<void(Node*)> fn_;
};

class Show : public ActionInstant {
public:
    static RefPtr<Show> create();
    void execute() override;
    RefPtr<Action> clone() const override;
    RefPtr<Action> reverse() const override;
};

class Hide : public ActionInstant {
public:
    static RefPtr<Hide> create();
    void execute() override;
    RefPtr<Action> clone() const override;
    RefPtr<Action> reverse() const override;
};

// Removes the node from its parent, with clean-up (safe: the node stays
// alive until the action machinery lets go of it). The clean-up stops the
// rest of the action that ran it.
class RemoveSelf : public ActionInstant {
public:
    static RefPtr<RemoveSelf> create();
    void execute() override;
    RefPtr<Action> clone() const override;
};

// A frame animation: pictures shown one after the other on a Sprite.
struct Animation {
    std::vector<std::string> frames; // picture file names
    float delayPerUnit = 0.1f;       // seconds each frame is shown
    bool restoreOriginalFrame = false;
};

// Frame i of n is shown from i * delayPerUnit on; with restoreOriginalFrame
// the sprite gets back the picture it had before, at the end or when the
// animation is stopped early. On a node that is not a Sprite it only waits.
class Animate : public ActionInterval {
public:
    static RefPtr<Animate> create(const Animation& animation);
    void startWithTarget(Node* target) override; // target must be a Sprite
    void update(float t) override;
    void stop() override;
    RefPtr<Action> clone() const override;

protected:
    explicit Animate(const Animation& a);
    Animation animation_;
    std::string originalFrame_;
    Sprite* sprite_ = nullptr;
    int shown_ = -1;
};

// Moves a ProgressBar's percentage (0 to 100) to a value; on another kind
// of node it only waits.
class ProgressTo : public ActionInterval {
public:
    static RefPtr<ProgressTo> create(float duration, float percent);
    void startWithTarget(Node* target) override; // target must be a ProgressBar
    void update(float t) override;
    RefPtr<Action> clone() const override;

protected:
    ProgressTo(float d, float p) : ActionInterval(d), to_(p) {}
    ProgressBar* bar_ = nullptr;
    float from_ = 0, to_;
};

} // namespace eng
