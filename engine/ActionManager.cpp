#include "engine/ActionManager.h"

#include "engine/Node.h"

#include <algorithm>
#include <limits>

namespace eng {

ActionManager::~ActionManager()
{
    // Nodes that outlive the manager must not point at its actions.
    for (Entry& e : entries_) {
        if (e.removed) continue;
        e.target->actions_ = {};
        e.action->running_ = false;
    }
    for (Entry& e : entries_)
        e.action->release();
    for (Action* a : dropped_)
        a->release();
}

Action* ActionManager::addAction(const RefPtr<Action>& action, Node* target, bool paused)
{
    if (!action || !target) return nullptr;
    RefPtr<Action> run = action;
    // One action object runs on one node at a time; a second start gets a copy.
    if (action->running_) run = action->clone();
    if (!run) return nullptr;
    run->startWithTarget(target);
    Action* a = run.get();
    a->running_ = true;
    a->slot_ = static_cast<uint32_t>(entries_.size());
    Node::ActionList& list = target->actions_;
    a->prevOfTarget_ = list.last;
    a->nextOfTarget_ = nullptr;
    (list.last ? list.last->nextOfTarget_ : list.first) = a;
    list.last = a;
    list.owner = this;
    ++running_;
    a->retain(); // the entry's own reference
    entries_.push_back({a, target, paused || list.paused, false, inFrame_ ? frame_ : 0});
    return a;
}

void ActionManager::markRemoved(Action* a)
{
    entries_[a->slot_].removed = true;
    firstRemoved_ = std::min<size_t>(firstRemoved_, a->slot_);
    dirty_ = true;
    --running_;
    a->running_ = false;
    Node::ActionList& list = entries_[a->slot_].target->actions_;
    (a->prevOfTarget_ ? a->prevOfTarget_->nextOfTarget_ : list.first) = a->nextOfTarget_;
    (a->nextOfTarget_ ? a->nextOfTarget_->prevOfTarget_ : list.last) = a->prevOfTarget_;
    a->prevOfTarget_ = a->nextOfTarget_ = nullptr;
    if (!list.first) list.owner = nullptr;
}

void ActionManager::removeAction(Action* action)
{
    if (!action || !action->running_) return;
    ActionManager* owner = action->getTarget() ? action->getTarget()->actions_.owner : nullptr;
    if (owner && owner != this) return owner->removeAction(action);
    if (action->slot_ >= entries_.size() || entries_[action->slot_].action != action) return;
    markRemoved(action);
    action->stop();
    compact();
}

void ActionManager::removeAllActionsFromTarget(Node* target)
{
    Node::ActionList& list = target->actions_;
    list.paused = false;
    if (!list.first) return;
    // A node of another world (its clean-up may run while this one is current).
    if (list.owner != this) return list.owner->removeAllActionsFromTarget(target);
    // Each is stopped once it is unlinked: stop() may restore a picture.
    while (Action* a = list.first) {
        markRemoved(a);
        a->stop();
    }
    compact();
}

void ActionManager::removeActionByTag(int tag, Node* target)
{
    ActionManager* owner = target->actions_.owner;
    if (owner && owner != this) return owner->removeActionByTag(tag, target);
    for (Action* a = target->actions_.first; a; a = a->nextOfTarget_) {
        if (a->getTag() != tag) continue;
        markRemoved(a);
        a->stop();
        break;
    }
    compact();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const
{
    for (Action* a = target->actions_.first; a; a = a->nextOfTarget_)
        if (a->getTag() == tag) return a;
    return nullptr;
}

size_t ActionManager::numberOfRunningActions(const Node* target) const
{
    size_t n = 0;
    for (Action* a = target->actions_.first; a; a = a->nextOfTarget_)
        ++n;
    return n;
}

void ActionManager::pauseTarget(Node* target)
{
    ActionManager* owner = target->actions_.owner;
    if (owner && owner != this) return owner->pauseTarget(target);
    target->actions_.paused = true;
    for (Action* a = target->actions_.first; a; a = a->nextOfTarget_)
        entries_[a->slot_].paused = true;
}

void ActionManager::resumeTarget(Node* target)
{
    ActionManager* owner = target->actions_.owner;
    if (owner && owner != this) return owner->resumeTarget(target);
    target->actions_.paused = false;
    for (Action* a = target->actions_.first; a; a = a->nextOfTarget_)
        entries_[a->slot_].paused = false;
}

bool ActionManager::isTargetPaused(const Node* target) const
{
    return target->actions_.paused;
}

void ActionManager::beginFrame()
{
    ++frame_;
    inFrame_ = true;
}

void ActionManager::endFrame()
{
    inFrame_ = false;
}

void ActionManager::update(float dt)
{
    ++updating_;
    const size_t count = entries_.size(); // later entries were added during this update
    for (size_t i = 0; i < count; ++i) {
        {
            const Entry& e = entries_[i];
            if (e.removed || e.paused || (e.frame != 0 && e.frame == frame_ && inFrame_)) continue;
        }
        Action* action = entries_[i].action;
        Node* target = entries_[i].target;
        RefPtr<Node> keep(target->referenceCount() > 0 ? target : nullptr);
        action->step(dt);
        // The vector may have grown during the step: index again.
        if (!entries_[i].removed && action->isDone()) {
            markRemoved(action);
            action->stop();
        }
    }
    --updating_;
    compact();
}

void ActionManager::compact()
{
    if (updating_ > 0 || !dirty_) return;
    dirty_ = false;
    // The long-lived actions (spins, pulses) come first; the short-lived
    // ones that end are mostly near the back.
    size_t kept = std::min(firstRemoved_, entries_.size());
    for (size_t i = kept; i < entries_.size(); ++i) {
        Entry& e = entries_[i];
        if (e.removed) {
            dropped_.push_back(e.action);
            continue;
        }
        if (kept != i) entries_[kept] = e;
        entries_[kept].action->slot_ = static_cast<uint32_t>(kept);
        ++kept;
    }
    entries_.resize(kept);
    firstRemoved_ = SIZE_MAX;
    // Released only now: releasing an action can release a node whose
    // destructor calls back into this manager.
    ++updating_;
    for (size_t i = 0; i < dropped_.size(); ++i)
        dropped_[i]->release(); // may remove more, which wait for the next round
    dropped_.clear();
    --updating_;
    compact();
}

float ActionManager::timeToNextEvent() const
{
    float best = std::numeric_limits<float>::infinity();
    for (const Entry& e : entries_)
        if (!e.removed && !e.paused) best = std::min(best, e.action->timeToNextEvent());
    return std::max(0.0f, best);
}

} // namespace eng
