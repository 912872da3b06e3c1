/*
 * Turns the node tree's draw calls into batches of textured triangles for WebGL. Pictures, plain
 * fills and lines of text all end in drawQuad, which maps a rectangle to output pixels and appends
 * six vertices. A batch goes to GL when use() sees another texture or blend state, when the clip
 * changes, or at endFrame. beginFrame must run first: it sets the view, the base clip and the
 * batch state that the draw calls rely on. Decoded pictures are kept in textures_, and a periodic
 * sweep drops those whose engine texture has gone.
 */
#include "engine/web/WebRenderer.h"

#include "engine/FileUtils.h"
#include "engine/FontMetrics.h"
#include "engine/Letterbox.h"
#include "engine/Log.h"
#include "engine/TextPlacement.h"

#include <GLES2/gl2.h>

#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace eng {
namespace {
constexpr const char* kTag = "WebRenderer";
constexpr float kAxisEpsilon = 1e-4f; // below this a shear or turn counts as none
constexpr unsigned kSweepEvery = 120; // frames between looks for freed pictures

// Mirrored and scaled transforms count as aligned, since only b and c are looked at. A quarter
// turn does not, although its edges are upright too, so its corners are not snapped.
bool isAxisAligned(const Affine& m)
{
    return std::fabs(m.b) < kAxisEpsilon && std::fabs(m.c) < kAxisEpsilon;
}

// Positions arrive in output pixels with rows running down, and the shader turns them into GL's -1
// to 1 range with y up. On an 800 pixel wide output x = 400 becomes 0, and y = 0 becomes 1, the
// top edge.
const char* const kVertexShader = R"(
attribute vec2 position;
attribute vec2 texCoord;
attribute vec4 color;
uniform vec2 outputSize;
varying vec2 uv;
varying vec4 tint;
void main() {
    uv = texCoord;
    tint = color;
    gl_Position = vec4(position.x / outputSize.x * 2.0 - 1.0, 1.0 - position.y / outputSize.y * 2.0, 0.0, 1.0);
}
)";

// The tint multiplies all four channels, so its alpha fades the picture, and a white texel comes
// out as the tint itself.
const char* const kFragmentShader = R"(
precision mediump float;
uniform sampler2D picture;
varying vec2 uv;
varying vec4 tint;
void main() {
    gl_FragColor = texture2D(picture, uv) * tint;
}
)";

// Returns 0 when the source does not compile, after logging the reason; the constructor then gives
// up before a program is made.
GLuint compile(GLenum kind, const char* source)
{
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[512] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        ENG_LOGE(kTag, "a shader does not compile: %s", log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Leaves the new texture bound, so that the caller's next glTexImage2D fills it.
GLuint newTexture()
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // There are no mipmaps, and GL's default minifying filter needs them: without this line the
    // texture would be incomplete and sample as black. WebGL 1 also requires clamping for sizes
    // that are not powers of two.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture;
}
} // namespace

// One decoded picture. `source` tells whether the engine texture it was
// made for is still alive: a new Texture may later take the same address.
struct WebRenderer::GpuTexture {
    // A record can be reached through the engine texture's backendHandle, which another renderer
    // may have filled; this tells whose it is.
    const WebRenderer* owner = nullptr;
    WeakPtr<Texture> source;
    GLuint texture = 0; // 0: could not be decoded
    int width = 0, height = 0;
    bool opaque = false; // every pixel's alpha is 255
};

WebRenderer::WebRenderer(Size design) : design_(design)
{
    const GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader);
    const GLuint fs = compile(GL_FRAGMENT_SHADER, kFragmentShader);
    if (!vs || !fs) return;
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    // Locations are fixed before linking, because a binding takes effect only at the next link.
    // The attribute pointers below use the same 0, 1 and 2.
    glBindAttribLocation(program, 0, "position");
    glBindAttribLocation(program, 1, "texCoord");
    glBindAttribLocation(program, 2, "color");
    glLinkProgram(program);
    // The shaders are still attached, so GL only marks them here and frees them together with the
    // program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
        ENG_LOGE(kTag, "the shaders do not link");
        glDeleteProgram(program);
        return;
    }
    // Set only after a successful link, so isReady() stays false after each of the early returns
    // above.
    program_ = program;
    // glUniform calls act on the program in use, so this has to come before the sampler is pointed
    // at texture unit 0.
    glUseProgram(program_);
    outputSizeUniform_ = glGetUniformLocation(program_, "outputSize");
    glUniform1i(glGetUniformLocation(program_, "picture"), 0);
    glGenBuffers(1, &buffer_);
    // Each glVertexAttribPointer call remembers the buffer bound at that moment. With buffer_
    // bound here the layout holds for good, and flush() only has to refill the buffer.
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, x)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, u)));
    // Colour bytes are normalised: 255 reaches the shader as 1.0.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, r)));
    // Plain colours are a white picture tinted.
    white_ = newTexture();
    const unsigned char white[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glEnable(GL_BLEND);
    // Source over, as the desktop blends: colour by the source's alpha.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
}

