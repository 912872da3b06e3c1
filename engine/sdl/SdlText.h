// TrueType text for the SDL renderer: fonts opened with SDL2_ttf and one
// white image per line of text, cached, so that a label that does not
// change costs one texture copy a frame. The renderer tints the image with
// the label's colour and opacity when it draws it.
//
// Images are keyed by font file, pixel size and text. The cache keeps at
// most kMaxImages; past that, endFrame() lets go of the ones used longest
// ago (never one drawn in the current frame), so a counting score does not
// pile up textures.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <map>
#include <string>
#include <unordered_map>

namespace eng {

class SdlTextCache {
public:
    static constexpr size_t kMaxImages = 256;

    struct Image {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
        int ascent = 0; // baseline below the image's top, in pixels
        unsigned lastUsed = 0;
    };

    explicit SdlTextCache(SDL_Renderer* renderer); // not owned
    ~SdlTextCache();
    SdlTextCache(const SdlTextCache&) = delete;
    SdlTextCache& operator=(const SdlTextCache&) = delete;

    // The white image of one line of `text` in the font file `path` at
    // `pixelSize` pixels per em; nullptr when the font cannot be opened or
    // the text draws nothing.
    const Image* line(const std::string& path, int pixelSize, const std::string& text);
    // Ends a frame: trims the cache to its limit.
    void endFrame();
    size_t size() const { return images_.size(); }
    // Images rendered (not found in the cache) since the start.
    unsigned renderCount() const { return renders_; }

    // The pixel size to render text at for a wanted size: whole pixels up
    // to 32, then steps of about 3 to 6 %, so that a label growing in an
    // action reuses a few sizes instead of making one per frame.
    static int quantizePixelSize(float pixels);

private:
    TTF_Font* font(const std::string& path, int pixelSize);

    SDL_Renderer* renderer_;
    std::map<std::pair<std::string, int>, TTF_Font*> fonts_; // nullptr: failed to open
    std::unordered_map<std::string, Image> images_;
    unsigned frame_ = 1;
    unsigned renders_ = 0;
    bool ttfReady_ = false;
};

} // namespace eng
