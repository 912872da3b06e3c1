// Text labels. Content size comes from real font metrics (FreeType for
// TrueType fonts, the .fnt file's glyphs and kerning for bitmap fonts), so
// layout is the same headless and on screen.
#pragma once

#include "engine/Node.h"
#include "engine/Renderer.h"

#include <string>

namespace eng {

class Label : public Node {
public:
    // `font`: a .ttf file through the search paths, a .fnt bitmap font, or a
    // system font name ("Arial", "Arial Bold", ...) mapped to an installed
    // free font with the same metrics.
    static RefPtr<Label> createWithTTF(const std::string& text, const std::string& font,
                                       float size, Size box = Size(), int hAlign = 1,
                                       int vAlign = 0);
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

    const char* typeName() const override { return "Label"; }
    std::string displayedText() const override { return text_; }
    void draw(Renderer& renderer, const Affine& world, uint8_t opacity) override;

    Label() = default;

private:
    void relayout();
    std::string text_;
    TextStyle style_;
    bool bitmap_ = false;
};

} // namespace eng
