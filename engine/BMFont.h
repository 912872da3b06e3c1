// Bitmap fonts in the AngelCode BMFont text format (.fnt).
//
// A file is a list of lines, each a tag followed by key=value pairs:
// info, common, page (one per picture), chars, char (one per glyph),
// kernings, kerning. Values are integers, comma-separated integer lists or
// quoted strings. The parser accepts what real tools write (tab
// separators, fractional advances truncated like integers, unknown keys,
// a missing or -1 count, one char more than counted) and refuses what
// cannot be drawn right: an unknown tag, a value that is not a number, a
// repeated key, a missing info or common line, fewer chars, kernings or
// pages than declared, a glyph on a page that does not exist, control
// characters inside a string. A refused file is one log line and no font.
#pragma once

#include "engine/Ref.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

struct BMFontInfo {
    std::string face;
    int size = 0;
    int bold = 0, italic = 0;
    std::string charset;
    int unicode = 0, stretchH = 100, smooth = 0, aa = 0;
    std::array<int, 4> padding{}; // up, right, down, left
    std::array<int, 2> spacing{};
    int outline = 0;
};

struct BMFontCommon {
    int lineHeight = 0; // distance between two lines
    int base = 0;       // baseline below the line's top
    int scaleW = 0, scaleH = 0;
    int pages = 0;
    int packed = 0;
    int alphaChnl = 0, redChnl = 0, greenChnl = 0, blueChnl = 0;
};

struct BMGlyph {
    int id = 0;
    int x = 0, y = 0, width = 0, height = 0; // in the page picture, origin top left
    int xoffset = 0, yoffset = 0;            // from the pen and the line's top
    int xadvance = 0;
    int page = 0;
    int chnl = 0;
};

struct BMKerning {
    int first = 0, second = 0, amount = 0;
};

class BMFont : public Ref {
public:
    // Parses the text of a .fnt file; nullptr when it is malformed, with the
    // reason in `error` (line number and what is wrong).
    static RefPtr<BMFont> parse(const std::string& text, std::string* error = nullptr);
    // Reads a .fnt file through the search paths; nullptr (and one log line)
    // when it is missing or malformed. Parsed fonts, and refused files, are
    // kept by full path (one cache per thread) until the file changes: a
    // refused file is neither read nor logged again, and a world compares
    // the file with what was kept once, at its first use there.
    static RefPtr<BMFont> load(const std::string& file);
    static void clearCache();

    const BMFontInfo& info() const { return info_; }
    const BMFontCommon& common() const { return common_; }
    // Page picture names as written in the file, indexed by page id.
    const std::vector<std::string>& pages() const { return pages_; }
    // Page pictures resolved next to the .fnt file (empty for a parsed text).
    const std::vector<std::string>& pagePaths() const { return pagePaths_; }
    const std::string& path() const { return path_; }
    // Glyphs and kerning pairs in file order.
    const std::vector<BMGlyph>& glyphs() const { return glyphs_; }
    const std::vector<BMKerning>& kernings() const { return kernings_; }

    const BMGlyph* glyph(char32_t id) const;
    int kerning(char32_t first, char32_t second) const;
    // Pen advance of `cp` after `previous` (0 at a line start): its xadvance
    // plus the kerning of the pair; 0 for a character the font lacks.
    float advance(char32_t previous, char32_t cp) const;

    BMFont() = default;

private:
    // Characters below this are found in a table, and whether a pair of
    // them is kerned in a bit set; others through the maps.
    static constexpr char32_t kDirectGlyphs = 128;
    static constexpr uint32_t kNoGlyph = UINT32_MAX;
    struct KerningEntry {
        uint64_t pair; // first << 32 | second
        int amount;
    };
    // False when the font already has a glyph for `id`.
    bool indexGlyph(char32_t id, size_t index);
    void indexKernings();

    BMFontInfo info_;
    BMFontCommon common_;
    std::vector<std::string> pages_;
    std::vector<std::string> pagePaths_;
    std::string path_;
    std::vector<BMGlyph> glyphs_;
    std::vector<BMKerning> kernings_;
    std::array<uint32_t, kDirectGlyphs> directGlyph_ = filledWith(kNoGlyph);
    std::unordered_map<char32_t, size_t> glyphIndex_; // the others
    std::vector<KerningEntry> kerningIndex_;          // sorted by pair
    std::bitset<kDirectGlyphs * kDirectGlyphs> directKerned_;

    static std::array<uint32_t, kDirectGlyphs> filledWith(uint32_t v)
    {
        std::array<uint32_t, kDirectGlyphs> a;
        a.fill(v);
        return a;
    }
};

} // namespace eng