WebRenderer::~WebRenderer()
{
    // An engine texture may outlive the renderer, so its handle is cleared to keep it from
    // pointing at a freed record. A handle that holds another renderer's record is left as it is.
    for (auto& [tex, record] : textures_) {
        if (Texture* t = record->source.get(); t && t->backendHandle == record.get())
            t->backendHandle = nullptr;
        if (record->texture) glDeleteTextures(1, &record->texture);
    }
    if (white_) glDeleteTextures(1, &white_);
    if (buffer_) glDeleteBuffers(1, &buffer_);
    if (program_) glDeleteProgram(program_);
}

// --- frame ---

void WebRenderer::beginFrame(int outputW, int outputH)
{
    outputW_ = outputW, outputH_ = outputH;
    // For example, a design of 800 x 1280 on an output of 1000 x 1280 has scale 1 and a left bar
    // of 100 pixels. The view then sends design (0, 0) to pixel (100, 1280), the bottom left
    // corner, and (0, 1280) to (100, 0).
    const Letterbox box =
        fitLetterbox(design_, Size(static_cast<float>(outputW), static_cast<float>(outputH)));
    // Design y runs up from the bottom; output rows run down from the top.
    view_ = Affine{box.scale, 0, 0, -box.scale, box.topLeft.x, box.topLeft.y + box.area.height};
    glViewport(0, 0, outputW, outputH);
    glUseProgram(program_);
    glUniform2f(outputSizeUniform_, static_cast<float>(outputW), static_cast<float>(outputH));
    // glClear respects the scissor box, so last frame's clip has to be off or the bars would not
    // be cleared.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    clips_.clear();
    batch_.clear();
    // No batch is open yet. blending_ must match the real GL state, because use() changes that
    // state only when the two differ.
    bound_ = 0;
    blending_ = true;
    glEnable(GL_BLEND);
    // With bars, nothing drawn outside the design area (a picture sliding
    // in from off screen) shows in them.
    const int x0 = static_cast<int>(std::lround(box.topLeft.x));
    // Both edges are rounded and the size is taken as their difference, so the clip ends on the
    // same pixel as a quad snapped to the design area's edge.
    const int y0 = static_cast<int>(std::lround(box.topLeft.y));
    const Clip area{x0, y0, static_cast<int>(std::lround(box.topLeft.x + box.area.width)) - x0,
                    static_cast<int>(std::lround(box.topLeft.y + box.area.height)) - y0};
    // 1 when there are bars, otherwise 0. In the example above area.x is 100, so the design area
    // is pushed as the lowest clip, and popClip() will not go below it.
    baseClips_ = area.x > 0 || area.y > 0 || area.w < outputW || area.h < outputH ? 1 : 0;
    if (baseClips_) clips_.push_back(area);
    applyClip();
    text_.endFrame();
    // The batch was emptied above, so no waiting vertices can refer to a texture that the sweep
    // deletes.
    if (++frame_ % kSweepEvery == 0) sweepTextures();
}

void WebRenderer::endFrame()
{
    flush();
}

// The flush comes before bound_ and the blend state change, since the waiting vertices must be
// drawn with the texture and blending they were gathered under.
void WebRenderer::use(unsigned texture, bool blend)
{
    if (texture == bound_ && blend == blending_) return;
    flush();
    bound_ = texture;
    if (blend != blending_) {
        if (blend)
            glEnable(GL_BLEND);
        else
            glDisable(GL_BLEND);
        blending_ = blend;
    }
}

// Uploads between draws bind other textures: the batch binds its own.
void WebRenderer::flush()
{
    if (batch_.empty()) return;
    glBindTexture(GL_TEXTURE_2D, bound_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch_.size() * sizeof(Vertex)),
                 batch_.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(batch_.size()));
    batch_.clear();
}

// --- pictures ---

