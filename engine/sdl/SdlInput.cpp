/*
 * Each SDL event goes through handle, which turns pointer positions into design space and passes
 * touches, scrolls and keys to the dispatcher, while typed text goes straight to the focused edit
 * box. Presses are recorded as they come, and later moves and releases are answered from those
 * records, so a release without a known press is not passed on. cancelTouches empties the touch
 * records and tells the dispatcher. syncTextInput compares SDL's text input state with the edit
 * box focus, so it has to run again after the focus may have changed.
 */
#include "engine/sdl/SdlInput.h"

#include "engine/Director.h"
#include "engine/EditBox.h"
#include "engine/EventDispatcher.h"

#include <algorithm>
#include <cmath>

namespace eng {

// The scancode is tested first, so a key that sits on the Back scancode is Back whatever its key
// symbol says.
KeyCode SdlInput::keyCode(SDL_Keycode key, SDL_Scancode scancode, Uint16 mod)
{
    if (scancode == SDL_SCANCODE_AC_BACK) return KeyCode::Back;
    switch (key) {
    case SDLK_TAB:
        return (mod & KMOD_SHIFT) ? KeyCode::BackTab : KeyCode::Tab;
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
        return KeyCode::Back;
    case SDLK_MENU:
    case SDLK_APPLICATION:
        return KeyCode::Menu;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return KeyCode::Enter;
    case SDLK_LEFT:
        return KeyCode::Left;
    case SDLK_RIGHT:
        return KeyCode::Right;
    case SDLK_UP:
        return KeyCode::Up;
    case SDLK_DOWN:
        return KeyCode::Down;
    case SDLK_BACKSPACE:
        return KeyCode::Backspace;
    case SDLK_SPACE:
        return KeyCode::Space;
    default:
        return KeyCode::Unknown;
    }
}

bool SdlInput::handle(const SDL_Event& e, Director& director, EventDispatcher& events)
{
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return false;
        // A second press without a release between is swallowed, so touch 0 does not begin twice.
        if (mouseDown_) return true;
        mouseDown_ = true;
        mouseLast_ = director.frameToDesign(
            Vec2(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
        events.touchBegan(0, mouseLast_);
        return true;
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) return false;
        mouseLast_ = director.frameToDesign(
            Vec2(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
        events.touchMoved(0, mouseLast_);
        return true;
    case SDL_MOUSEBUTTONUP:
        // A release after cancelTouches also ends here, because the flag is already down and the
        // touch has had its cancel.
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT ||
            !mouseDown_)
            return false;
        // Cleared before the dispatch, so a handler that asks touchesDown() no longer counts this
        // touch.
        mouseDown_ = false;
        mouseLast_ = director.frameToDesign(
            Vec2(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
        events.touchEnded(0, mouseLast_);
        return true;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        // SDL gives finger positions as fractions of the window: 0.5 across a frame 800 wide is
        // point 400.
        const Size frame = director.getFrameSize();
        const Vec2 p =
            director.frameToDesign(Vec2(e.tfinger.x * frame.width, e.tfinger.y * frame.height));
        auto it = fingers_.find(e.tfinger.fingerId);
        if (e.type == SDL_FINGERDOWN) {
            if (it != fingers_.end()) return true; // a repeated down: already held
            // The lowest id no finger holds, so ids stay small.
            int id = 1;
            // With ids 1 and 3 held, 1 is taken and 2 is free, so the new finger gets 2.
            while (std::any_of(fingers_.begin(), fingers_.end(),
                               [id](const auto& held) { return held.second.id == id; }))
                ++id;
            fingers_[e.tfinger.fingerId] = Finger{id, p};
            events.touchBegan(id, p);
        } else if (it != fingers_.end()) {
            // Copied out because the erase below ends the entry that the iterator points to.
            const int id = it->second.id;
            if (e.type == SDL_FINGERMOTION) {
                it->second.last = p;
                events.touchMoved(id, p);
            } else {
                fingers_.erase(it);
                events.touchEnded(id, p);
            }
        }
        // A move or lift of a finger that is not in the map, such as one cancelled earlier, sends
        // nothing but still counts as input.
        return true;
    }
    case SDL_MOUSEWHEEL: {
        if (e.wheel.which == SDL_TOUCH_MOUSEID) return false;
        float amount = e.wheel.preciseY;
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) amount = -amount;
        if (amount == 0) return true; // a sideways scroll: no table scrolls sideways
        const Vec2 at = director.frameToDesign(
            Vec2(static_cast<float>(e.wheel.mouseX), static_cast<float>(e.wheel.mouseY)));
        events.scrolled(at, amount);
        return true;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        return handleKey(e.key, events);
    case SDL_TEXTINPUT:
        // Text that arrives while no box has the focus is dropped.
        if (EditBox* box = EditBox::focused()) box->insertText(e.text.text);
        return true;
    default:
        return false;
    }
}

// The order of the tests decides who gets a key: first the release of a key the editing took, then
// the focused edit box, and only then the game.
bool SdlInput::handleKey(const SDL_KeyboardEvent& key, EventDispatcher& events)
{
    const bool down = key.type == SDL_KEYDOWN;
    // The release of a key pressed while editing belongs to the editing too,
    // even when that press ended it (Escape, Enter).
    if (!down && editKeys_.erase(key.keysym.sym)) return true;
    EditBox* editing = EditBox::focused();
    // Only a fresh press leaves the box; a repeat stays with the editing, so holding Tab does not
    // run through one box after another.
    if (editing && down && key.keysym.sym == SDLK_TAB && !key.repeat) {
        // Tab ends the editing and goes on as a key: the key focus moves on.
        editing->unfocus();
        editing = nullptr;
    }
    if (EditBox* box = editing; box && down) {
        // Remembered for every key, even those the switch ignores, so that no release reaches the
        // game without its press.
        editKeys_.insert(key.keysym.sym);
        switch (key.keysym.sym) {
        case SDLK_BACKSPACE:
            box->deleteBackward(); // repeats while held
            break;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            if (!key.repeat) box->returnKey();
            break;
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            if (!key.repeat) box->unfocus();
            break;
        case SDLK_v:
            if ((key.keysym.mod & KMOD_CTRL) && SDL_HasClipboardText()) {
                // The clipboard text is a copy that SDL allocates, so it is given back with
                // SDL_free once inserted.
                if (char* text = SDL_GetClipboardText()) {
                    box->insertText(text);
                    SDL_free(text);
                }
            }
            break;
        default:
            break;
        }
        return true;
    }
    if (key.repeat) return true; // a held key is pressed once
    if (!down) {
        // Released as it was pressed: Shift let go first still ends a BackTab.
        const auto held = heldKeys_.find(key.keysym.sym);
        // No entry means the press was not passed on, so the release is not either.
        if (held == heldKeys_.end()) return false;
        const KeyCode code = held->second;
        heldKeys_.erase(held);
        events.keyReleased(code);
        return true;
    }
    const KeyCode code = keyCode(key.keysym.sym, key.keysym.scancode, key.keysym.mod);
    // Ignored keys never enter heldKeys_, which makes their releases return false as well.
    if (code == KeyCode::Unknown) return false;
    heldKeys_[key.keysym.sym] = code;
    events.keyPressed(code);
    return true;
}

void SdlInput::cancelTouches(EventDispatcher& events)
{
    if (mouseDown_) {
        mouseDown_ = false;
        events.touchCancelled(0, mouseLast_);
    }
    // The map is taken out first, so handlers called from the loop see no finger held and cannot
    // upset the iteration. A moved-from map has no promised content, hence the clear.
    auto held = std::move(fingers_);
    fingers_.clear();
    for (const auto& [fid, f] : held)
        events.touchCancelled(f.id, f.last);
}

// Does nothing when SDL already agrees with the focus, so it can be called as often as needed. The
// area is handed over only at the moment text input starts.
void SdlInput::syncTextInput(Director& director)
{
    EditBox* box = EditBox::focused();
    const bool active = SDL_IsTextInputActive() == SDL_TRUE;
    if (!box) {
        if (active) SDL_StopTextInput();
        return;
    }
    if (active) return;
    // Tell the input method where the box is, so its window opens beside it.
    const Rect r = box->getParent()
                       ? box->getParent()->nodeToWorldTransform().applyRect(box->getBoundingBox())
                       : box->getBoundingBox();
    // Design y grows upwards, so the top left corner in the window comes from minX and maxY.
    const Vec2 topLeft = director.designToFrame(Vec2(r.minX(), r.maxY()));
    const Vec2 bottomRight = director.designToFrame(Vec2(r.maxX(), r.minY()));
    SDL_Rect area{static_cast<int>(topLeft.x), static_cast<int>(topLeft.y),
                  static_cast<int>(std::lround(bottomRight.x - topLeft.x)),
                  static_cast<int>(std::lround(bottomRight.y - topLeft.y))};
    SDL_SetTextInputRect(&area);
    SDL_StartTextInput();
}

} // namespace eng
