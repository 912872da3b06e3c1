/*
 * Turns lines of text into white SDL textures and reuses them from frame to frame. line() looks
 * for the image first; on a miss it gets the font, which has its own cache, renders and uploads.
 * Failures are stored in both caches as null entries, so they cost one attempt. endFrame() must
 * run once per frame, because its counter is the clock that decides which images are old.
 */
#include "engine/sdl/SdlText.h"

#include "engine/Log.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace eng {
namespace {
constexpr const char* kTag = "SdlText";
constexpr int kMaxPixelSize = 512; // beyond this an image would be mostly memory

// The separator byte keeps the fields apart: size 1 with text "23" and size 12 with text "3" would
// otherwise share a key.
std::string imageKey(const std::string& path, int pixelSize, const std::string& text)
{
    std::string key = path;
    key += '\x1f';
    key += std::to_string(pixelSize);
    key += '\x1f';
    key += text;
    return key;
}
} // namespace

SdlTextCache::SdlTextCache(SDL_Renderer* renderer) : renderer_(renderer)
{
    // TTF_Init counts its callers, so every cache may start and stop it.
    ttfReady_ = TTF_Init() == 0;
    if (!ttfReady_) ENG_LOGE(kTag, "TrueType text is off: %s", TTF_GetError());
}

SdlTextCache::~SdlTextCache()
{
    // Textures belong to the renderer, so the cache must be destroyed before it. Fonts are closed
    // before TTF_Quit, which ends the library they live in.
    for (auto& [key, image] : images_)
        SDL_DestroyTexture(image.texture);
    for (auto& [key, f] : fonts_)
        if (f) TTF_CloseFont(f);
    if (ttfReady_) TTF_Quit();
}

int SdlTextCache::quantizePixelSize(float pixels)
{
    if (!(pixels >= 1)) return 1; // also NaN
    if (pixels <= 32) return static_cast<int>(std::lround(pixels));
    const float clamped = std::min(pixels, static_cast<float>(kMaxPixelSize));
    // The step is a sixteenth of the power of two at or below the size. For 101, log2 floors to 6,
    // the step is 4, and 101 / 4 rounds to 25, giving 100.
    const int step = 1 << (static_cast<int>(std::floor(std::log2(clamped))) - 4);
    const int px = static_cast<int>(std::lround(clamped / static_cast<float>(step))) * step;
    return std::min(px, kMaxPixelSize);
}

TTF_Font* SdlTextCache::font(const std::string& path, int pixelSize)
{
    auto key = std::make_pair(path, pixelSize);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    TTF_Font* f = ttfReady_ ? TTF_OpenFont(path.c_str(), pixelSize) : nullptr;
    if (f) {
        // Sub-pixel placement keeps the widths close to the unhinted metrics
        // that laid the label out.
        TTF_SetFontHinting(f, TTF_HINTING_LIGHT_SUBPIXEL);
        TTF_SetFontKerning(f, 1);
    } else if (ttfReady_) {
        // One warning per path, whatever the size; the scan relies on this failure not being
        // stored yet.
        bool loggedBefore = false;
        for (const auto& [k, v] : fonts_)
            if (k.first == path && !v) loggedBefore = true;
        if (!loggedBefore) ENG_LOGW(kTag, "cannot open font %s: %s", path.c_str(), TTF_GetError());
    }
    fonts_[key] = f;
    return f;
}

const SdlTextCache::Image* SdlTextCache::line(const std::string& path, int pixelSize,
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
    if (TTF_Font* f = font(path, pixelSize)) {
        // Counts attempts, so a render that yields no texture counts too.
        ++renders_;
        if (SDL_Surface* s =
                TTF_RenderUTF8_Blended(f, text.c_str(), SDL_Color{255, 255, 255, 255})) {
            image.texture = SDL_CreateTextureFromSurface(renderer_, s);
            image.width = s->w;
            image.height = s->h;
            image.ascent = TTF_FontAscent(f);
            SDL_FreeSurface(s);
            if (image.texture) SDL_SetTextureBlendMode(image.texture, SDL_BLENDMODE_BLEND);
        }
    }
    // A line that draws nothing is remembered too, so it is not tried every frame.
    auto& stored = images_[key] = image;
    // References into an unordered_map survive later insertions, so the pointer holds until
    // endFrame() drops this image.
    return stored.texture ? &stored : nullptr;
}

void SdlTextCache::endFrame()
{
    if (images_.size() > kMaxImages) {
        std::vector<std::pair<unsigned, std::string>> old;
        for (const auto& [key, image] : images_)
            if (image.lastUsed != frame_) old.emplace_back(image.lastUsed, key);
        std::sort(old.begin(), old.end());
        // Trimming to 192 rather than 256 leaves room, so a full cache is not sorted again on the
        // next new image.
        const size_t target = kMaxImages * 3 / 4;
        for (const auto& [used, key] : old) {
            if (images_.size() <= target) break;
            auto it = images_.find(key);
            SDL_DestroyTexture(it->second.texture);
            images_.erase(it);
        }
    }
    ++frame_;
}

} // namespace eng
