// What a drawing backend implements. Nodes call these from draw(); the
// headless backend records or ignores them, the SDL backend draws.
// All geometry is in design units; `world` maps the node's content space
// (origin bottom left, content size) to design space.
#pragma once

#include "engine/Texture.h"
#include "engine/Types.h"

#include <string>

namespace eng {

struct TextStyle {
    std::string font;     // font file (".ttf", ".fnt") or a system font name
    float size = 24;      // point size
    Color3B color;
    int hAlign = 1;       // 0 left, 1 centre, 2 right
    int vAlign = 0;       // 0 top, 1 centre, 2 bottom
    Size box;             // 0 x 0: no fixed box
};

class Renderer {
public:
    virtual ~Renderer() = default;
    // Draws the `src` rectangle of the texture (pixels, origin top left) into
    // the quad `dst` of content space (origin bottom left).
    virtual void drawTexture(const Texture& tex, const Rect& src, const Rect& dst,
                             const Affine& world, Color4B tint) = 0;
    virtual void fillRect(const Rect& dst, const Affine& world, Color4B color) = 0;
    // Text laid out within `box` of content space.
    virtual void drawText(const std::string& text, const TextStyle& style, const Rect& box,
                          const Affine& world, uint8_t opacity) = 0;
    // Clipping to a rectangle of content space (table views); nestable.
    virtual void pushClip(const Rect& box, const Affine& world) = 0;
    virtual void popClip() = 0;
};

// A renderer that draws nothing (headless runs, benchmarks).
class NullRenderer : public Renderer {
public:
    void drawTexture(const Texture&, const Rect&, const Rect&, const Affine&, Color4B) override { ++calls; }
    void fillRect(const Rect&, const Affine&, Color4B) override { ++calls; }
    void drawText(const std::string&, const TextStyle&, const Rect&, const Affine&, uint8_t) override { ++calls; }
    void pushClip(const Rect&, const Affine&) override {}
    void popClip() override {}
    unsigned calls = 0;
};

} // namespace eng
