// Runs the actions of every node. Actions added or removed while actions
// are being stepped take effect safely: removal only marks an entry, and an
// action added during a frame (by a timer, a call-back or another action)
// takes its first step in the next frame, so what it does never depends on
// how long the frame that started it was. A node is kept alive while its
// action steps (RemoveSelf may drop the last reference).
//
// The actions run in the order they started, in one list that is compacted
// in place. Each node's own actions are linked through the actions
// themselves, so the calls about one node (its clean-up, a start, a stop,
// pause and resume) look at that node's actions only, and a running action
// knows that it runs.
#pragma once

#include "engine/Action.h"

#include <cstdint>
#include <vector>

namespace eng {

class Node;

class ActionManager {
public:
    ActionManager() = default;
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    // Starts `action` on `target` (a running action is started as a clone).
    // Returns the action that runs.
    Action* addAction(const RefPtr<Action>& action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeAllActionsFromTarget(Node* target);
    void removeActionByTag(int tag, Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    size_t numberOfRunningActions(const Node* target) const;
    size_t totalRunningActions() const { return running_; }

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isTargetPaused(const Node* target) const;

    // The director brackets each frame with these; actions added in between
    // wait for the next frame's update.
    void beginFrame();
    void endFrame();

    void update(float dt);
    // Seconds until the earliest unpaused action ends or fires an instant part.
    float timeToNextEvent() const;

private:
    // A plain record, so that closing up the list copies it: the entry owns
    // one reference to its action until compaction hands it to dropped_.
    struct Entry {
        Action* action;
        Node* target;
        bool paused;
        bool removed;
        uint64_t frame; // frame it was added in (0: between frames)
    };
    // Marks the running `action` removed and unlinks it from its target;
    // the caller stops it.
    void markRemoved(Action* action);
    void compact();

    std::vector<Entry> entries_;
    std::vector<Action*> dropped_;   // each owned once, released after compaction
    size_t firstRemoved_ = SIZE_MAX; // entries before it are all running: compaction starts here
    size_t running_ = 0;
    uint64_t frame_ = 0;
    bool inFrame_ = false;
    int updating_ = 0;
    bool dirty_ = false;
};

} // namespace eng
