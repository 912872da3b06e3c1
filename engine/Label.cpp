/*
 * Lays out and draws a piece of text with either an outline font face or a bitmap font. The init
 * functions choose the font, and they and the setters for text, alignment, box and size end in
 * relayout, which measures the text into lines and sets the content size. Drawing only reads that
 * result: outline text goes to the renderer line by line, while bitmap text becomes glyph quads
 * that are built at the first draw and reused until a layout or a new content size makes them
 * stale. lineOrigin places the lines for both paths, in coordinates where y grows upward.
 */
#include "engine/Label.h"

#include "engine/Log.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>

namespace eng {

namespace {

constexpr const char* kTag = "Label";

bool isBitmapFontName(const std::string& font)
{
    // A shorter name would make size() - 4 wrap around, and substr would throw.
    if (font.size() < 4) return false;
    std::string ext = font.substr(font.size() - 4);
    // The unsigned char cast matters because tolower is undefined for negative values, which bytes
    // above 127 can be.
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".fnt";
}

// Without any installed font the text still gets a size: half a point per
// character and 1.2 points a line, the proportions of a plain sans face.
constexpr float kFallbackAdvance = 0.5f, kFallbackLineHeight = 1.2f;

} // namespace

RefPtr<Label> Label::createWithTTF(const std::string& text, const std::string& font, float size,
                                   Size box, int hAlign, int vAlign)
{
    RefPtr<Label> label = makeRef<Label>();
    if (!label->initWithFont(text, font, size, box, hAlign, vAlign)) return nullptr;
    return label;
}

RefPtr<Label> Label::createWithSystemFont(const std::string& text, const std::string& font,
                                          float size, Size box, int hAlign, int vAlign)
{
    return createWithTTF(text, font, size, box, hAlign, vAlign);
}

RefPtr<Label> Label::createWithBMFont(const std::string& fntFile, const std::string& text,
                                      int hAlign)
{
    RefPtr<Label> label = makeRef<Label>();
    if (!label->initWithBMFont(fntFile, text, hAlign)) return nullptr;
    return label;
}

// Succeeds even when no font is found. A missing outline face leaves estimated sizes, while a
// bitmap font that fails to load gives an empty label of zero size.
bool Label::initWithFont(const std::string& text, const std::string& font, float size, Size box,
                         int hAlign, int vAlign)
{
    setAnchorPoint(Vec2(0.5f, 0.5f));
    text_ = text;
    style_.font = font;
    style_.size = size > 0 ? size : 0;
    style_.box = box;
    style_.hAlign = std::clamp(hAlign, 0, 2);
    style_.vAlign = std::clamp(vAlign, 0, 2);
    if (isBitmapFontName(font)) {
        // A text label asked to use a bitmap font draws that font at the point size.
        useBitmapFont(BMFont::load(font));
    } else {
        std::string path = resolveFontFile(font);
        face_ = path.empty() ? nullptr : FontMetrics::shared().face(path);
        if (!face_) ENG_LOGW(kTag, "no installed font for '%s'; sizes are estimated", font.c_str());
    }
    // Must come last, since it measures with the text, style and font set above.
    relayout();
    return true;
}

bool Label::initWithBMFont(const std::string& fntFile, const std::string& text, int hAlign)
{
    setAnchorPoint(Vec2(0.5f, 0.5f));
    text_ = text;
    style_.font = fntFile;
    style_.hAlign = std::clamp(hAlign, 0, 2);
    style_.vAlign = 0;
    RefPtr<BMFont> font = BMFont::load(fntFile);
    // The size field can be negative in this format, so its absolute value is taken. Using the
    // font's own size makes relayout arrive at a scale of 1, for example 32 / 32.
    style_.size = font ? static_cast<float>(std::abs(font->info().size)) : 0;
    useBitmapFont(font);
    relayout();
    return true;
}

void Label::useBitmapFont(const RefPtr<BMFont>& font)
{
    bitmap_ = true;
    bmfont_ = font;
    pageTextures_.clear();
    if (!font) {
        fontFailed_ = true; // BMFont::load logged why
        return;
    }
    // A page without a path still gets a null slot, so that a glyph's page number remains a valid
    // index into this list.
    for (const std::string& page : font->pagePaths())
        pageTextures_.push_back(page.empty() ? RefPtr<Texture>()
                                             : TextureCache::getInstance()->addImage(page));
}

void Label::setString(const std::string& text)
{
    // Setting the same text again keeps the layout and the glyph quads.
    if (text == text_) return;
    text_ = text;
    relayout();
}

void Label::setAlignment(int hAlign, int vAlign)
{
    style_.hAlign = std::clamp(hAlign, 0, 2);
    style_.vAlign = std::clamp(vAlign, 0, 2);
    relayout();
}

// A side of 0 means no limit: relayout then takes that side from the measured text.
void Label::setDimensions(Size box)
{
    style_.box = Size(std::max(0.0f, box.width), std::max(0.0f, box.height));
    relayout();
}

void Label::setFontSize(float size)
{
    style_.size = size > 0 ? size : 0;
    relayout();
}

// The distance the pen moves for cp, including its kerning against previous. Bitmap values are
// scaled from font units. With no face at all, control characters take no room and others half the
// size, so 10 at size 20.
float Label::advance(char32_t previous, char32_t cp) const
{
    if (bitmap_) return bmfont_ ? bmfont_->advance(previous, cp) * glyphScale_ : 0;
    if (face_) return face_->advance(cp, style_.size) + face_->kerning(previous, cp, style_.size);
    return cp < 0x20 ? 0 : kFallbackAdvance * style_.size;
}

void Label::relayout()
{
    if (bitmap_) {
        int own = bmfont_ ? std::abs(bmfont_->info().size) : 0;
        // A font made at 32 and shown at 16 gets scale 0.5. If either size is 0 the glyphs keep
        // their own size.
        glyphScale_ = (own > 0 && style_.size > 0) ? style_.size / static_cast<float>(own) : 1;
        lineHeight_ = bmfont_ ? static_cast<float>(bmfont_->common().lineHeight) * glyphScale_ : 0;
    } else {
        lineHeight_ = face_ ? face_->lineHeight(style_.size) : kFallbackLineHeight * style_.size;
    }
    // The quads depend on lines, scale and line height, all of which may change here.
    quadsFresh_ = false;
    if (fontFailed_) {
        lines_.clear();
    } else if (style_.box.width <= 0 && !text_.empty() && isPlainLine(text_)) {
        // The one line breakLines would give, measured here without a call
        // through a function object per character, in storage kept from
        // the last layout (a score label is laid out at every change).
        lines_.resize(1);
        lines_[0].text = text_;
        lines_[0].width = measurePlainLine(
            text_, [this](char32_t previous, char32_t cp) { return advance(previous, cp); });
    } else {
        lines_ = breakLines(text_, style_.box.width,
                            [this](char32_t p, char32_t c) { return advance(p, c); });
    }
    float width = 0;
    for (const TextLine& line : lines_)
        width = std::max(width, line.width);
    textHeight_ = lineHeight_ * static_cast<float>(lines_.size());
    if (fontFailed_) width = 0;
    // Each positive box side replaces the measured one: a 200 by 0 box around two lines of height
    // 24 gives 200 by 48.
    Size size(style_.box.width > 0 ? style_.box.width : width,
              style_.box.height > 0 ? style_.box.height : textHeight_);
    if (fontFailed_) size = Size();
    setContentSize(size);
}

Vec2 Label::lineOrigin(size_t i) const
{
    Size cs = getContentSize();
    float top = cs.height; // vAlign 0: top
    if (style_.vAlign == 1)
        top = (cs.height + textHeight_) / 2;
    else if (style_.vAlign == 2)
        top = textHeight_;
    float width = i < lines_.size() ? lines_[i].width : 0;
    float x = 0;
    if (style_.hAlign == 1)
        x = (cs.width - width) / 2;
    else if (style_.hAlign == 2)
        x = cs.width - width;
    return Vec2(x, top - lineHeight_ * static_cast<float>(i));
}

void Label::draw(Renderer& renderer, const Affine& world, uint8_t opacity)
{
    // Also keeps placeGlyphs from running without a bitmap font, which it dereferences unchecked.
    if (fontFailed_ || lines_.empty()) return;
    if (bitmap_) {
        drawBitmap(renderer, world, opacity);
        return;
    }
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].text.empty()) continue;
        Vec2 o = lineOrigin(i);
        // The line is already aligned by lineOrigin, so the copy gets a box of just this line and
        // alignment 0; the label's own settings would align it a second time.
        TextStyle lineStyle = style_;
        lineStyle.box = Size(lines_[i].width, lineHeight_);
        lineStyle.hAlign = 0;
        lineStyle.vAlign = 0;
        renderer.drawText(lines_[i].text, lineStyle,
                          Rect(o.x, o.y - lineHeight_, lines_[i].width, lineHeight_), world,
                          opacity);
    }
}

