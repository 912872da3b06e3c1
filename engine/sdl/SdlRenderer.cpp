/*
 * Draws pictures, rectangles and text through an SDL renderer, with the design space fitted into
 * the output by a letterbox view. beginFrame has to come first: it sets the view, resets the clip
 * stack and notes a clear that settleClear carries out, or drops, at the first draw that needs it.
 * drawTexture, fillRect and drawText all end in drawQuad, which chooses between a copy on whole
 * pixels, a direct blend into the target surface and a pair of triangles. Decoded pictures stay in
 * a map keyed by the engine texture's address, each with a weak pointer that tells whether the
 * entry still belongs to that texture. beginFrame removes the dead entries at intervals.
 */
#include "engine/sdl/SdlRenderer.h"

#include "engine/FontMetrics.h"
#include "engine/Letterbox.h"
#include "engine/Log.h"
#include "engine/TextPlacement.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace eng {
namespace {
constexpr const char* kTag = "SdlRenderer";
// Along an edge 1000 units long this lets through a drift of less than 0.1 output pixel.
constexpr float kAxisEpsilon = 1e-4f; // below this a shear or turn counts as none
constexpr unsigned kSweepEvery = 120; // frames between looks for freed pictures

// Mirrored content (negative a or d) still passes, and drawQuad handles it with flip flags. A
// quarter turn does not pass, as its whole scale sits in b and c.
bool isAxisAligned(const Affine& m)
{
    return std::fabs(m.b) < kAxisEpsilon && std::fabs(m.c) < kAxisEpsilon;
}

SDL_Color toSdl(Color4B c)
{
    return SDL_Color{c.r, c.g, c.b, c.a};
}

// Every alpha value is 255 (the picture can be copied without blending).
bool isOpaque(SDL_Surface* s)
{
    // A format without an alpha mask cannot hold a transparent pixel. The scan below reads 32-bit
    // pixels, so a surface with alpha has to be of such a format.
    if (!s->format->Amask) return true;
    if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
    bool opaque = true;
    for (int y = 0; y < s->h && opaque; ++y) {
        // Rows are stepped by pitch, which counts bytes and may be more than four times the width.
        const auto* row = static_cast<const Uint32*>(
            static_cast<const void*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch));
        for (int x = 0; x < s->w; ++x)
            if ((row[x] & s->format->Amask) != s->format->Amask) {
                opaque = false;
                break;
            }
    }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    return opaque;
}
// The source-over blend of SDL's 32-bit per-pixel-alpha blitter, kept
// exact so both paths give the same pixels: a clear source pixel leaves the
// destination, an opaque one replaces it, and otherwise every channel is
// (s * a >> 8) + (d * (255 - a) >> 8), the alpha channel's own with 255 for a.
inline Uint32 blendPixel(Uint32 s, Uint32 d)
{
    const Uint32 a = s >> 24;
    if (a == 0) return d;
    if (a == 255) return s;
    Uint32 out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const Uint32 sc = (s >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
        // For a colour channel with s 200, a 128 and d 100: 25600 >> 8 is 100, 12700 >> 8 is 49,
        // so the result is 149. Each product is shifted before the sum, and shifting the sum
        // instead could differ by one from SDL.
        const Uint32 c = ((sc * (shift == 24 ? 255 : a)) >> 8) + ((dc * (255 - a)) >> 8);
        out |= std::min<Uint32>(c, 255) << shift;
    }
    return out;
}

