/*
 * Draws a frame around one board cell, asking the screen's callback at each drawing whether to
 * show it; the picked flag switches it to a gold frame of width 9.
 */
#include "puzzle/BoardCursor.h"

#include "engine/FocusFrame.h"

namespace {
constexpr float kCellSize = 100;
} // namespace

eng::RefPtr<BoardCursor> BoardCursor::create()
{
    return eng::createNode<BoardCursor>();
}

bool BoardCursor::init()
{
    if (!eng::Node::init()) return false;
    setAnchorPoint(eng::Vec2(0, 0));
    setContentSize(eng::Size(kCellSize, kCellSize));
    return true;
}

void BoardCursor::draw(eng::Renderer& renderer, const eng::Affine& world, uint8_t opacity)
{
    (void)opacity;
    // Without a callback isShown() is false, so nothing is drawn.
    if (!isShown()) return;
    eng::FocusFrameStyle style;
    style.margin = -10; // inside the cell: neighbours' frames never touch
    if (picked_) {
        style.light = eng::Color4B{255, 200, 40, 255};
        style.width = 9;
    }
    drawFocusFrame(renderer, world, eng::Rect(0, 0, kCellSize, kCellSize), style);
}
