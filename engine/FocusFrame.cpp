/*
 * Draws the focus frame as two nested rings of four filled bars, the wide dark one first, so that
 * the narrower light one on top keeps a dark edge on both sides.
 */
#include "engine/FocusFrame.h"

namespace eng {
namespace {

void frame(Renderer& r, const Affine& world, const Rect& outer, float w, Color4B colour)
{
    const float x = outer.minX(), y = outer.minY();
    const float width = outer.size.width, height = outer.size.height;
    r.fillRect(Rect(x, y, width, w), world, colour);                          // bottom
    r.fillRect(Rect(x, y + height - w, width, w), world, colour);             // top
    // The side bars leave out the corners, which a translucent colour would otherwise darken
    // twice.
    r.fillRect(Rect(x, y + w, w, height - 2 * w), world, colour);             // left
    r.fillRect(Rect(x + width - w, y + w, w, height - 2 * w), world, colour); // right
}

} // namespace

void drawFocusFrame(Renderer& renderer, const Affine& world, const Rect& box,
                    const FocusFrameStyle& style)
{
    constexpr float kShade = 2; // the dark edge on each side of the light bars
    // With the default style `out` is 4 + 6 + 2 = 12: the dark ring covers 2 to 12 outside the
    // box, the light one 4 to 10.
    const float out = style.margin + style.width + kShade;
    const Rect outer(box.minX() - out, box.minY() - out, box.size.width + 2 * out,
                     box.size.height + 2 * out);
    frame(renderer, world, outer, style.width + 2 * kShade, Color4B{20, 20, 40, 200});
    const Rect inner(outer.minX() + kShade, outer.minY() + kShade, outer.size.width - 2 * kShade,
                     outer.size.height - 2 * kShade);
    frame(renderer, world, inner, style.width, style.light);
}

} // namespace eng
