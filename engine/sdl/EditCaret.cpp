/*
 * Works out a thin bar in the text label's own space and fills it through the renderer during half
 * of each second: drawEditCaret tests focus and blink phase, then caretFor does the visibility
 * checks and the geometry.
 */
#include "engine/sdl/EditCaret.h"

#include "engine/EditBox.h"

#include <algorithm>
#include <cmath>

namespace eng {
namespace {
constexpr float kCaretWidth = 2;     // design units
constexpr double kBlinkPeriod = 1.0; // seconds, on for the first half
} // namespace

bool caretFor(const EditBox& box, CaretBar& out)
{
    if (!box.isRunning() || !box.isVisibleInTree()) return false;
    const Label* label = box.textLabel();
    if (!label) return false;
    const float lineHeight = label->lineHeight() > 0 ? label->lineHeight() : label->style().size;
    float x = 0, top = 0;
    const auto& lines = label->lines();
    if (lines.empty()) {
        // Nothing shown: the bar stands on the label's anchor, centred.
        top = label->getContentSize().height / 2 + lineHeight / 2;
    } else if (box.showsPlaceholder()) {
        const Vec2 o = label->lineOrigin(0);
        x = o.x, top = o.y;
    } else {
        const Vec2 o = label->lineOrigin(lines.size() - 1);
        x = o.x + lines.back().width, top = o.y;
    }
    // top is the upper edge and y runs up, so the bar hangs below it: top 30 with line height 20
    // covers 10 to 30.
    out.box = Rect(x, top - lineHeight, kCaretWidth, lineHeight);
    out.world = label->nodeToWorldTransform();
    return true;
}

void drawEditCaret(Renderer& renderer, double seconds)
{
    const EditBox* box = EditBox::focused();
    // At 2.3 seconds the remainder 0.3 is below 0.5 and the bar shows; at 2.7 it does not.
    // Negative times count as 0.
    if (!box || std::fmod(std::max(0.0, seconds), kBlinkPeriod) >= kBlinkPeriod / 2) return;
    CaretBar bar;
    if (!caretFor(*box, bar)) return;
    const Color3B c = box->textLabel()->getColor();
    renderer.fillRect(bar.box, bar.world, Color4B{c.r, c.g, c.b, 255});
}

} // namespace eng
