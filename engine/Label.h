// Text labels. Content size comes from real font metrics (FreeType for
// TrueType fonts, the .fnt file's glyphs and kerning for bitmap fonts), so
// layout is the same headless and on screen.
//
// Without a fixed box the content size is the text's: the widest line by
// the number of lines times the line height. With a box, text wraps to its
// width and the content size is the box (a box height of 0 takes the
// text's height). Alignment places the lines inside the content size.
//
// Drawing: TrueType text goes to Renderer::drawText one laid-out line at a
// time, each with a box exactly that line's size (so a backend draws one
// line with its top at the box's top and never wraps); bitmap text goes to
// Renderer::drawTexture one glyph at a time from the page pictures.
#pragma once

#include "engine/BMFont.h"
#include "engine/FontMetrics.h"
#include "engine/Node.h"
#include "engine/Renderer.h"

#include <string>
#include <vector>

namespace eng {

class Label : public Node {
public:
    // `font`: a .ttf file through the search paths, a .fnt bitmap font, or a
    // system font name ("Arial", "Arial Bold", ...) mapped to an installed
    // free font with the same metrics.
    static RefPtr<Label> createWithTTF(const std::string& text, const std::string& font, float size,
                                       Size box = Size(), int hAlign = 1, int vAlign = 0);
    static RefPtr<Label> createWithSystemFont(const std::string& text, const std::string& font,
                                              float size, Size box = Size(), int hAlign = 1,
                                              int vAlign = 0);
    // A bitmap-font label; a malformed or missing .fnt gives an empty label
    // and one log line.
    static RefPtr<Label> createWithBMFont(const std::string& fntFile, const std::string& text,
                                          int hAlign = 1);

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    void setColor(Color3B c) { style_.color = c; }
    Color3B getColor() const { return style_.color; }
    void setTextColor(Color4B c) { style_.color = {c.r, c.g, c.b}; }
    void setAlignment(int hAlign, int vAlign);
    void setDimensions(Size box); // fixed box with wrapping; 0 x 0 for none
    const TextStyle& style() const { return style_; }
    bool isBitmapFont() const { return bitmap_; }
    // Point size; bitmap glyphs are scaled by size / the font's own size.
    void setFontSize(float size);

    // The laid-out lines and the distance between two of them.
    const std::vector<TextLine>& lines() const { return lines_; }
    float lineHeight() const { return lineHeight_; }
    // Where line `i` starts in content space (its left end and its top).
    Vec2 lineOrigin(size_t i) const;
    // The bitmap font drawing this label (nullptr for TrueType text).
    BMFont* bitmapFont() const { return bmfont_.get(); }
    // False when the font could not be read: the label shows nothing.
    bool hasFont() const { return !fontFailed_; }

    const char* typeName() const override { return "Label"; }
    // What the player reads: nothing when the font could not be read.
    std::string displayedText() const override { return fontFailed_ ? std::string() : text_; }
    void draw(Renderer& renderer, const Affine& world, uint8_t opacity) override;

    Label() = default;

private:
    bool initWithFont(const std::string& text, const std::string& font, float size, Size box,
                      int hAlign, int vAlign);
    bool initWithBMFont(const std::string& fntFile, const std::string& text, int hAlign);
    void useBitmapFont(const RefPtr<BMFont>& font);
    float advance(char32_t previous, char32_t cp) const;
    void relayout();
    void drawBitmap(Renderer& renderer, const Affine& world, uint8_t opacity);

    std::string text_;
    TextStyle style_;
    bool bitmap_ = false;
    bool fontFailed_ = false;
    RefPtr<BMFont> bmfont_;
    std::vector<RefPtr<Texture>> pageTextures_;
    float glyphScale_ = 1;           // bitmap pixels per point of style_.size
    const FontFace* face_ = nullptr; // TrueType face (shared, never freed while running)
    std::vector<TextLine> lines_;
    // A bitmap label's glyphs as drawn: which page, from where in it and to
    // where in content space. Placed at the first frame after a layout (a
    // label is drawn many times between changes), for the content size
    // they were placed in.
    struct GlyphQuad {
        size_t page;
        Rect src, dst;
    };
    void placeGlyphs();
    std::vector<GlyphQuad> quads_;
    bool quadsFresh_ = false;
    Size quadsSize_;
    float lineHeight_ = 0;
    float textHeight_ = 0;
};

} // namespace eng
