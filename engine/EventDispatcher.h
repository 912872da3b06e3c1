// Delivers touches and keys to listeners. Adding or removing listeners, or
// destroying their nodes, during a dispatch is safe: a removed listener is
// never called again, and new listeners join at the next event.
//
// Order: listeners bound to nodes of the running scene first, the node
// drawn on top first (several listeners of one node in the order they were
// added), then listeners of fixed priority, lower values first. A touch
// began is offered down that order until a swallowing listener claims it;
// moved, ended and cancelled go only to the listeners that claimed it,
// while their node is still running. Keys go to every listener, in the same
// order; nothing swallows a key. A scroll goes down the touch order to the
// first scroll listener that takes it, unless a modal touch listener
// (blocksScrolls) comes first. While a scene transition runs, only
// fixed-priority listeners hear new touches and keys.
//
// Keys are first offered to the key focus (engine/KeyFocus.h), which moves
// between and presses buttons; a key it uses reaches no listener. A touch
// began lets go of the key focus.
#pragma once

#include "engine/Event.h"

#include <map>
#include <memory>
#include <vector>

namespace eng {

class KeyFocus;

class EventDispatcher {
public:
    EventDispatcher();
    ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    // Bound to `node`: priority follows the node's place in the drawn tree.
    void addListenerWithSceneGraphPriority(const RefPtr<EventListener>& listener, Node* node);
    // Not bound to a node: asked after every scene-graph listener, lower
    // priority values first.
    void addListenerWithFixedPriority(const RefPtr<EventListener>& listener, int priority);
    void removeListener(EventListener* listener);
    void removeListenersForNode(Node* node);
    void pauseListenersForNode(Node* node);
    void resumeListenersForNode(Node* node);

    // Input from a backend; locations in design space.
    void touchBegan(int id, Vec2 location);
    void touchMoved(int id, Vec2 location);
    void touchEnded(int id, Vec2 location);
    void touchCancelled(int id, Vec2 location);
    // A wheel or touchpad scroll at `location` (see ScrollListener).
    void scrolled(Vec2 location, float amount);
    void keyPressed(KeyCode key);
    void keyReleased(KeyCode key);

    KeyFocus& keyFocus() { return *focus_; }
    // The nodes of the touch listeners that a touch could reach now, in the
    // order a touch began asks them, down to the first modal listener
    // (blocksScrolls, a dialog) included. Fixed-priority listeners have no
    // node and are left out.
    std::vector<Node*> reachableTouchNodes() const;

    size_t listenerCount() const;
    // Touches begun and not yet ended that some listener claimed.
    size_t activeTouchCount() const { return activeTouches_.size(); }

private:
    struct Entry {
        RefPtr<EventListener> listener;
        unsigned order = 0; // registration order
    };
    struct Active {
        Touch touch;
        std::vector<RefPtr<TouchListener>> claimedBy;
    };
    enum class Phase { Moved, Ended, Cancelled };

    template <class L> std::vector<RefPtr<L>> ordered(bool visibleOnly) const;
    static bool mayReceive(const EventListener* l, bool needsVisible);
    void followTouch(int id, Vec2 location, Phase phase);
    void compact();

    std::unique_ptr<KeyFocus> focus_;
    std::vector<Entry> listeners_;
    std::map<int, Active> activeTouches_;
    unsigned nextOrder_ = 0;
    int dispatching_ = 0;
    bool dirty_ = false;
};

} // namespace eng
