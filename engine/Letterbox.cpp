/*
 * Finds the one scale and corner that fit a design area inside an output, then uses them to map
 * points either way.
 */
#include "engine/Letterbox.h"

#include <algorithm>
#include <cmath>

namespace eng {

Letterbox fitLetterbox(Size design, Size output)
{
    Letterbox box;
    if (design.width <= 0 || design.height <= 0 || output.width <= 0 || output.height <= 0) {
        box.area = design;
        return box;
    }
    // The smaller ratio fits both axes: 960 x 640 on 1920 x 1080 gives min(2, 1.6875), a width of
    // 1620 and a left offset of 150.
    box.scale = std::min(output.width / design.width, output.height / design.height);
    const float w = design.width * box.scale, h = design.height * box.scale;
    box.topLeft = Vec2(std::round((output.width - w) / 2), std::round((output.height - h) / 2));
    box.area = Size(w, h);
    return box;
}

Vec2 Letterbox::toOutput(Vec2 p, Size designSize) const
{
    return {topLeft.x + p.x * scale, topLeft.y + (designSize.height - p.y) * scale};
}

Vec2 Letterbox::toDesign(Vec2 p, Size designSize) const
{
    return {(p.x - topLeft.x) / scale, designSize.height - (p.y - topLeft.y) / scale};
}

} // namespace eng
