// Runs the actions of every node. Actions added or removed while actions
// are being stepped take effect safely (the step works on a snapshot).
#pragma once

#include "engine/Action.h"

#include <vector>

namespace eng {

class Node;

class ActionManager {
public:
    void addAction(const RefPtr<Action>& action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeAllActionsFromTarget(Node* target);
    void removeActionByTag(int tag, Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    size_t numberOfRunningActions(const Node* target) const;
    size_t totalRunningActions() const;

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);

    void update(float dt);
    // Seconds until the earliest unpaused action ends or fires an instant part.
    float timeToNextEvent() const;

private:
    struct Entry {
        RefPtr<Action> action;
        Node* target;
        bool paused;
        bool removed;
    };
    std::vector<Entry> entries_;
    std::vector<Node*> pausedTargets_;
    bool updating_ = false;
};

} // namespace eng
