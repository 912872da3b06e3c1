// The frame that marks what the keys act on: the focused button, a board's
// cursor. Drawn as four bars just outside a box, dark under light, so that
// it shows on bright and dark pictures alike.
#pragma once

#include "engine/Renderer.h"

namespace eng {

struct FocusFrameStyle {
    Color4B light{255, 255, 255, 255};
    float width = 6;  // of the light bars
    float margin = 4; // between the box and the frame
};

// Draws the frame around `box` (content space of `world`).
void drawFocusFrame(Renderer& renderer, const Affine& world, const Rect& box,
                    const FocusFrameStyle& style = {});

} // namespace eng
