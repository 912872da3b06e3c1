/*
 * Turns SDL game controller events into key presses and releases on an EventDispatcher. handle()
 * sends buttons through buttonKey() and the left stick through stick(), which treats each axis as
 * a pair of keys. Open pads and the input each one holds down are kept by joystick instance id, so
 * a pad that is unplugged can have its keys released by letGo().
 */
#include "engine/sdl/SdlController.h"

#include "engine/EventDispatcher.h"
#include "engine/Log.h"

#include <cstdlib>

namespace eng {
namespace {
constexpr const char* kTag = "SdlController";
} // namespace

SdlController::SdlController()
{
    ready_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!ready_) ENG_LOGW(kTag, "no game controllers: %s", SDL_GetError());
}

SdlController::~SdlController()
{
    // Pads are closed while the subsystem still runs; it is quit only if this object's own start
    // succeeded.
    for (const auto& [id, pad] : open_)
        SDL_GameControllerClose(pad);
    if (ready_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

KeyCode SdlController::buttonKey(Uint8 button)
{
    switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        return KeyCode::Left;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        return KeyCode::Right;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        return KeyCode::Up;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        return KeyCode::Down;
    case SDL_CONTROLLER_BUTTON_A:
    case SDL_CONTROLLER_BUTTON_START:
        return KeyCode::Enter;
    case SDL_CONTROLLER_BUTTON_B:
    case SDL_CONTROLLER_BUTTON_BACK:
        return KeyCode::Back;
    case SDL_CONTROLLER_BUTTON_X:
        return KeyCode::Space;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
        return KeyCode::BackTab;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
        return KeyCode::Tab;
    default:
        return KeyCode::Unknown;
    }
}

void SdlController::stick(KeyCode& current, int value, KeyCode negative, KeyCode positive,
                          EventDispatcher& events)
{
    // The value arrives as an int, so the axis minimum of -32768 gives 32768 without overflow.
    const int travel = std::abs(value);
    // Travel between the two thresholds keeps the current key, so a stick trembling around one of
    // them does not send a stream of presses and releases.
    KeyCode wanted = current;
    if (travel > kPressTravel) {
        wanted = value < 0 ? negative : positive;
    } else if (travel < kReleaseTravel) {
        wanted = KeyCode::Unknown;
    }
    // Motion that leaves the key unchanged sends nothing. A jump from full left to full right
    // releases Left first, then presses Right.
    if (wanted == current) return;
    if (current != KeyCode::Unknown) events.keyReleased(current);
    current = wanted;
    if (current != KeyCode::Unknown) events.keyPressed(current);
}

void SdlController::letGo(SDL_JoystickID id, EventDispatcher& events)
{
    const auto it = held_.find(id);
    if (it == held_.end()) return;
    // Copied out and erased before any release is sent, so a second call for the same id finds
    // nothing to release.
    const Held held = it->second;
    held_.erase(it);
    for (Uint8 b : held.buttons)
        events.keyReleased(buttonKey(b));
    for (KeyCode k : {held.stickX, held.stickY})
        if (k != KeyCode::Unknown) events.keyReleased(k);
}

bool SdlController::handle(const SDL_Event& e, EventDispatcher& events)
{
    switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED: {
        // `which` is the device index here.
        if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
            const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
            if (open_.count(id)) {
                SDL_GameControllerClose(pad); // already open: SDL counts the opens
            } else {
                open_[id] = pad;
                const char* name = SDL_GameControllerName(pad);
                ENG_LOGI(kTag, "controller %s connected", name ? name : "(no name)");
            }
        }
        return true;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
        // Here `which` is the instance id, the key of both maps, unlike the device index of the
        // added event.
        letGo(e.cdevice.which, events);
        if (const auto it = open_.find(e.cdevice.which); it != open_.end()) {
            SDL_GameControllerClose(it->second);
            open_.erase(it);
        }
        return true;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        const KeyCode key = buttonKey(e.cbutton.button);
        // Buttons without a key count as handled but leave no entry in held_.
        if (key == KeyCode::Unknown) return true;
        Held& held = held_[e.cbutton.which];
        if (e.type == SDL_CONTROLLERBUTTONDOWN) {
            if (!held.buttons.insert(e.cbutton.button).second) return true; // already down
            events.keyPressed(key);
        } else {
            if (!held.buttons.erase(e.cbutton.button)) return true; // its press was not seen
            events.keyReleased(key);
        }
        return true;
    }
    case SDL_CONTROLLERAXISMOTION: {
        Held& held = held_[e.caxis.which];
        // SDL's vertical axis grows downwards, so negative values mean Up. Other axes are taken
        // and ignored.
        if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
            stick(held.stickX, e.caxis.value, KeyCode::Left, KeyCode::Right, events);
        else if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
            stick(held.stickY, e.caxis.value, KeyCode::Up, KeyCode::Down, events);
        return true;
    }
    default:
        return false;
    }
}

} // namespace eng
