#include "engine/web/WebInput.h"

#include "engine/Director.h"
#include "engine/EditBox.h"
#include "engine/EventDispatcher.h"
#include "engine/FontMetrics.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <string>

namespace eng {
namespace {

constexpr const char* kCanvas = "#canvas";
constexpr float kPixelsPerWheelStep = 100; // what one notch of a wheel scrolls in pixel mode
constexpr float kLinesPerWheelStep = 3;

// Text pasted on the page goes to the focused edit box (the browser's own
// Ctrl+V, which the keys above leave to it).
// clang-format off
EM_JS(void, orblix_listen_for_paste, (), {
    if (Module.orblixPasteListener) return;
    Module.orblixPasteListener = (e) => {
        const text = e.clipboardData ? e.clipboardData.getData("text/plain") : "";
        if (text && Module.ccall("orblix_web_paste", "number", ["string"], [text])) e.preventDefault();
    };
    window.addEventListener("paste", Module.orblixPasteListener);
});
// clang-format on

EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void* self)
{
    return static_cast<WebInput*>(self)->mouse(type, e->button, static_cast<float>(e->clientX),
                                               static_cast<float>(e->clientY));
}

EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void* self)
{
    auto* input = static_cast<WebInput*>(self);
    bool handled = false;
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (t.isChanged)
            handled |= input->touch(type, t.identifier, static_cast<float>(t.clientX),
                                    static_cast<float>(t.clientY));
    }
    return handled;
}

EM_BOOL onWheel(int, const EmscriptenWheelEvent* e, void* self)
{
    float steps = static_cast<float>(e->deltaY);
    if (e->deltaMode == DOM_DELTA_PIXEL)
        steps /= kPixelsPerWheelStep;
    else if (e->deltaMode == DOM_DELTA_LINE)
        steps /= kLinesPerWheelStep;
    // The page scrolls content up for a positive delta; the engine's step
    // is positive when the wheel turns away from the player.
    return static_cast<WebInput*>(self)->wheel(static_cast<float>(e->mouse.clientX),
                                               static_cast<float>(e->mouse.clientY), -steps);
}

EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* e, void* self)
{
    return static_cast<WebInput*>(self)->key(type == EMSCRIPTEN_EVENT_KEYDOWN, e->repeat, e->key,
                                             e->ctrlKey || e->metaKey, e->shiftKey);
}

} // namespace

KeyCode WebInput::keyCode(const std::string& key, bool shift)
{
    if (key == "Tab") return shift ? KeyCode::BackTab : KeyCode::Tab;
    if (key == "Escape" || key == "GoBack" || key == "BrowserBack") return KeyCode::Back;
    if (key == "ContextMenu") return KeyCode::Menu;
    if (key == "Enter") return KeyCode::Enter;
    if (key == "ArrowLeft") return KeyCode::Left;
    if (key == "ArrowRight") return KeyCode::Right;
    if (key == "ArrowUp") return KeyCode::Up;
    if (key == "ArrowDown") return KeyCode::Down;
    if (key == "Backspace") return KeyCode::Backspace;
    if (key == " ") return KeyCode::Space;
    return KeyCode::Unknown;
}

WebInput::WebInput(Director& director, EventDispatcher& events)
    : director_(director), events_(events)
{
    emscripten_set_mousedown_callback(kCanvas, this, EM_TRUE, onMouse);
    // Moves and releases anywhere on the page: a drag may leave the canvas.
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onMouse);
    emscripten_set_touchstart_callback(kCanvas, this, EM_TRUE, onTouch);
    emscripten_set_touchmove_callback(kCanvas, this, EM_TRUE, onTouch);
    emscripten_set_touchend_callback(kCanvas, this, EM_TRUE, onTouch);
    emscripten_set_touchcancel_callback(kCanvas, this, EM_TRUE, onTouch);
    emscripten_set_wheel_callback(kCanvas, this, EM_TRUE, onWheel);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onKey);
    orblix_listen_for_paste();
}

