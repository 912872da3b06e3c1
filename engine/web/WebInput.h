// Turns the page's input events into the engine's touches, keys and typed
// text, with the desktop's mapping:
//
//  - The left mouse button is touch 0 (moves count only while it is held,
//    also outside the canvas); each finger of a touch screen is a touch of
//    its own (ids from 1, the lowest free one). Touches are taken before
//    the browser makes mouse events or scrolls the page of them, so a tap
//    is one touch, not two.
//  - Positions are CSS pixels of the page (the canvas fills the window from
//    its top-left corner), turned into design space by the director's
//    letterbox mapping (its frame size is the canvas's CSS size).
//  - The wheel and a touchpad's two-finger scroll are scrolls at the
//    pointer, in wheel steps, for the table views.
//  - Escape is the back key; Enter, the arrows, Backspace, Space, Tab
//    (Shift+Tab: back) and the context-menu key have codes of their own; a
//    key is released as the key it was pressed as.
//  - While an edit box has the focus, keys edit it instead: typed
//    characters are inserted, Backspace deletes, Enter is its return key,
//    and Escape ends the editing (Tab ends it and moves the key focus on); text pasted on the page
//    (the browser's Ctrl+V) goes into it, up to its first line break.
#pragma once

#include "engine/Event.h"
#include "engine/Types.h"

#include <map>
#include <set>
#include <string>

namespace eng {

class Director;
class EventDispatcher;

class WebInput {
public:
    // The engine's key for a KeyboardEvent.key; Unknown for keys the game ignores.
    static KeyCode keyCode(const std::string& key, bool shift = false);

    // Listens to the page from now on; the objects must outlive the input.
    WebInput(Director& director, EventDispatcher& events);
    ~WebInput();
    WebInput(const WebInput&) = delete;
    WebInput& operator=(const WebInput&) = delete;

    // Cancels every touch that is down (the page was hidden under it).
    void cancelTouches();
    // While false (in the background) input is dropped.
    void setActive(bool active) { active_ = active; }

    // --- what the page's events come to (public for the listeners) ---
    bool mouse(int type, int button, float x, float y);
    bool touch(int type, long identifier, float x, float y);
    bool wheel(float x, float y, float steps);
    bool key(bool down, bool repeat, const std::string& key, bool ctrlOrMeta, bool shift);

private:
    Vec2 toDesign(float x, float y) const;
    struct Finger {
        int id;
        Vec2 last; // design space
    };
    Director& director_;
    EventDispatcher& events_;
    std::map<long, Finger> fingers_;
    bool mouseDown_ = false;
    Vec2 mouseLast_;
    std::set<std::string> editKeys_;          // pressed while an edit box had the focus
    std::map<std::string, KeyCode> heldKeys_; // the engine's key each held key was pressed as
    bool active_ = true;
};

} // namespace eng
