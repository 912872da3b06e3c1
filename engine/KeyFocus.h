// The key focus: a visible mark on one button (or text box) of the screen
// that keys move and press, so that menus and dialogs can be used without a
// pointer.
//
// The stops it moves between are the buttons, text boxes and sliders a
// touch could reach now: the shown, enabled ones above the topmost modal layer (an open
// dialog), or the whole screen's when no dialog is open; those scrolled out
// of a table's box are left out, and of buttons stacked on one place only
// the topmost counts. They come in reading order: the top row first, left
// to right within a row.
//
// Keys are offered here before any key listener; a key used here (its
// press and its release) goes no further:
//  - Tab and BackTab move to the next and the previous button, round the
//    ends; the first Tab takes the first button, the first BackTab the last.
//    A step that would leave a list (a table view) that can scroll further
//    that way scrolls it by a row instead and moves into the row shown.
//  - The arrows do the same (Down and Right: next; Up and Left: previous),
//    unless a layer that owns the arrow keys can be reached (a board with a
//    cursor): then they are that layer's and the focus lets go. On a
//    focused slider, Left and Right move its value by a tenth of its range.
//  - Enter and Space press the focused button: it shows its pressed look
//    while the key is down and fires when the key is let go, as a release
//    inside it does. On a text box they begin the editing (the keys then
//    type into it; Tab or Escape end it).
//  - The back key is never taken.
// A touch lets go of the focus (the player took up the pointer again). A
// stop that can no longer be reached (a dialog opened over it, hidden,
// disabled, removed) has no focus; the next Tab starts from the first.
#pragma once

#include "engine/Event.h"

#include <set>
#include <vector>

namespace eng {

class EventDispatcher;
class ImageButton;
class Node;

class KeyFocus {
public:
    explicit KeyFocus(EventDispatcher& events) : events_(events) {}

    // True when the key was used here.
    bool keyPressed(KeyCode key);
    bool keyReleased(KeyCode key);

    // The button or text box that has the focus and can be reached, or nullptr.
    Node* focused() const;
    // The stops the focus moves between now, in reading order.
    std::vector<Node*> stops() const;
    // Whether a layer that owns the arrow keys can be reached now.
    bool arrowsOwned() const;
    // Lets go of the focus (and of a press held by a key).
    void clear();

private:
    struct Reach {
        std::vector<Node*> stops;
        bool arrowsOwned = false;
    };
    Reach reach() const;
    void focus(Node* stop);
    // Moves `step` stops on (round the ends); false when there is none.
    bool move(const std::vector<Node*>& stops, int step);
    // When the step from stops[index] would leave its table while the table
    // can scroll on that way: scrolls it a row and gives the stop that the
    // step reaches now (nullptr: no table, or its end).
    Node* scrollTable(const std::vector<Node*>& stops, long index, int step);

    EventDispatcher& events_;
    WeakPtr<Node> focused_;
    WeakPtr<Node> pressed_; // pressed by pressKey_, acts on its release
    KeyCode pressKey_ = KeyCode::Unknown;
    std::set<KeyCode> taken_; // pressed keys used here: their releases are too
};

} // namespace eng
