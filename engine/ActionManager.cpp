#include "engine/ActionManager.h"

#include "engine/Log.h"
#include "engine/Node.h"

#include <algorithm>
#include <limits>

namespace eng {

bool ActionManager::isRunning(const Action* action) const
{
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const Entry& e) { return !e.removed && e.action.get() == action; });
}

Action* ActionManager::addAction(const RefPtr<Action>& action, Node* target, bool paused)
{
    if (!action || !target) return nullptr;
    RefPtr<Action> run = action;
    // One action object runs on one node at a time; a second start gets a copy.
    if (isRunning(action.get())) run = action->clone();
    if (!run) return nullptr;
    run->startWithTarget(target);
    entries_.push_back(
        {run, target, paused || isTargetPaused(target), false, inFrame_ ? frame_ : 0});
    return run.get();
}

void ActionManager::removeAction(Action* action)
{
    for (Entry& e : entries_) {
        if (e.removed || e.action.get() != action) continue;
        e.removed = true;
        dirty_ = true;
        e.action->stop();
        break;
    }
    compact();
}

void ActionManager::removeAllActionsFromTarget(Node* target)
{
    for (size_t i = 0; i < entries_.size(); ++i) {
        Entry& e = entries_[i];
        if (e.removed || e.target != target) continue;
        e.removed = true;
        dirty_ = true;
        // stop() may restore a picture; it never adds actions, but index anyway.
        entries_[i].action->stop();
    }
    std::erase(pausedTargets_, target);
    compact();
}

void ActionManager::removeActionByTag(int tag, Node* target)
{
    for (Entry& e : entries_) {
        if (e.removed || e.target != target || e.action->getTag() != tag) continue;
        e.removed = true;
        dirty_ = true;
        e.action->stop();
        break;
    }
    compact();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const
{
    for (const Entry& e : entries_)
        if (!e.removed && e.target == target && e.action->getTag() == tag) return e.action.get();
    return nullptr;
}

size_t ActionManager::numberOfRunningActions(const Node* target) const
{
    return std::count_if(entries_.begin(), entries_.end(),
                         [&](const Entry& e) { return !e.removed && e.target == target; });
}

size_t ActionManager::totalRunningActions() const
{
    return std::count_if(entries_.begin(), entries_.end(),
                         [](const Entry& e) { return !e.removed; });
}

void ActionManager::pauseTarget(Node* target)
{
    if (!isTargetPaused(target)) pausedTargets_.push_back(target);
    for (Entry& e : entries_)
        if (e.target == target) e.paused = true;
}

void ActionManager::resumeTarget(Node* target)
{
    std::erase(pausedTargets_, target);
    for (Entry& e : entries_)
        if (e.target == target) e.paused = false;
}

bool ActionManager::isTargetPaused(const Node* target) const
{
    return std::find(pausedTargets_.begin(), pausedTargets_.end(), target) != pausedTargets_.end();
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
        Action* action = entries_[i].action.get();
        Node* target = entries_[i].target;
        RefPtr<Node> keep(target->referenceCount() > 0 ? target : nullptr);
        action->step(dt);
        // The vector may have grown during the step: index again.
        Entry& e = entries_[i];
        if (!e.removed && action->isDone()) {
            e.removed = true;
            dirty_ = true;
            action->stop();
        }
    }
    --updating_;
    compact();
}

void ActionManager::compact()
{
    if (updating_ > 0 || !dirty_) return;
    // Moving the removed entries out first: releasing an action can release
    // a node whose destructor calls back into this manager.
    std::vector<Entry> dropped;
    auto keepEnd = std::stable_partition(entries_.begin(), entries_.end(),
                                         [](const Entry& e) { return !e.removed; });
    if (keepEnd == entries_.end()) {
        dirty_ = false;
        return;
    }
    dropped.assign(std::make_move_iterator(keepEnd), std::make_move_iterator(entries_.end()));
    entries_.erase(keepEnd, entries_.end());
    dirty_ = false;
    ++updating_;
    dropped.clear();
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
