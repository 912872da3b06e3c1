// Game controllers, through SDL's game controller API, as the engine's keys:
// the game sees a controller as a keyboard, so everything the keys do (the
// board cursor, the buttons' key focus, the back key) works on it too.
//
//  - The d-pad and the left stick are the arrows. The stick presses its
//    arrow once when pushed past half way and lets go when it comes back
//    under a third, so it does not flicker at the edge.
//  - A and Start are Enter (pick up, press); B and Back are the back key;
//    X is Space; the left shoulder is BackTab and the right one Tab.
//  - Controllers plugged in are opened as they come; one pulled out lets go
//    of what it held.
#pragma once

#include "engine/Event.h"

#include <SDL.h>

#include <map>
#include <set>

namespace eng {

class EventDispatcher;

class SdlController {
public:
    // Stick travel (of 32767) that presses an arrow, and that lets it go.
    static constexpr int kPressTravel = 16384, kReleaseTravel = 10923;

    // Starts SDL's game controller part (no controller needed).
    SdlController();
    ~SdlController();
    SdlController(const SdlController&) = delete;
    SdlController& operator=(const SdlController&) = delete;

    // The key of a controller button; Unknown for buttons the game ignores.
    static KeyCode buttonKey(Uint8 button);
    // Handles one event; true when it was a controller's.
    bool handle(const SDL_Event& event, EventDispatcher& events);
    size_t openCount() const { return open_.size(); }

private:
    struct Held {
        std::set<Uint8> buttons;
        KeyCode stickX = KeyCode::Unknown, stickY = KeyCode::Unknown;
    };
    // Presses or lets go of a stick's arrow for its new position.
    void stick(KeyCode& current, int value, KeyCode negative, KeyCode positive,
               EventDispatcher& events);
    void letGo(SDL_JoystickID id, EventDispatcher& events);

    bool ready_ = false;
    std::map<SDL_JoystickID, SDL_GameController*> open_;
    std::map<SDL_JoystickID, Held> held_;
};

} // namespace eng
