// Delivers touches and keys to listeners. Adding or removing listeners, or
// destroying their nodes, during a dispatch is safe: a removed listener is
// never called again, and new listeners join at the next event.
#pragma once

#include "engine/Event.h"

#include <map>
#include <vector>

namespace eng {

class EventDispatcher {
public:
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
    void keyPressed(KeyCode key);
    void keyReleased(KeyCode key);

    size_t listenerCount() const;

private:
    struct Entry {
        RefPtr<EventListener> listener;
        bool paused = false;
    };
    struct Active {
        Touch touch;
        std::vector<RefPtr<TouchListener>> claimedBy;
    };
    std::vector<Entry> listeners_;
    std::map<int, Active> activeTouches_;
    std::vector<RefPtr<TouchListener>> orderedTouchListeners() const;
    template <class F>
    void forEachKeyListener(F&& f);
};

} // namespace eng