// Blends n pixels, four at a time where SSE2 is there and the rest one by one, with the same
// result either way. The loads and stores are unaligned ones, so a row may start at any pixel.
void blendRow(const Uint32* src, Uint32* dst, int n)
{
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi32(255);
    // Puts 255 in the alpha word of each of two pixels. Or-ed with the alpha it gives 255, which
    // is blendPixel's special factor for shift 24.
    const __m128i alphaLane = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
    const __m128i low = _mm_set1_epi16(255);
    for (; i + 4 <= n; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i a = _mm_srli_epi32(s, 24);
        const __m128i clear = _mm_cmpeq_epi32(a, zero);
        const __m128i opaque = _mm_cmpeq_epi32(a, full);
        // The mask has one bit per byte, so 0xFFFF means that all four pixels match. Four clear
        // ones leave the destination alone, and four opaque ones are stored without reading it.
        const int clearBits = _mm_movemask_epi8(clear), opaqueBits = _mm_movemask_epi8(opaque);
        if (clearBits == 0xFFFF) continue;
        if (opaqueBits == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), s);
            continue;
        }
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        // An alpha of 0x80 becomes 0x00800080 here, and the unpacking then doubles it, so all four
        // 16-bit channels of a pixel have their factor.
        const __m128i a2 = _mm_or_si128(a, _mm_slli_epi32(a, 16)); // a in both halves
        const __m128i aLo = _mm_unpacklo_epi32(a2, a2), aHi = _mm_unpackhi_epi32(a2, a2);
        // Blends two pixels widened to 16 bits a channel. The largest product, 255 * 255 = 65025,
        // still fits an unsigned 16-bit word, so the low half of the multiplication loses nothing.
        // For values up to 255, xor with 255 is the same as 255 - a.
        auto half = [&](__m128i s16, __m128i d16, __m128i a16) {
            const __m128i sm =
                _mm_srli_epi16(_mm_mullo_epi16(s16, _mm_or_si128(a16, alphaLane)), 8);
            const __m128i dm = _mm_srli_epi16(_mm_mullo_epi16(d16, _mm_xor_si128(a16, low)), 8);
            return _mm_add_epi16(sm, dm);
        };
        const __m128i mixed =
            _mm_packus_epi16(half(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero), aLo),
                             half(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero), aHi));
        // Clear and opaque pixels in a mixed group must bypass the formula: with a 0 it would turn
        // a destination of 100 into 25500 >> 8 = 99.
        const __m128i keep = _mm_or_si128(clear, opaque);
        const __m128i out =
            _mm_or_si128(_mm_andnot_si128(keep, mixed),
                         _mm_or_si128(_mm_and_si128(clear, d), _mm_and_si128(opaque, s)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), out);
    }
#endif
    // With SSE2 at most three pixels are left: of 10, two groups take 8 and this loop takes 2.
    // Without it the loop does the whole row.
    for (; i < n; ++i)
        dst[i] = blendPixel(src[i], dst[i]);
}
} // namespace