WebRenderer::GpuTexture* WebRenderer::recordFor(const Texture& tex)
{
    // The quick way is the handle on the texture itself, taken only if the record is this
    // renderer's and was made for this very texture. Otherwise the map is searched, which also
    // serves when another renderer holds the handle.
    if (auto* r = static_cast<GpuTexture*>(tex.backendHandle);
        r && r->owner == this && r->source.get() == &tex)
        return r;
    auto it = textures_.find(&tex);
    if (it != textures_.end() && it->second->source.get() == &tex) return it->second.get();

    // The record is stored even when decoding fails, with texture 0, so a bad picture is read and
    // logged once and not on every draw.
    auto record = std::make_unique<GpuTexture>();
    record->owner = this;
    record->source = WeakPtr<Texture>(const_cast<Texture*>(&tex));
    // The decoder is given only files whose every chunk is sound.
    std::string bytes;
    const bool sound = checkImageFile(tex.getPath()) && FileUtils::readFile(tex.getPath(), bytes);
    if (sound) {
        int w = 0, h = 0, channels = 0;
        // The final 4 asks for RGBA whatever the file holds; a picture without alpha gets 255
        // throughout and so counts as opaque.
        unsigned char* pixels =
            stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                  static_cast<int>(bytes.size()), &w, &h, &channels, 4);
        if (pixels) {
            record->texture = newTexture();
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
            record->width = w;
            record->height = h;
            record->opaque = true;
            const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
            // Stops at the first pixel that is not fully opaque, so only opaque pictures are
            // scanned to the end.
            for (size_t i = 0; i < count && record->opaque; ++i)
                record->opaque = pixels[4 * i + 3] == 255;
            stbi_image_free(pixels);
        } else {
            ENG_LOGW(kTag, "cannot decode picture %s: %s", tex.getName().c_str(),
                     stbi_failure_reason());
        }
    } else if (!tex.getPath().empty()) {
        ENG_LOGW(kTag, "picture %s is damaged: not decoded", tex.getName().c_str());
    }
    GpuTexture* raw = record.get();
    auto& slot = textures_[&tex];
    if (slot && slot->texture) glDeleteTextures(1, &slot->texture); // a freed texture's leftover
    slot = std::move(record);
    auto& handle = const_cast<Texture&>(tex).backendHandle;
    // Another renderer's handle is not overwritten; this renderer then finds its record through
    // the map.
    if (!handle || static_cast<GpuTexture*>(handle)->owner == this) handle = raw;
    return raw;
}

