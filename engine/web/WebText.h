// System-font text for the browser's renderer: one white image per line
// of text, drawn by the page's canvas in the face registered for the font
// file (WebFontFace.cpp) and kept as a GL texture, so that a label that
// does not change costs one quad a frame. The renderer tints the image
// with the label's colour and opacity when it draws it.
//
// Images are keyed by font file, pixel size and text. The cache keeps at
// most kMaxImages; past that, endFrame() lets go of the ones used longest
// ago (never one drawn in the current frame), so a counting score does not
// pile up textures.
#pragma once

#include <string>
#include <unordered_map>

namespace eng {

class WebTextCache {
public:
    static constexpr size_t kMaxImages = 256;

    struct Image {
        unsigned texture = 0;
        int width = 0, height = 0;
        int ascent = 0; // baseline below the image's top, in pixels
        int left = 0;   // the pen's start right of the image's left edge, in pixels
        unsigned lastUsed = 0;
    };

    WebTextCache() = default;
    ~WebTextCache();
    WebTextCache(const WebTextCache&) = delete;
    WebTextCache& operator=(const WebTextCache&) = delete;

    // The white image of one line of `text` in the font file `path` (its face
    // already loaded) at `pixelSize` pixels per em; nullptr when the text
    // draws nothing.
    const Image* line(const std::string& path, int pixelSize, const std::string& text);
    void endFrame();
    size_t size() const { return images_.size(); }

    // Whole pixels up to 32, then steps of about 3 to 6 %, as on the desktop.
    static int quantizePixelSize(float pixels);

private:
    std::unordered_map<std::string, Image> images_;
    unsigned frame_ = 1;
};

} // namespace eng