void Label::placeGlyphs()
{
    quads_.clear();
    for (size_t i = 0; i < lines_.size(); ++i) {
        Vec2 o = lineOrigin(i);
        float pen = o.x;
        char32_t prev = 0;
        for (char32_t cp : utf8Decode(lines_[i].text)) {
            const BMGlyph* g = bmfont_->glyph(cp);
            char32_t before = std::exchange(prev, cp); // layout kerns against missing glyphs too
            if (!g) continue;
            if (before) pen += static_cast<float>(bmfont_->kerning(before, cp)) * glyphScale_;
            size_t page = static_cast<size_t>(g->page);
            if (g->width > 0 && g->height > 0 && page < pageTextures_.size() &&
                pageTextures_[page] && !pageTextures_[page]->isEmpty()) {
                Rect src(static_cast<float>(g->x), static_cast<float>(g->y),
                         static_cast<float>(g->width), static_cast<float>(g->height));
                // yoffset counts down from the top of the line, while the rectangle starts at its
                // bottom edge. With the line top at 50, yoffset 4, height 20 and scale 0.5, the
                // bottom is 50 - 12 = 38 and the top 48.
                Rect dst(pen + static_cast<float>(g->xoffset) * glyphScale_,
                         o.y - static_cast<float>(g->yoffset + g->height) * glyphScale_,
                         static_cast<float>(g->width) * glyphScale_,
                         static_cast<float>(g->height) * glyphScale_);
                quads_.push_back({page, src, dst});
            }
            // Glyphs with nothing to draw, such as a space, still move the pen.
            pen += static_cast<float>(g->xadvance) * glyphScale_;
        }
    }
    quadsFresh_ = true;
    quadsSize_ = getContentSize();
}

void Label::drawBitmap(Renderer& renderer, const Affine& world, uint8_t opacity)
{
    // The content size is compared as well because lineOrigin aligns within it, and it can differ
    // from the one the quads were placed for.
    if (!quadsFresh_ || !(quadsSize_ == getContentSize())) placeGlyphs();
    const Color4B tint{style_.color.r, style_.color.g, style_.color.b, opacity};
    // The page pointer needs no check here, as placeGlyphs records only quads whose page has a
    // texture. Colour and opacity are applied per draw, so changing them needs no new quads.
    for (const GlyphQuad& q : quads_)
        renderer.drawTexture(*pageTextures_[q.page], q.src, q.dst, world, tint);
}

} // namespace eng
