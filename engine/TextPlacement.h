// Where a drawn label's lines go in its box: the lines broken with the same
// measure as the label's layout (so a line fits its box), then aligned by
// the style. The drawing backends put each line's picture on these places.
#pragma once

#include "engine/FontMetrics.h"
#include "engine/Renderer.h"
#include "engine/Types.h"

#include <string>
#include <vector>

namespace eng {

struct PlacedLine {
    TextLine line;
    float left = 0;     // the line's left edge, in the box's units
    float baseline = 0; // its baseline, y up
};

std::vector<PlacedLine> placeLines(const std::string& text, const TextStyle& style, const Rect& box,
                                   const FontFace& face);

} // namespace eng