// One decoded picture. `source` tells whether the engine texture it was
// made for is still alive: a new Texture may later take the same address.
struct SdlRenderer::GpuTexture {
    // Tells whose record a texture's backendHandle points to, since several renderers may draw the
    // same texture.
    const SdlRenderer* owner = nullptr;
    WeakPtr<Texture> source;
    SDL_Texture* texture = nullptr; // nullptr: could not be decoded
    int width = 0, height = 0;
    bool opaque = false;
    SurfacePtr pixels; // ARGB8888 copy for the direct blend (software renderers)
};

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, Size design)
    : renderer_(renderer), design_(design), text_(renderer)
{
    // A null renderer or a failed query leaves software_ false, which also keeps the direct blend
    // off.
    SDL_RendererInfo info{};
    software_ = renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0 &&
                (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

SdlRenderer::~SdlRenderer()
{
    // A texture that outlives this renderer would otherwise keep a handle to a deleted record,
    // which recordFor reads. Handles set by another renderer are left alone. This has to run
    // before the SDL_Renderer is destroyed, because SDL frees a renderer's textures along with it.
    for (auto& [tex, record] : textures_) {
        if (Texture* t = record->source.get(); t && t->backendHandle == record.get())
            t->backendHandle = nullptr;
        if (record->texture) SDL_DestroyTexture(record->texture);
    }
}

// --- frame ---

void SdlRenderer::beginFrame(Color4B clear)
{
    int w = 0, h = 0;
    if (SDL_Texture* target = SDL_GetRenderTarget(renderer_))
        SDL_QueryTexture(target, nullptr, nullptr, &w, &h);
    else
        SDL_GetRendererOutputSize(renderer_, &w, &h);
    // With a scale of 2, a top of 0 and an area 1200 high, design y 150 lands on row 1200 - 300 =
    // 900.
    const Letterbox box = fitLetterbox(design_, Size(static_cast<float>(w), static_cast<float>(h)));
    // Design y runs up from the bottom; output rows run down from the top.
    view_ = Affine{box.scale, 0, 0, -box.scale, box.topLeft.x, box.topLeft.y + box.area.height};
    clips_.clear();
    SDL_RenderSetClipRect(renderer_, nullptr);
    // With bars, nothing drawn outside the design area (a picture sliding
    // in from off screen) shows in them.
    const SDL_Rect area = designArea(design_, w, h);
    // The number of entries, 0 or 1, that popClip must leave on the stack.
    baseClips_ = area.x > 0 || area.y > 0 || area.w < w || area.h < h ? 1 : 0;
    if (baseClips_) clips_.push_back(area);
    // The clear waits for the first draw: a full-screen opaque background
    // makes it unnecessary, and a software renderer saves a pass over every pixel.
    clear_ = clear;
    clearPending_ = true;
    outputW_ = w, outputH_ = h;
    direct_ = false;
    applyClip();
    // Direct blending writes output coordinates straight into the surface. That holds only while
    // SDL draws to this surface at the same size, in the format blendRow expects, with a full
    // viewport and no scale, so it is decided anew each frame.
    if (software_ && targetSurface_ && !SDL_GetRenderTarget(renderer_) &&
        targetSurface_->format->format == SDL_PIXELFORMAT_ARGB8888 && targetSurface_->w == w &&
        targetSurface_->h == h) {
        SDL_Rect viewport{};
        float scaleX = 0, scaleY = 0;
        SDL_RenderGetViewport(renderer_, &viewport);
        SDL_RenderGetScale(renderer_, &scaleX, &scaleY);
        direct_ = viewport.x == 0 && viewport.y == 0 && viewport.w == w && viewport.h == h &&
                  scaleX == 1 && scaleY == 1;
    }
    text_.endFrame();
    // The counter goes up first, so the sweeps fall on frames 120, 240 and so on.
    if (++frame_ % kSweepEvery == 0) sweepTextures();
}

SDL_Rect SdlRenderer::designArea(Size design, int outputW, int outputH)
{
    const Letterbox box =
        fitLetterbox(design, Size(static_cast<float>(outputW), static_cast<float>(outputH)));
    const int x0 = static_cast<int>(std::lround(box.topLeft.x));
    const int y0 = static_cast<int>(std::lround(box.topLeft.y));
    return SDL_Rect{x0, y0, static_cast<int>(std::lround(box.topLeft.x + box.area.width)) - x0,
                    static_cast<int>(std::lround(box.topLeft.y + box.area.height)) - y0};
}

// Has to be called before anything is drawn or read. The argument is the area about to be covered
// with opaque pixels, or nullptr when nothing can be promised.
void SdlRenderer::settleClear(const SDL_FRect* opaqueCover)
{
    if (!clearPending_) return;
    clearPending_ = false;
    // With letterbox bars the base clip is on the stack, so the clear is never skipped and the
    // bars get their colour.
    if (opaqueCover && clips_.empty() && opaqueCover->x <= 0 && opaqueCover->y <= 0 &&
        opaqueCover->x + opaqueCover->w >= static_cast<float>(outputW_) &&
        opaqueCover->y + opaqueCover->h >= static_cast<float>(outputH_))
        return;
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, clear_.r, clear_.g, clear_.b, clear_.a);
    SDL_RenderClear(renderer_);
    // Puts back the clip lifted above, so the draw that caused the clear is still cut as it should
    // be.
    applyClip();
}

SurfacePtr SdlRenderer::readPixels()
{
    // A frame in which nothing was drawn still has its clear waiting; without this the old pixels
    // would be read.
    settleClear(nullptr);
    int w = 0, h = 0;
    if (SDL_Texture* target = SDL_GetRenderTarget(renderer_))
        SDL_QueryTexture(target, nullptr, nullptr, &w, &h);
    else
        SDL_GetRendererOutputSize(renderer_, &w, &h);
    if (w <= 0 || h <= 0) return nullptr;
    SurfacePtr out(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32));
    if (!out) return nullptr;
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, out->pixels, out->pitch) !=
        0) {
        ENG_LOGW(kTag, "cannot read the frame: %s", SDL_GetError());
        return nullptr;
    }
    return out;
}

