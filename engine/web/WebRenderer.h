// Draws the node tree into the page's canvas through WebGL.
//
// The same picture as the desktop's: design space (origin bottom left, y
// up) is shown whole at its own aspect ratio, centred, with black bars
// (engine/Letterbox.h), and nothing is drawn into the bars. Every call
// maps content space through the node's world transform, then through this
// view; an axis-aligned quad has its edges snapped to whole pixels as the
// desktop does, a turned or skewed one keeps its exact corners.
//
// Quads are batched: vertices gather until the texture or the clip
// changes, then go out in one draw call. Pictures are decoded on first draw
// (only files whose every chunk is sound, engine/Texture.h) and kept as
// GL textures for as long as their engine Texture lives. Opaque pictures
// drawn opaquely skip blending, which a software rasterizer feels most on
// full-screen backgrounds. System-font text
// comes from WebTextCache's white images, tinted per draw.
//
// Clipping (table views, transition tiles) is a scissor box around the
// clip rectangle, intersected with the enclosing clips.
#pragma once

#include "engine/Renderer.h"
#include "engine/web/WebText.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace eng {

class WebRenderer : public Renderer {
public:
    // The GL context must be current for the renderer's whole life.
    explicit WebRenderer(Size design = Size(800, 1280));
    ~WebRenderer() override;
    WebRenderer(const WebRenderer&) = delete;
    WebRenderer& operator=(const WebRenderer&) = delete;

    // False when the shaders could not be built (logged).
    bool isReady() const { return program_ != 0; }

    // Starts a frame on an output of outputW x outputH pixels: fits the
    // view, drops the clips and clears to black.
    void beginFrame(int outputW, int outputH);
    // Sends what is still batched.
    void endFrame();

    void drawTexture(const Texture& tex, const Rect& src, const Rect& dst, const Affine& world,
                     Color4B tint) override;
    void fillRect(const Rect& dst, const Affine& world, Color4B color) override;
    void drawText(const std::string& text, const TextStyle& style, const Rect& box,
                  const Affine& world, uint8_t opacity) override;
    void pushClip(const Rect& box, const Affine& world) override;
    void popClip() override;

    void setDesignSize(Size design) { design_ = design; }
    size_t textureCount() const { return textures_.size(); }
    WebTextCache& textCache() { return text_; }

private:
    struct GpuTexture;
    struct Clip {
        int x = 0, y = 0, w = 0, h = 0; // output pixels, origin top left
    };
    struct Vertex {
        float x, y, u, v;
        unsigned char r, g, b, a;
    };
    GpuTexture* recordFor(const Texture& tex);
    void sweepTextures();
    void drawQuad(unsigned texture, int texW, int texH, const Rect& src, const Rect& dst,
                  const Affine& m, Color4B tint, bool opaque = false);
    void use(unsigned texture, bool blend);
    void flush();
    void applyClip();
    bool clippedAway() const
    {
        return !clips_.empty() && (clips_.back().w <= 0 || clips_.back().h <= 0);
    }

    Size design_;
    Affine view_;
    unsigned program_ = 0, buffer_ = 0, white_ = 0;
    int outputSizeUniform_ = -1;
    int outputW_ = 0, outputH_ = 0;
    unsigned bound_ = 0;   // the texture of the batched vertices
    bool blending_ = true; // whether they are blended (opaque ones are copied)
    std::vector<Vertex> batch_;
    std::unordered_map<const Texture*, std::unique_ptr<GpuTexture>> textures_;
    std::vector<Clip> clips_;
    size_t baseClips_ = 0; // the design area's own clip, under the pushed ones
    WebTextCache text_;
    unsigned frame_ = 0;
};

} // namespace eng