// The engine texture is already gone here, so only the GL texture and the record are released, and
// no handle is touched.
void WebRenderer::sweepTextures()
{
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second->source.expired()) {
            if (it->second->texture) glDeleteTextures(1, &it->second->texture);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

// --- drawing ---

void WebRenderer::drawQuad(unsigned texture, int texW, int texH, const Rect& src, const Rect& dst,
                           const Affine& m, Color4B tint, bool opaque)
{
    // The order is top left, top right, bottom right, bottom left, with dst's y running up. The
    // texture coordinates below follow the same order with src's y running down, so src's first
    // row lands on dst's top edge.
    Vec2 corners[4] = {m.apply(Vec2(dst.minX(), dst.maxY())), m.apply(Vec2(dst.maxX(), dst.maxY())),
                       m.apply(Vec2(dst.maxX(), dst.minY())),
                       m.apply(Vec2(dst.minX(), dst.minY()))};
    if (isAxisAligned(m)) {
        // Edges snap to whole pixels: a picture drawn at its own size stays
        // an unscaled copy wherever it moves, and neighbours meet without seams.
        for (Vec2& c : corners)
            c = Vec2(std::round(c.x), std::round(c.y));
        // Snapping can close a thin quad: edges at 10.6 and 11.4 both become 11, and nothing is
        // drawn.
        if (corners[0].x == corners[1].x || corners[0].y == corners[3].y) return;
    }
    const float iw = texW > 0 ? 1.0f / static_cast<float>(texW) : 0;
    const float ih = texH > 0 ? 1.0f / static_cast<float>(texH) : 0;
    const float us[4] = {src.minX() * iw, src.maxX() * iw, src.maxX() * iw, src.minX() * iw};
    const float vs[4] = {src.minY() * ih, src.minY() * ih, src.maxY() * ih, src.maxY() * ih};
    // Blending is skipped only if both the picture and the tint are fully opaque; a faded opaque
    // picture still has to mix with what lies behind it.
    use(texture, !(opaque && tint.a == 255));
    // Two triangles that share the diagonal from corner 0 to corner 2.
    for (int i : {0, 1, 2, 0, 2, 3})
        batch_.push_back(
            Vertex{corners[i].x, corners[i].y, us[i], vs[i], tint.r, tint.g, tint.b, tint.a});
}

void WebRenderer::drawTexture(const Texture& tex, const Rect& src, const Rect& dst,
                              const Affine& world, Color4B tint)
{
    // These tests come before recordFor(), so a picture that cannot be seen now is not decoded for
    // this call.
    if (tint.a == 0 || dst.size.width == 0 || dst.size.height == 0 || clippedAway()) return;
    if (tex.isEmpty() || tex.getPath().empty()) return;
    GpuTexture* g = recordFor(tex);
    if (!g->texture) return;
    drawQuad(g->texture, g->width, g->height, src, dst, view_.concat(world), tint, g->opaque);
}

void WebRenderer::fillRect(const Rect& dst, const Affine& world, Color4B color)
{
    if (color.a == 0 || clippedAway()) return;
    drawQuad(white_, 1, 1, Rect(0, 0, 1, 1), dst, view_.concat(world), color, true);
}

void WebRenderer::drawText(const std::string& text, const TextStyle& style, const Rect& box,
                           const Affine& world, uint8_t opacity)
{
    // Written as a negation so that a size that is not a number is refused as well.
    if (opacity == 0 || text.empty() || !(style.size > 0) || clippedAway()) return;
    const std::string path = resolveFontFile(style.font);
    const FontFace* face = path.empty() ? nullptr : FontMetrics::shared().face(path);
    if (!face) return;

    const Affine m = view_.concat(world);
    // The square root of the area scale gives one factor even for uneven or turned transforms:
    // scales of 2 and 0.5 give 1.
    const float scale = std::sqrt(std::fabs(m.a * m.d - m.b * m.c)); // output pixels per unit
    const int px = WebTextCache::quantizePixelSize(style.size * scale);
    // Converts image pixels back to content units. With size 24 and scale 1.5, 36 pixels are asked
    // for; if px is 36, a 90 pixel wide image becomes 60 units, which the transform makes 90
    // output pixels again. Dividing by the quantized px keeps the text at its laid-out size when
    // the rounding changes it.
    const float unitsPerPixel = style.size / static_cast<float>(px);

    // The opacity takes the place of the style colour's own alpha.
    const Color4B tint{style.color.r, style.color.g, style.color.b, opacity};
    for (const PlacedLine& placed : placeLines(text, style, box, *face)) {
        const WebTextCache::Image* image = text_.line(path, px, placed.line.text);
        if (!image) continue;
        float x = placed.left;
        x -= static_cast<float>(image->left) * unitsPerPixel;
        // The image's baseline goes on the line's baseline.
        const float imageTop = placed.baseline + static_cast<float>(image->ascent) * unitsPerPixel;
        const float w = static_cast<float>(image->width) * unitsPerPixel;
        const float h = static_cast<float>(image->height) * unitsPerPixel;
        drawQuad(image->texture, image->width, image->height,
                 Rect(0, 0, static_cast<float>(image->width), static_cast<float>(image->height)),
                 Rect(x, imageTop - h, w, h), m, tint);
    }
}

// --- clipping ---

void WebRenderer::pushClip(const Rect& box, const Affine& world)
{
    const Rect r = view_.concat(world).applyRect(box);
    const int x0 = static_cast<int>(std::lround(r.minX()));
    const int y0 = static_cast<int>(std::lround(r.minY()));
    const int x1 = static_cast<int>(std::lround(r.maxX()));
    const int y1 = static_cast<int>(std::lround(r.maxY()));
    Clip clip{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    // A nested clip can only shrink. An outer clip from 100 to 900 and a new one from 50 to 300
    // leave 100 to 300; clips that do not meet give width or height 0, and clippedAway() then
    // stops the drawing.
    if (!clips_.empty()) {
        const Clip& outer = clips_.back();
        const int left = std::max(clip.x, outer.x), topEdge = std::max(clip.y, outer.y);
        const int right = std::min(clip.x + clip.w, outer.x + outer.w);
        const int bottom = std::min(clip.y + clip.h, outer.y + outer.h);
        clip = Clip{left, topEdge, std::max(0, right - left), std::max(0, bottom - topEdge)};
    }
    // The waiting quads belong to the previous clip and must be drawn before the scissor box
    // moves. An empty clip is pushed too, so that each push keeps its matching pop.
    flush();
    clips_.push_back(clip);
    applyClip();
}

void WebRenderer::popClip()
{
    // A pop without a push is ignored, which keeps the design area's own clip in place.
    if (clips_.size() <= baseClips_) return;
    flush();
    clips_.pop_back();
    applyClip();
}

void WebRenderer::applyClip()
{
    // An empty clip is skipped by the draw calls themselves.
    if (clips_.empty()) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    const Clip& c = clips_.back();
    glEnable(GL_SCISSOR_TEST);
    // With an output 1280 high, a clip at y = 100 that is 200 high starts at GL row 980.
    glScissor(c.x, outputH_ - (c.y + c.h), c.w, c.h); // GL counts rows from the bottom
}

} // namespace eng
