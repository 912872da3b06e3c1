// Draws the node tree with an SDL renderer (a window's or a software one).
//
// Design space (origin bottom left, y up) is shown whole on the output at
// its own aspect ratio, centred, with black bars where the output's shape
// differs (engine/Letterbox.h); nothing is drawn into the bars. Every call
// maps content space through the node's world transform, then through this
// view. A quad that
// stays axis-aligned goes through the plain copy path; one that is rotated
// or skewed is drawn as two textured triangles (SDL_RenderGeometry), so any
// affine transform of the tree comes out exact.
//
// Pictures are decoded with SDL2_image on first draw and kept as SDL
// textures for as long as their engine Texture lives: Texture::backendHandle
// points at this renderer's record of it. TrueType text is drawn from
// SdlTextCache's white images, tinted per draw.
//
// A software renderer told the surface it draws into (setTargetSurface)
// blends translucent pictures drawn at their own size straight into that
// surface, four pixels at a time, with the same arithmetic as SDL's own
// per-pixel blitter: the same pixels, a fraction of the time.
//
// Clipping (table views, transition tiles) is the output-space box around
// the clip rectangle, intersected with the enclosing clips.
#pragma once

#include "engine/Renderer.h"
#include "engine/sdl/SdlText.h"

#include <SDL.h>

#include <memory>
#include <unordered_map>
#include <vector>

namespace eng {

// An SDL surface that frees itself.
struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

class SdlRenderer : public Renderer {
public:
    // `renderer` is not owned and must outlive this object.
    explicit SdlRenderer(SDL_Renderer* renderer, Size design = Size(800, 1280));
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    // Starts a frame on the current output (the window, or the render
    // target set on the SDL renderer): fits the view to its size, drops the
    // clips and clears it.
    void beginFrame(Color4B clear = Color4B{0, 0, 0, 255});
    // Ends the frame's drawing (before presenting): a frame that drew
    // nothing is still cleared.
    void endFrame() { settleClear(nullptr); }
    // Pixels of the current output as drawn so far (call before presenting),
    // in RGBA byte order; nullptr when the renderer cannot read them.
    SurfacePtr readPixels();

    void drawTexture(const Texture& tex, const Rect& src, const Rect& dst, const Affine& world,
                     Color4B tint) override;
    void fillRect(const Rect& dst, const Affine& world, Color4B color) override;
    void drawText(const std::string& text, const TextStyle& style, const Rect& box,
                  const Affine& world, uint8_t opacity) override;
    void pushClip(const Rect& box, const Affine& world) override;
    void popClip() override;

    // The surface the software renderer `sdl()` was made for, or nullptr.
    // With it, unscaled translucent pictures skip SDL's blitter (see above);
    // frames drawn into a render target still go through SDL.
    void setTargetSurface(SDL_Surface* surface) { targetSurface_ = surface; }

    // The pixels of an output of outputW x outputH where `design` shows.
    static SDL_Rect designArea(Size design, int outputW, int outputH);
    // The design size fitted into the output (from the next frame on).
    void setDesignSize(Size design) { design_ = design; }
    Size designSize() const { return design_; }
    SDL_Renderer* sdl() const { return renderer_; }
    // Output pixels (origin top left, y down) from design space.
    const Affine& view() const { return view_; }
    // The SDL texture of `tex`, decoded on first use; nullptr for a picture
    // that cannot be decoded (logged once).
    SDL_Texture* textureFor(const Texture& tex);
    size_t textureCount() const { return textures_.size(); }
    SdlTextCache& textCache() { return text_; }

private:
    struct GpuTexture;
    struct Corner {
        Vec2 pos; // output pixels
        float u, v;
    };
    GpuTexture* recordFor(const Texture& tex);
    GpuTexture* upload(const Texture& tex);
    void sweepTextures();
    void drawQuad(SDL_Texture* texture, int texW, int texH, const Rect& src, const Rect& dst,
                  const Affine& m, Color4B tint, const SDL_Surface* pixels = nullptr);
    // Blends `pixels`' rectangle `from` onto the target surface at `at`,
    // within the clip; false when the direct path does not apply.
    bool blendDirect(const SDL_Surface* pixels, const SDL_Rect& from, const SDL_FRect& at);
    void applyClip();
    // Clears the output if the frame's clear is still owed, unless
    // `opaqueCover` (about to be drawn opaquely) hides all of it anyway.
    void settleClear(const SDL_FRect* opaqueCover);

    SDL_Renderer* renderer_;
    Size design_;
    Affine view_;
    std::unordered_map<const Texture*, std::unique_ptr<GpuTexture>> textures_;
    std::vector<SDL_Rect> clips_;
    size_t baseClips_ = 0; // the design area's own clip, under the pushed ones
    SdlTextCache text_;
    unsigned frame_ = 0;
    Color4B clear_{0, 0, 0, 255};
    bool clearPending_ = false;
    int outputW_ = 0, outputH_ = 0;
    bool software_ = false;
    SDL_Surface* targetSurface_ = nullptr;
    bool direct_ = false; // this frame blends into targetSurface_ itself
};

} // namespace eng
