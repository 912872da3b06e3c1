// Text measuring shared by every backend, so that a label has the same size
// headless and on screen.
//
//  - UTF-8 helpers: decoding (invalid bytes are dropped) and encoding.
//  - Font names: a font file through the search paths, or a system font
//    name mapped to an installed free font with the same metrics ("Arial
//    Bold" -> Liberation Sans Bold); anything unknown falls back to DejaVu
//    Sans.
//  - TrueType faces measured unhinted and linearly scaled, so that widths
//    do not depend on the point size's rounding: with FreeType in a native
//    build (FontFaceFreeType.cpp), through the page's canvas in the
//    browser (engine/web/WebFontFace.cpp).
//  - Line breaking: at '\n' and, within a width, between words.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace eng {

// --- UTF-8 ---
std::u32string utf8Decode(const std::string& text);
std::string utf8Encode(const std::u32string& text);
void utf8Append(std::string& out, char32_t cp);
size_t utf8Length(const std::string& text);

// --- fonts ---
// Full path of the font file that draws `font` (a .ttf/.otf through the
// search paths, or a system font name); "" when no font is installed at all.
std::string resolveFontFile(const std::string& font);
// The installed file for a system font name, without the search paths.
std::string systemFontFile(const std::string& name);

// One measured face. Metrics are in design units for a point size (the
// engine draws one point as one design unit).
class FontFace {
public:
    ~FontFace();
    const std::string& path() const { return path_; }
    // Advance of one character; 0 for characters the face cannot show
    // that are control characters, the face's missing glyph otherwise.
    float advance(char32_t cp, float size) const;
    // Kerning adjustment between two characters (usually negative or 0).
    float kerning(char32_t left, char32_t right, float size) const;
    // Distance between two baselines.
    float lineHeight(float size) const;
    // Baseline below the line's top.
    float ascender(float size) const;
    bool hasGlyph(char32_t cp) const;

private:
    friend class FontMetrics;
    FontFace() = default;
    unsigned glyphIndex(char32_t cp) const;
    std::string path_;
    void* face_ = nullptr; // the backend's face (an FT_Face; the page's font number)
    float unitsPerEm_ = 1000;
    float height_ = 1150, ascender_ = 900;
    bool hasKerning_ = false;
    mutable std::map<char32_t, int> advances_; // font units, filled on demand
};

// Loads faces once per thread (they are read-only data, not game state;
// a FreeType face is not to be shared between threads).
class FontMetrics {
public:
    static FontMetrics& shared();
    // The face for a full font path; nullptr (and one log line) when the
    // file cannot be read as a font.
    const FontFace* face(const std::string& path);
    // Drops every loaded face (tests that install fonts of their own).
    void clear();

private:
    FontMetrics() = default;
    ~FontMetrics();
    std::mutex mutex_;
    void* library_ = nullptr; // the backend's font library (an FT_Library)
    std::map<std::string, std::unique_ptr<FontFace>> faces_;
    std::map<std::string, bool> failed_;
};

// --- layout ---
struct TextLine {
    std::string text;
    float width = 0;
};

// Width a character adds after `previous` (0 at the start of a line):
// its advance plus the kerning between the two.
using AdvanceFn = std::function<float(char32_t previous, char32_t cp)>;

float measureLine(const std::u32string& text, const AdvanceFn& advance);

// True for one line of plain ASCII with no line break in it: such text
// decodes to itself, so it can be measured byte by byte as it stands.
bool isPlainLine(const std::string& text);
// The width of such a line: the advances of its bytes, each after the one before.
template <class Advance> float measurePlainLine(const std::string& text, const Advance& advance)
{
    float width = 0;
    char32_t previous = 0;
    for (char c : text) {
        const char32_t cp = static_cast<unsigned char>(c);
        width += advance(previous, cp);
        previous = cp;
    }
    return width;
}

// Breaks text into lines at '\n' and, when maxWidth > 0, between words so
// that no line is wider than maxWidth; a word wider than that is cut
// between characters. Spaces at a wrap point are dropped. Empty text gives
// no lines; a trailing '\n' gives an empty last line.
std::vector<TextLine> breakLines(const std::string& text, float maxWidth, const AdvanceFn& advance);

} // namespace eng
