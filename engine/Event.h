// Touches, keys and their listeners.
//
// One-by-one touch listeners: onTouchBegan returns true to claim a touch;
// only the claiming listener then gets moved/ended/cancelled for it. A
// swallowing listener that claims a touch hides it from the listeners
// behind. Listeners bound to a node are asked in scene-graph order: what is
// drawn on top is asked first. A touch began skips listeners of nodes that
// are not running or not visible (themselves or an ancestor); later phases
// and keys skip listeners of nodes that are not running. A scroll is
// offered like a touch began, to scroll listeners, until one takes it or a
// modal touch listener stops it.
#pragma once

#include "engine/Ref.h"
#include "engine/Types.h"

#include <functional>

namespace eng {

class Node;

class Touch {
public:
    int getId() const { return id_; }
    Vec2 getLocation() const { return location_; } // design space, origin bottom left
    Vec2 getPreviousLocation() const { return previous_; }
    Vec2 getStartLocation() const { return start_; }
    Vec2 getDelta() const { return location_ - previous_; }

    // Used by the dispatcher.
    void setTouchInfo(int id, Vec2 location, Vec2 previous, Vec2 start)
    {
        id_ = id, location_ = location, previous_ = previous, start_ = start;
    }

private:
    int id_ = 0;
    Vec2 location_, previous_, start_;
};

// Tab and BackTab (Shift+Tab) move the key focus between buttons
// (engine/KeyFocus.h); a game controller's buttons arrive as these keys too.
enum class KeyCode {
    Unknown,
    Back,
    Menu,
    Enter,
    Escape,
    Left,
    Right,
    Up,
    Down,
    Backspace,
    Space,
    Tab,
    BackTab
};

class EventListener : public Ref {
public:
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    Node* getNode() const { return node_; }

protected:
    friend class EventDispatcher;
    Node* node_ = nullptr; // cleared when the node is destroyed
    bool boundToNode_ = false;
    bool enabled_ = true;
    bool removed_ = false;
    bool paused_ = false; // its node is paused or not in the tree
    int fixedPriority_ = 0;
};

class TouchListener : public EventListener {
public:
    static RefPtr<TouchListener> create() { return RefPtr<TouchListener>(new TouchListener()); }
    std::function<bool(Touch*)> onTouchBegan;
    std::function<void(Touch*)> onTouchMoved;
    std::function<void(Touch*)> onTouchEnded;
    std::function<void(Touch*)> onTouchCancelled;
    bool swallowTouches = false;
    // A modal layer's listener: wheel scrolls stop here too, so nothing
    // under a dialog scrolls.
    bool blocksScrolls = false;
};

// Wheel and touchpad scrolls. `amount` is in wheel steps (a touchpad gives
// fractions), positive away from the user: towards what lies above.
// onScroll returns true when it took the scroll; nothing behind it gets it.
class ScrollListener : public EventListener {
public:
    static RefPtr<ScrollListener> create() { return RefPtr<ScrollListener>(new ScrollListener()); }
    std::function<bool(Vec2 location, float amount)> onScroll;
};

class KeyListener : public EventListener {
public:
    static RefPtr<KeyListener> create() { return RefPtr<KeyListener>(new KeyListener()); }
    std::function<void(KeyCode)> onKeyPressed;
    std::function<void(KeyCode)> onKeyReleased;
};

} // namespace eng
