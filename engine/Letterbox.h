// Where a design area shows on a screen of another shape: scaled as large
// as it fits with its own aspect ratio kept, centred, with bars beside it
// or above and below it. The window's drawing and the mapping of its touches
// use this one rule, so a touch lands where its picture is drawn.
#pragma once

#include "engine/Types.h"

namespace eng {

struct Letterbox {
    float scale = 1; // output units per design unit
    Vec2 topLeft;    // the design area's top-left corner on the output (origin top left)
    Size area;       // the design area's size on the output
    // Output point (origin top left, y down) from a design point (origin
    // bottom left, y up), and back.
    Vec2 toOutput(Vec2 design, Size designSize) const;
    Vec2 toDesign(Vec2 output, Size designSize) const;
};

// The letterbox of `design` on `output`. Offsets are whole units, so bars
// and the picture meet on pixel edges; an output of the design's own shape
// is covered exactly. An empty size gives the identity.
Letterbox fitLetterbox(Size design, Size output);

} // namespace eng
