#include "engine/web/WebText.h"

#include <GLES2/gl2.h>
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace eng {
namespace {

constexpr int kMaxPixelSize = 512; // beyond this an image would be mostly memory

// Draws one line in white into the page's text canvas and uploads it into
// the bound GL texture. Writes the image's size and its baseline; false
// when the font file has no face on the page or the line is empty.
// clang-format off
EM_JS(int, orblix_text_upload, (const char* path, int px, const char* text, int* out), {
    const fonts = Module.orblixFonts;
    const face = fonts && fonts.byPath[UTF8ToString(path)];
    if (!face) return 0;
    const canvas =
        Module.orblixTextCanvas || (Module.orblixTextCanvas = document.createElement("canvas"));
    const ctx = canvas.getContext("2d");
    const font = px + 'px "' + face.family + '"';
    const line = UTF8ToString(text);
    ctx.font = font;
    ctx.fontKerning = "normal";
    const m = ctx.measureText(line);
    const ascent = Math.ceil(m.fontBoundingBoxAscent);
    const height = ascent + Math.ceil(m.fontBoundingBoxDescent);
    // Room for glyphs that reach past their advance (italics, overhangs).
    const left = Math.ceil(Math.max(0, m.actualBoundingBoxLeft));
    const width = Math.ceil(Math.max(m.width, m.actualBoundingBoxRight) + left);
    if (width <= 0 || height <= 0) return 0;
    canvas.width = width;
    canvas.height = height;
    ctx.font = font; // a resize resets the context's state
    ctx.fontKerning = "normal";
    ctx.fillStyle = "#fff";
    ctx.textBaseline = "alphabetic";
    ctx.fillText(line, left, ascent);
    GLctx.pixelStorei(GLctx.UNPACK_PREMULTIPLY_ALPHA_WEBGL, false);
    GLctx.texImage2D(GLctx.TEXTURE_2D, 0, GLctx.RGBA, GLctx.RGBA, GLctx.UNSIGNED_BYTE, canvas);
    HEAP32[(out >> 2) + 0] = width;
    HEAP32[(out >> 2) + 1] = height;
    HEAP32[(out >> 2) + 2] = ascent;
    HEAP32[(out >> 2) + 3] = left;
    return 1;
});
// clang-format on

std::string imageKey(const std::string& path, int pixelSize, const std::string& text)
{
    return path + '\n' + std::to_string(pixelSize) + '\n' + text;
}

} // namespace

WebTextCache::~WebTextCache()
{
    for (auto& [key, image] : images_)
        if (image.texture) glDeleteTextures(1, &image.texture);
}

int WebTextCache::quantizePixelSize(float pixels)
{
    if (!(pixels >= 1)) return 1; // also NaN
    if (pixels <= 32) return static_cast<int>(std::lround(pixels));
    const float clamped = std::min(pixels, static_cast<float>(kMaxPixelSize));
    const int step = 1 << (static_cast<int>(std::floor(std::log2(clamped))) - 4);
    const int px = static_cast<int>(std::lround(clamped / static_cast<float>(step))) * step;
    return std::min(px, kMaxPixelSize);
}

const WebTextCache::Image* WebTextCache::line(const std::string& path, int pixelSize,
                                              const std::string& text)
{
    if (text.empty() || path.empty()) return nullptr;
    pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
    const std::string key = imageKey(path, pixelSize, text);
    if (auto it = images_.find(key); it != images_.end()) {
        it->second.lastUsed = frame_;
        return it->second.texture ? &it->second : nullptr;
    }
    Image image;
    image.lastUsed = frame_;
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    int out[4] = {};
    if (orblix_text_upload(path.c_str(), pixelSize, text.c_str(), out)) {
        image.texture = texture;
        image.width = out[0];
        image.height = out[1];
        image.ascent = out[2];
        image.left = out[3];
    } else {
        glDeleteTextures(1, &texture);
    }
    // A line that draws nothing is remembered too, so it is not tried every frame.
    auto& stored = images_[key] = image;
    return stored.texture ? &stored : nullptr;
}

void WebTextCache::endFrame()
{
    if (images_.size() > kMaxImages) {
        std::vector<std::pair<unsigned, std::string>> old;
        for (const auto& [key, image] : images_)
            if (image.lastUsed != frame_) old.emplace_back(image.lastUsed, key);
        std::sort(old.begin(), old.end());
        const size_t target = kMaxImages * 3 / 4;
        for (const auto& [used, key] : old) {
            if (images_.size() <= target) break;
            auto it = images_.find(key);
            if (it->second.texture) glDeleteTextures(1, &it->second.texture);
            images_.erase(it);
        }
    }
    ++frame_;
}

} // namespace eng
