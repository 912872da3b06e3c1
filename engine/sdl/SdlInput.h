// Turns SDL input events into the engine's touches, keys and typed text.
//
//  - The left mouse button is touch 0 (moves count only while it is held);
//    each finger of a touch screen is a touch of its own (ids from 1). The
//    mouse events SDL makes up from fingers are ignored, so a tap is one
//    touch, not two.
//  - Positions are window points, turned into design space by the
//    director's letterbox mapping (its frame size is the window's).
//  - The mouse wheel and a touchpad's two-finger scroll are scrolls at the
//    pointer (in wheel steps; a flipped wheel is turned back), for the table
//    views.
//  - Escape and the Android Back key are the back key; Menu, Enter, the
//    arrows, Backspace and Space have codes of their own; Tab is Tab, and
//    BackTab with Shift held. A key's release gives the code its press gave.
//  - While an edit box has the focus, keys edit it instead: typed text is
//    inserted, Backspace deletes, Enter is its return key, Ctrl+V pastes,
//    and Escape ends the editing (as a phone's back key hides the keyboard);
//    Tab ends it too and then is Tab (or BackTab), for the key focus.
#pragma once

#include "engine/Event.h"
#include "engine/Types.h"

#include <SDL.h>

#include <map>
#include <set>

namespace eng {

class Director;
class EventDispatcher;

class SdlInput {
public:
    // The engine's key for an SDL key; Unknown for keys the game ignores.
    static KeyCode keyCode(SDL_Keycode key, SDL_Scancode scancode, Uint16 mod = 0);

    // Handles one event; true when it was input.
    bool handle(const SDL_Event& event, Director& director, EventDispatcher& events);
    // Cancels every touch that is down (the window went away under it).
    void cancelTouches(EventDispatcher& events);
    // Starts or stops SDL's text input to follow the edit box focus.
    void syncTextInput(Director& director);
    size_t touchesDown() const { return fingers_.size() + (mouseDown_ ? 1 : 0); }

private:
    bool handleKey(const SDL_KeyboardEvent& key, EventDispatcher& events);

    struct Finger {
        int id;
        Vec2 last; // design space
    };
    std::map<SDL_FingerID, Finger> fingers_;
    bool mouseDown_ = false;
    Vec2 mouseLast_;
    std::set<SDL_Keycode> editKeys_;          // pressed while an edit box had the focus
    std::map<SDL_Keycode, KeyCode> heldKeys_; // pressed, with the code their press gave
};

} // namespace eng
