/*
 * Breaks a text into lines, then walks down from the top of the block, giving each line its left
 * edge and baseline. A box side of zero turns off alignment along it: lines then start at minX, or
 * the block hangs from maxY.
 */
#include "engine/TextPlacement.h"

namespace eng {

std::vector<PlacedLine> placeLines(const std::string& text, const TextStyle& style, const Rect& box,
                                   const FontFace& face)
{
    const float size = style.size;
    AdvanceFn advance = [&face, size](char32_t prev, char32_t cp) {
        return face.advance(cp, size) + (prev ? face.kerning(prev, cp, size) : 0);
    };
    // The small slack keeps rounding from wrapping a line that exactly fits.
    const float wrap = box.size.width > 0 ? box.size.width + 0.01f : 0;
    std::vector<TextLine> lines = breakLines(text, wrap, advance);
    const float lineHeight = face.lineHeight(size);
    const float blockHeight = lineHeight * static_cast<float>(lines.size());
    float top = box.maxY();
    // With a box 100 high and a block of 40, centring lowers the top by 30; a taller block sticks
    // out equally above and below.
    if (box.size.height > 0 && style.vAlign == 1)
        top -= (box.size.height - blockHeight) / 2;
    else if (box.size.height > 0 && style.vAlign == 2)
        top = box.minY() + blockHeight;

    std::vector<PlacedLine> placed;
    placed.reserve(lines.size());
    for (TextLine& line : lines) {
        float left = box.minX();
        if (box.size.width > 0 && style.hAlign == 1)
            left += (box.size.width - line.width) / 2;
        else if (box.size.width > 0 && style.hAlign == 2)
            left += box.size.width - line.width;
        placed.push_back({std::move(line), left, top - face.ascender(size)});
        top -= lineHeight;
    }
    return placed;
}

} // namespace eng