// --- pictures ---

SdlRenderer::GpuTexture* SdlRenderer::recordFor(const Texture& tex)
{
    // Fast path: the handle is ours and still belongs to this texture.
    if (auto* r = static_cast<GpuTexture*>(tex.backendHandle);
        r && r->owner == this && r->source.get() == &tex)
        return r;
    // Reached when the handle is empty or belongs to another renderer. An entry found by address
    // counts only if its weak pointer leads to this same texture; otherwise upload replaces it.
    auto it = textures_.find(&tex);
    if (it != textures_.end() && it->second->source.get() == &tex) return it->second.get();
    return upload(tex);
}

// Stores and returns a record even when decoding fails. Its null texture stands for the failure,
// so a bad picture is read and logged once and not at every draw.
SdlRenderer::GpuTexture* SdlRenderer::upload(const Texture& tex)
{
    auto record = std::make_unique<GpuTexture>();
    record->owner = this;
    record->source = WeakPtr<Texture>(const_cast<Texture*>(&tex));
    // The decoder is given only files whose every chunk is sound.
    const bool sound = checkImageFile(tex.getPath());
    SurfacePtr loaded(sound ? IMG_Load(tex.getPath().c_str()) : nullptr);
    SurfacePtr pixels;
    // One format for all pictures: isOpaque needs 32-bit pixels, and blendRow needs the alpha in
    // the top byte.
    if (loaded) pixels.reset(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    if (pixels) {
        record->texture = SDL_CreateTextureFromSurface(renderer_, pixels.get());
        record->width = pixels->w;
        record->height = pixels->h;
        record->opaque = isOpaque(pixels.get());
        if (record->texture) SDL_SetTextureScaleMode(record->texture, SDL_ScaleModeLinear);
        // The surface is moved away last, since the size and the opacity are read from it. Opaque
        // pictures need no copy, as drawTexture draws them without blending unless they are faded.
        if (software_ && !record->opaque) record->pixels = std::move(pixels);
    }
    if (!sound && !tex.getPath().empty())
        ENG_LOGW(kTag, "picture %s is damaged: not decoded", tex.getName().c_str());
    else if (!record->texture)
        ENG_LOGW(kTag, "cannot decode picture %s: %s", tex.getName().c_str(), SDL_GetError());

    GpuTexture* raw = record.get();
    // The entry may still hold the picture of a dead texture that had the same address. A record
    // does not free its SDL texture by itself, so that is done before it is overwritten.
    auto& slot = textures_[&tex];
    if (slot && slot->texture) SDL_DestroyTexture(slot->texture); // a freed texture's leftover
    slot = std::move(record);
    // Another renderer's handle stays: that one finds its record in its own map.
    auto& handle = const_cast<Texture&>(tex).backendHandle;
    if (!handle || static_cast<GpuTexture*>(handle)->owner == this) handle = raw;
    return raw;
}

// Needs no care for backend handles: an expired source means the texture that held the handle is
// gone.
void SdlRenderer::sweepTextures()
{
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second->source.expired()) {
            if (it->second->texture) SDL_DestroyTexture(it->second->texture);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

// Gives nullptr for a texture without a file and for one that could not be decoded. The result
// stays owned by the cache and ends with its record.
SDL_Texture* SdlRenderer::textureFor(const Texture& tex)
{
    if (tex.isEmpty() || tex.getPath().empty()) return nullptr;
    return recordFor(tex)->texture;
}

// --- drawing ---

void SdlRenderer::drawQuad(SDL_Texture* texture, int texW, int texH, const Rect& src,
                           const Rect& dst, const Affine& m, Color4B tint,
                           const SDL_Surface* pixels)
{
    if (isAxisAligned(m)) {
        const Vec2 p0 = m.apply(Vec2(dst.minX(), dst.maxY())); // top left of the content
        const Vec2 p1 = m.apply(Vec2(dst.maxX(), dst.minY())); // bottom right
        // Edges snap to whole pixels: a picture drawn at its own size stays
        // an unscaled copy wherever it moves, and neighbours meet without seams.
        const float x0 = std::round(std::min(p0.x, p1.x)), x1 = std::round(std::max(p0.x, p1.x));
        // Edges at 10.4 and 42.4 become 10 and 42, still 32 apart.
        const float y0 = std::round(std::min(p0.y, p1.y)), y1 = std::round(std::max(p0.y, p1.y));
        const SDL_FRect out{x0, y0, x1 - x0, y1 - y0};
        // A shape from 10.1 to 10.4 rounds to no width and is dropped here, with a pending clear
        // still waiting.
        if (out.w <= 0 || out.h <= 0) return;
        int flip = SDL_FLIP_NONE;
        // The view already turns y over, so upright content has p0 above and to the left of p1.
        // Only a mirroring in the world transform swaps them.
        if (p0.x > p1.x) flip |= SDL_FLIP_HORIZONTAL;
        if (p0.y > p1.y) flip |= SDL_FLIP_VERTICAL;
        if (!texture) {
            // An opaque rectangle over the whole output can take the place of the clear.
            settleClear(tint.a == 255 ? &out : nullptr);
            SDL_SetRenderDrawBlendMode(renderer_,
                                       tint.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(renderer_, tint.r, tint.g, tint.b, tint.a);
            SDL_RenderFillRectF(renderer_, &out);
            return;
        }
        const SDL_Rect from{static_cast<int>(std::lround(src.minX())),
                            static_cast<int>(std::lround(src.minY())),
                            static_cast<int>(std::lround(src.size.width)),
                            static_cast<int>(std::lround(src.size.height))};
        if (from.w <= 0 || from.h <= 0) return;
        SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
        // The mode was chosen outside this method; it tells whether the copy replaces the pixels
        // below or mixes with them.
        SDL_GetTextureBlendMode(texture, &blend);
        // blendRow knows neither tint nor flip, so only plain copies may go this way. When
        // blendDirect returns false, the normal copy below does the work.
        if (pixels && blend == SDL_BLENDMODE_BLEND && flip == SDL_FLIP_NONE && tint.r == 255 &&
            tint.g == 255 && tint.b == 255 && tint.a == 255 && blendDirect(pixels, from, out))
            return;
        settleClear(blend == SDL_BLENDMODE_NONE && tint.a == 255 ? &out : nullptr);
        // Both modulations stay with the texture between draws, so they are set each time, or the
        // last tint would carry over.
        SDL_SetTextureColorMod(texture, tint.r, tint.g, tint.b);
        SDL_SetTextureAlphaMod(texture, tint.a);
        if (flip == SDL_FLIP_NONE)
            SDL_RenderCopyF(renderer_, texture, &from, &out);
        else
            SDL_RenderCopyExF(renderer_, texture, &from, &out, 0, nullptr,
                              static_cast<SDL_RendererFlip>(flip));
        return;
    }

    // Turned or skewed: two triangles carry the exact transform.
    const float iw = texW > 0 ? 1.0f / static_cast<float>(texW) : 0;
    const float ih = texH > 0 ? 1.0f / static_cast<float>(texH) : 0;
    const Vec2 corners[4] = {{dst.minX(), dst.maxY()},
                             {dst.maxX(), dst.maxY()},
                             {dst.maxX(), dst.minY()},
                             {dst.minX(), dst.minY()}};
    // In the order of corners. The first two take minY because picture rows run down while dst
    // runs up. A source of 32 by 32 in a picture of 64 by 64 gives 0 to 0.5 both ways.
    const float us[4] = {src.minX(), src.maxX(), src.maxX(), src.minX()};
    const float vs[4] = {src.minY(), src.minY(), src.maxY(), src.maxY()};
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i) {
        const Vec2 p = m.apply(corners[i]);
        v[i].position = SDL_FPoint{p.x, p.y};
        v[i].color = toSdl(tint);
        v[i].tex_coord = SDL_FPoint{us[i] * iw, vs[i] * ih};
    }
    const int indices[6] = {0, 1, 2, 0, 2, 3};
    // A turned shape gives no simple promise of full cover, so the clear is always carried out.
    settleClear(nullptr);
    if (texture) {
        // The vertex colours tint; the texture's own modulation stays neutral.
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
    } else {
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    }
    SDL_RenderGeometry(renderer_, texture, v, 4, indices, 6);
}

void SdlRenderer::drawTexture(const Texture& tex, const Rect& src, const Rect& dst,
                              const Affine& world, Color4B tint)
{
    if (tint.a == 0 || dst.size.width == 0 || dst.size.height == 0) return;
    if (!clips_.empty() && (clips_.back().w <= 0 || clips_.back().h <= 0)) return;
    if (tex.isEmpty() || tex.getPath().empty()) return;
    // The first draw of a picture decodes its file here, within the frame.
    GpuTexture* g = recordFor(tex);
    if (!g->texture) return;
    // Opaque pictures drawn whole skip blending, which the software renderer
    // feels most on full-screen backgrounds.
    SDL_SetTextureBlendMode(g->texture,
                            g->opaque && tint.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    drawQuad(g->texture, g->width, g->height, src, dst, view_.concat(world), tint, g->pixels.get());
}

// Returns true when the picture is dealt with, which includes being wholly out of sight, and false
// when SDL has to draw it. The position is in whole pixels, as drawQuad has rounded it.
bool SdlRenderer::blendDirect(const SDL_Surface* pixels, const SDL_Rect& from, const SDL_FRect& at)
{
    if (!direct_ || static_cast<float>(from.w) != at.w || static_cast<float>(from.h) != at.h)
        return false;
    // The rows are read without further checks, so a source reaching outside the surface is left
    // to SDL.
    if (from.x < 0 || from.y < 0 || from.x + from.w > pixels->w || from.y + from.h > pixels->h)
        return false;
    SDL_Rect out{static_cast<int>(at.x), static_cast<int>(at.y), from.w, from.h};
    SDL_Rect bounds{0, 0, targetSurface_->w, targetSurface_->h};
    if (!clips_.empty() && !SDL_IntersectRect(&bounds, &clips_.back(), &bounds)) return true;
    SDL_Rect visible;
    if (!SDL_IntersectRect(&out, &bounds, &visible)) return true;
    // What SDL has queued lands first, so the order of drawing stays.
    settleClear(nullptr);
    SDL_RenderFlush(renderer_);
    SDL_Surface* target = targetSurface_;
    // On a failed lock nothing has been blended yet and the clear is already done, so the caller's
    // copy can follow as usual.
    if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return false;
    // Skips the source pixels that are cut off: a picture at x -10 is visible from 0, so reading
    // starts 10 columns in.
    const int sx = from.x + visible.x - out.x, sy = from.y + visible.y - out.y;
    for (int row = 0; row < visible.h; ++row) {
        const auto* s =
            static_cast<const Uint32*>(static_cast<const void*>(
                static_cast<const Uint8*>(pixels->pixels) + (sy + row) * pixels->pitch)) +
            sx;
        auto* d = static_cast<Uint32*>(static_cast<void*>(static_cast<Uint8*>(target->pixels) +
                                                          (visible.y + row) * target->pitch)) +
                  visible.x;
        blendRow(s, d, visible.w);
    }
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    return true;
}

void SdlRenderer::fillRect(const Rect& dst, const Affine& world, Color4B color)
{
    if (color.a == 0) return;
    if (!clips_.empty() && (clips_.back().w <= 0 || clips_.back().h <= 0)) return;
    // The null texture makes drawQuad fill with the colour, and the source size and rectangle are
    // not used for pixels.
    drawQuad(nullptr, 0, 0, Rect(), dst, view_.concat(world), color);
}

void SdlRenderer::drawText(const std::string& text, const TextStyle& style, const Rect& box,
                           const Affine& world, uint8_t opacity)
{
    // Written as a negated comparison so that a size that is not a number is turned away too.
    if (opacity == 0 || text.empty() || !(style.size > 0)) return;
    if (!clips_.empty() && (clips_.back().w <= 0 || clips_.back().h <= 0)) return;
    const std::string path = resolveFontFile(style.font);
    const FontFace* face = path.empty() ? nullptr : FontMetrics::shared().face(path);
    if (!face) return;

    const Affine m = view_.concat(world);
    // The root of the area factor, so a turn does not change it: a scale of 2 both ways gives 4
    // and then 2. The view's turned y makes the determinant negative, hence the fabs.
    const float scale = std::sqrt(std::fabs(m.a * m.d - m.b * m.c)); // output pixels per unit
    const int px = SdlTextCache::quantizePixelSize(style.size * scale);
    // Brings the image back to the style's size whatever pixel size was chosen. Size 20 drawn at
    // 40 pixels gives 0.5, so an image 60 pixels wide spans 30 units.
    const float unitsPerPixel = style.size / static_cast<float>(px);

    const Color4B tint{style.color.r, style.color.g, style.color.b, opacity};
    for (const PlacedLine& placed : placeLines(text, style, box, *face)) {
        const SdlTextCache::Image* image = text_.line(path, px, placed.line.text);
        if (!image) continue;
        float x = placed.left;
        // The image's baseline goes on the line's baseline.
        const float imageTop = placed.baseline + static_cast<float>(image->ascent) * unitsPerPixel;
        const float w = static_cast<float>(image->width) * unitsPerPixel;
        const float h = static_cast<float>(image->height) * unitsPerPixel;
        // No surface is passed along, so text never takes the direct blend.
        drawQuad(image->texture, image->width, image->height,
                 Rect(0, 0, static_cast<float>(image->width), static_cast<float>(image->height)),
                 Rect(x, imageTop - h, w, h), m, tint);
    }
}

// --- clipping ---

void SdlRenderer::pushClip(const Rect& box, const Affine& world)
{
    settleClear(nullptr);
    const Rect r = view_.concat(world).applyRect(box);
    // Halves round as they do for the edges in drawQuad, so a picture that exactly fills the box
    // is not cut by a pixel.
    const int x0 = static_cast<int>(std::lround(r.minX()));
    const int y0 = static_cast<int>(std::lround(r.minY()));
    const int x1 = static_cast<int>(std::lround(r.maxX()));
    const int y1 = static_cast<int>(std::lround(r.maxY()));
    SDL_Rect clip{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    if (!clips_.empty()) {
        SDL_Rect both;
        // Boxes that do not meet leave an empty clip. It is pushed all the same, so each popClip
        // still matches its pushClip, and clips nested inside it stay empty.
        if (!SDL_IntersectRect(&clips_.back(), &clip, &both)) both = SDL_Rect{0, 0, 0, 0};
        clip = both;
    }
    clips_.push_back(clip);
    applyClip();
}

void SdlRenderer::popClip()
{
    // A pop too many is ignored, which keeps the clip that guards the bars.
    if (clips_.size() <= baseClips_) return;
    clips_.pop_back();
    applyClip();
}

// Only the top entry matters, because pushClip has already cut it by the ones below.
void SdlRenderer::applyClip()
{
    // An empty clip is not handed to SDL (which may take it as "no clip");
    // the draw calls skip everything under it instead.
    if (clips_.empty())
        SDL_RenderSetClipRect(renderer_, nullptr);
    else if (clips_.back().w > 0 && clips_.back().h > 0)
        SDL_RenderSetClipRect(renderer_, &clips_.back());
}

} // namespace eng