WebInput::~WebInput()
{
    emscripten_set_mousedown_callback(kCanvas, nullptr, EM_TRUE, nullptr);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchstart_callback(kCanvas, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchmove_callback(kCanvas, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchend_callback(kCanvas, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchcancel_callback(kCanvas, nullptr, EM_TRUE, nullptr);
    emscripten_set_wheel_callback(kCanvas, nullptr, EM_TRUE, nullptr);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
}

Vec2 WebInput::toDesign(float x, float y) const
{
    return director_.frameToDesign(Vec2(x, y));
}

bool WebInput::mouse(int type, int button, float x, float y)
{
    if (!active_) return false;
    switch (type) {
    case EMSCRIPTEN_EVENT_MOUSEDOWN:
        if (button != 0) return false;
        if (!mouseDown_) {
            mouseDown_ = true;
            mouseLast_ = toDesign(x, y);
            events_.touchBegan(0, mouseLast_);
        }
        return true;
    case EMSCRIPTEN_EVENT_MOUSEMOVE:
        if (!mouseDown_) return false;
        mouseLast_ = toDesign(x, y);
        events_.touchMoved(0, mouseLast_);
        return true;
    case EMSCRIPTEN_EVENT_MOUSEUP:
        if (button != 0 || !mouseDown_) return false;
        mouseDown_ = false;
        mouseLast_ = toDesign(x, y);
        events_.touchEnded(0, mouseLast_);
        return true;
    default:
        return false;
    }
}

bool WebInput::touch(int type, long identifier, float x, float y)
{
    if (!active_) return true; // still the page's to ignore: no scrolling under the game
    const Vec2 p = toDesign(x, y);
    auto it = fingers_.find(identifier);
    if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
        if (it != fingers_.end()) return true; // a repeated start: already held
        int id = 1;
        while (std::any_of(fingers_.begin(), fingers_.end(),
                           [id](const auto& held) { return held.second.id == id; }))
            ++id;
        fingers_[identifier] = Finger{id, p};
        events_.touchBegan(id, p);
        return true;
    }
    if (it == fingers_.end()) return true;
    const int id = it->second.id;
    if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
        it->second.last = p;
        events_.touchMoved(id, p);
    } else {
        fingers_.erase(it);
        if (type == EMSCRIPTEN_EVENT_TOUCHCANCEL)
            events_.touchCancelled(id, p);
        else
            events_.touchEnded(id, p);
    }
    return true;
}

bool WebInput::wheel(float x, float y, float steps)
{
    if (!active_) return false;
    if (steps != 0) events_.scrolled(toDesign(x, y), steps);
    return true;
}

bool WebInput::key(bool down, bool repeat, const std::string& key, bool ctrlOrMeta, bool shift)
{
    if (!active_) return false;
    // The release of a key pressed while editing belongs to the editing too,
    // even when that press ended it (Escape, Enter).
    if (!down && editKeys_.erase(key)) return true;
    EditBox* editing = EditBox::focused();
    if (editing && down && key == "Tab" && !repeat) {
        // Tab ends the editing and goes on as a key: the key focus moves on.
        editing->unfocus();
        editing = nullptr;
    }
    if (EditBox* box = editing; box && down) {
        if (ctrlOrMeta) return false; // the browser's own shortcuts (paste, reload) stay its own
        editKeys_.insert(key);
        if (key == "Backspace")
            box->deleteBackward(); // repeats while held
        else if (key == "Enter" && !repeat)
            box->returnKey();
        else if (key == "Escape" && !repeat)
            box->unfocus();
        else if (utf8Length(key) == 1)
            box->insertText(key); // one character: a key that types
        return true;
    }
    if (!down) {
        // Released as it was pressed: Shift let go first still ends a BackTab.
        const auto held = heldKeys_.find(key);
        if (held == heldKeys_.end()) return false;
        const KeyCode code = held->second;
        heldKeys_.erase(held);
        events_.keyReleased(code);
        return true;
    }
    const KeyCode code = keyCode(key, shift);
    if (code == KeyCode::Unknown) return false;
    if (repeat) return true; // a held key is pressed once
    heldKeys_[key] = code;
    events_.keyPressed(code);
    return true;
}

void WebInput::cancelTouches()
{
    if (mouseDown_) {
        mouseDown_ = false;
        events_.touchCancelled(0, mouseLast_);
    }
    auto held = std::move(fingers_);
    fingers_.clear();
    for (const auto& [identifier, f] : held)
        events_.touchCancelled(f.id, f.last);
}

} // namespace eng

// The page's paste: true when an edit box took the text (one line of it).
extern "C" EMSCRIPTEN_KEEPALIVE int orblix_web_paste(const char* text)
{
    eng::EditBox* box = eng::EditBox::focused();
    if (!box || !text) return 0;
    std::string line = text;
    line = line.substr(0, line.find_first_of("\r\n"));
    box->insertText(line);
    return 1;
}
