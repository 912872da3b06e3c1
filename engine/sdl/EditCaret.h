// The text cursor of the focused edit box. The box itself only holds its
// text; the desktop backend draws a blinking bar where typing goes: after
// the last character, or at the start of the placeholder.
#pragma once

#include "engine/Renderer.h"

namespace eng {

class EditBox;

struct CaretBar {
    Rect box;     // in the text label's content space
    Affine world; // the label's content space to design space
};

// Where the caret of `box` goes; false when nothing is to be drawn (no
// label, or the box is hidden or off the screen).
bool caretFor(const EditBox& box, CaretBar& out);

// Draws the focused box's caret when `seconds` falls in the on half of the
// blink (half a second on, half off).
void drawEditCaret(Renderer& renderer, double seconds);

} // namespace eng
