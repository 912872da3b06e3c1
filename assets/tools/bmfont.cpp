// orblix-bmfont: renders a TrueType font with FreeType into a bitmap font:
// an atlas PNG and its description in the BMFont text format.
//
// Each glyph is drawn white with a dark outline and a soft shadow below, so
// that labels read on light and dark screens alike and can still be tinted.
// The output depends only on the font file and the options.
//
//   orblix-bmfont --font F.ttf --size 40 --outline 3 --fnt out.fnt --png out.png
//                 [--face NAME] [--first 32] [--last 126] [--width 512]
//
// Sections: options, glyph rendering, packing, writing.

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Options --------------------------------------------------------------------

struct Options {
    // The face is only the name written into the description; the font itself is loaded from the
    // path in font.
    std::string font, fnt, png, face = "Liberation Sans";
    int size = 40;
    int outline = 3;
    int first = 32, last = 126;
    int width = 512;
    int spacing = 2;  // empty pixels between glyphs in the atlas
    int shadowDy = 2; // shadow offset below the outline
};

// Reads the words as key and value pairs, so a repeated option takes its last value. Numbers go
// through atoi, which gives 0 for text: "--size abc" becomes 0 and is refused by the range check
// below.
bool parseOptions(int argc, char** argv, Options& o)
{
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string key = argv[i], value = argv[i + 1];
        if (key == "--font")
            o.font = value;
        else if (key == "--fnt")
            o.fnt = value;
        else if (key == "--png")
            o.png = value;
        else if (key == "--face")
            o.face = value;
        else if (key == "--size")
            o.size = std::atoi(value.c_str());
        else if (key == "--outline")
            o.outline = std::atoi(value.c_str());
        else if (key == "--first")
            o.first = std::atoi(value.c_str());
        else if (key == "--last")
            o.last = std::atoi(value.c_str());
        else if (key == "--width")
            o.width = std::atoi(value.c_str());
        else {
            std::fprintf(stderr, "unknown option %s\n", key.c_str());
            return false;
        }
    }
    // The loop stops before a lone last word, so the parity test catches it: with three words
    // after the program name one pair is read, and 3 % 2 rejects the rest.
    if ((argc - 1) % 2 != 0 || o.font.empty() || o.fnt.empty() || o.png.empty() || o.size < 4 ||
        o.outline < 0 || o.first > o.last || o.width < 64) {
        std::fprintf(stderr, "usage: orblix-bmfont --font F.ttf --size PX --outline PX --fnt OUT "
                             "--png OUT [--face NAME] [--first C] [--last C] [--width PX]\n");
        return false;
    }
    return true;
}

// Glyph rendering ----------------------------------------------------------------

// An 8-bit coverage bitmap placed relative to the pen position (y up).
struct Coverage {
    // Row 0 is the top row and rows run downwards, while top counts upwards from the baseline to
    // that row.
    int left = 0, top = 0, width = 0, rows = 0;
    std::vector<unsigned char> pixels;
    // Reads outside the bitmap give 0, which lets buildGlyph sample shifted positions without
    // clipping them first.
    unsigned char at(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= width || y >= rows) return 0;
        return pixels[static_cast<size_t>(y) * width + x];
    }
};

// Takes ownership of the glyph. On success FreeType frees the outline and puts a bitmap glyph in
// its place; on failure the outline is still there. Either way exactly one glyph is left to
// release, so callers must not use or free theirs afterwards.
Coverage renderGlyph(FT_Glyph glyph)
{
    Coverage c;
    if (FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1) != 0) {
        FT_Done_Glyph(glyph);
        return c;
    }
    auto* bm = reinterpret_cast<FT_BitmapGlyph>(glyph);
    c.left = bm->left;
    c.top = bm->top;
    c.width = static_cast<int>(bm->bitmap.width);
    c.rows = static_cast<int>(bm->bitmap.rows);
    c.pixels.resize(static_cast<size_t>(c.width) * c.rows);
    // Copied row by row because FreeType's pitch, the step between rows in bytes, may be larger
    // than the width; the copy is packed tightly, as at() expects.
    for (int y = 0; y < c.rows; ++y)
        std::memcpy(&c.pixels[static_cast<size_t>(y) * c.width],
                    bm->bitmap.buffer + static_cast<ptrdiff_t>(y) * bm->bitmap.pitch,
                    static_cast<size_t>(c.width));
    FT_Done_Glyph(glyph);
    return c;
}

// The offsets place the box for drawing: xoffset runs from the pen to its left edge, yoffset from
// the top of the line down to its top edge.
struct Glyph {
    unsigned code = 0;
    int xoffset = 0, yoffset = 0, xadvance = 0;
    int width = 0, height = 0;
    int x = 0, y = 0;                // place in the atlas
    std::vector<unsigned char> rgba; // width x height x 4
};

constexpr unsigned char kInk[3] = {0x2a, 0x1b, 0x5e}; // outline colour
constexpr float kShadowAlpha = 0.45f;

// Composes shadow, outline and fill of one character into a coloured glyph.
// `ascent` is the distance from the line's top to the baseline.
bool buildGlyph(FT_Face face, FT_Stroker stroker, unsigned code, const Options& o, int ascent,
                Glyph& g)
{
    g.code = code;
    // A character the font lacks gets index 0, which loads the font's missing-glyph shape instead
    // of failing. Embedded bitmaps are refused because the stroker needs outlines.
    FT_UInt index = FT_Get_Char_Index(face, code);
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP) != 0) return false;
    // FreeType advances are in 1/64 pixel: 1280 means 20 pixels. Half the outline, rounded down,
    // is added so that outlined letters do not crowd: with outline 3 the result is 21.
    g.xadvance = static_cast<int>(std::lround(face->glyph->advance.x / 64.0)) + o.outline / 2;
    FT_Glyph fillGlyph = nullptr, borderGlyph = nullptr;
    if (FT_Get_Glyph(face->glyph, &fillGlyph) != 0) return false;
    // Stroking replaces the glyph it is given, and the plain shape is still needed for the white
    // fill, so the border starts from a copy.
    if (FT_Glyph_Copy(fillGlyph, &borderGlyph) != 0) {
        FT_Done_Glyph(fillGlyph);
        return false;
    }
    // The arguments 0 and 1 ask for the outside border and let FreeType free the copy it replaces.
    // With outline 0 the border stays the plain shape, so the box and shadow still work.
    if (o.outline > 0) FT_Glyph_StrokeBorder(&borderGlyph, stroker, 0, 1);
    // Both handles are used up by these two calls, so nothing is left to free on the returns
    // below.
    Coverage fill = renderGlyph(fillGlyph);
    Coverage border = renderGlyph(borderGlyph);
    if (border.width == 0 || border.rows == 0) return true; // a space: advance only

    // The box holds the border and, below it, the shadow.
    g.width = border.width;
    g.height = border.rows + o.shadowDy;
    g.xoffset = border.left;
    // Both distances are measured from the baseline, so their difference is the gap above the
    // glyph: ascent 39 and top 33 give 6 pixels.
    g.yoffset = ascent - border.top;
    g.rgba.assign(static_cast<size_t>(g.width) * g.height * 4, 0);
    // Where the fill starts inside the border's box. With fill.left 2 and border.left -1, fx is 3;
    // with border.top 33 and fill.top 30, fy is 3.
    const int fx = fill.left - border.left, fy = border.top - fill.top;
    for (int y = 0; y < g.height; ++y) {
        for (int x = 0; x < g.width; ++x) {
            // Reading shadowDy rows higher moves the shadow down by that much; the first rows read
            // outside the bitmap and get none.
            float shadow = border.at(x, y - o.shadowDy) / 255.0f * kShadowAlpha;
            float edge = border.at(x, y) / 255.0f;
            float body = fill.at(x - fx, y - fy) / 255.0f;
            // Paint shadow, then the outline over it, then the white fill.
            float a = shadow, r = 0, gr = 0, b = 0;
            // Lays a colour over what is there, with colours not multiplied by alpha, hence the
            // division by the new alpha. Outline coverage 0.5 over shadow 0.45 gives alpha 0.5 +
            // 0.45 * 0.5 = 0.725 and red 42 * 0.5 / 0.725, about 29. Where both alphas are 0 the
            // division is skipped.
            auto over = [&](float alpha, float cr, float cg, float cb) {
                float out = alpha + a * (1 - alpha);
                if (out > 0) {
                    r = (cr * alpha + r * a * (1 - alpha)) / out;
                    gr = (cg * alpha + gr * a * (1 - alpha)) / out;
                    b = (cb * alpha + b * a * (1 - alpha)) / out;
                }
                a = out;
            };
            over(edge, kInk[0], kInk[1], kInk[2]);
            over(body, 255, 255, 255);
            unsigned char* p = &g.rgba[(static_cast<size_t>(y) * g.width + x) * 4];
            p[0] = static_cast<unsigned char>(std::lround(r));
            p[1] = static_cast<unsigned char>(std::lround(gr));
            p[2] = static_cast<unsigned char>(std::lround(b));
            // Colours are already on the 0..255 scale; only alpha is kept as 0..1 and needs
            // scaling.
            p[3] = static_cast<unsigned char>(std::lround(a * 255));
            if (p[3] == 0) p[0] = p[1] = p[2] = 0; // keep fully clear pixels uniform
        }
    }
    return true;
}

// Packing ----------------------------------------------------------------------------

// Shelf packing, tallest glyphs first; returns the atlas height (a power of
// two) or 0 when a glyph is wider than the atlas.
int pack(std::vector<Glyph>& glyphs, const Options& o)
{
    // Sorting pointers leaves the glyphs themselves in character order for the description, while
    // the places found here are written straight into them. Glyphs without pixels are left out and
    // keep place 0, 0.
    std::vector<Glyph*> order;
    for (auto& g : glyphs)
        if (g.width > 0) order.push_back(&g);
    // The stable sort keeps glyphs of equal height in character order, so the same input gives the
    // same atlas with any standard library.
    std::stable_sort(order.begin(), order.end(),
                     [](const Glyph* a, const Glyph* b) { return a->height > b->height; });
    int x = o.spacing, y = o.spacing, shelf = 0;
    for (Glyph* g : order) {
        // Counts the margin on both sides: at width 512 and spacing 2 a glyph may be 508 wide.
        // Passing this test guarantees that the glyph fits on a new, empty shelf.
        if (g->width + 2 * o.spacing > o.width) return 0;
        if (x + g->width + o.spacing > o.width) {
            x = o.spacing;
            y += shelf + o.spacing;
            shelf = 0;
        }
        g->x = x;
        g->y = y;
        x += g->width + o.spacing;
        // Since heights only fall, the first glyph on a shelf sets its height, and the next shelf
        // starts below that.
        shelf = std::max(shelf, g->height);
    }
    int used = y + shelf + o.spacing;
    // Doubles from 64 until everything fits: 200 used rows give 256.
    int height = 64;
    while (height < used)
        height *= 2;
    return height;
}

// Writing ------------------------------------------------------------------------------

bool writeAtlas(const std::vector<Glyph>& glyphs, const Options& o, int height)
{
    // Starts fully transparent, so gaps and margins stay clear. The height must be the one pack()
    // returned for these glyphs, or the row copies would run past the buffer.
    std::vector<unsigned char> atlas(static_cast<size_t>(o.width) * height * 4, 0);
    for (const auto& g : glyphs)
        for (int y = 0; y < g.height; ++y)
            std::memcpy(&atlas[(static_cast<size_t>(g.y + y) * o.width + g.x) * 4],
                        &g.rgba[static_cast<size_t>(y) * g.width * 4],
                        static_cast<size_t>(g.width) * 4);
    // A global setting of the library, so it must be set before the write call; 9 trades time for
    // a smaller file.
    stbi_write_png_compression_level = 9;
    return stbi_write_png(o.png.c_str(), o.width, height, 4, atlas.data(), o.width * 4) != 0;
}

// Cuts the path at its last slash, so "out/a.png" is named "a.png" in the description, wherever
// the tool was told to write it.
std::string baseName(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool writeDescription(FT_Face face, const std::vector<Glyph>& glyphs, const Options& o, int height,
                      int lineHeight, int base)
{
    // Binary mode keeps each line end a single newline character on every platform, so the bytes
    // do not vary with the system.
    std::ofstream out(o.fnt, std::ios::binary);
    if (!out) return false;
    out << "info face=\"" << o.face << "\" size=" << o.size
        << " bold=1 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 padding=0,0,0,0"
        << " spacing=" << o.spacing << "," << o.spacing << " outline=" << o.outline << "\n";
    out << "common lineHeight=" << lineHeight << " base=" << base << " scaleW=" << o.width
        << " scaleH=" << height << " pages=1 packed=0 alphaChnl=2 redChnl=0 greenChnl=0"
        << " blueChnl=0\n";
    out << "page id=0 file=\"" << baseName(o.png) << "\"\n";
    out << "chars count=" << glyphs.size() << "\n";
    for (const auto& g : glyphs)
        out << "char id=" << g.code << " x=" << g.x << " y=" << g.y << " width=" << g.width
            << " height=" << g.height << " xoffset=" << g.xoffset << " yoffset=" << g.yoffset
            << " xadvance=" << g.xadvance << " page=0 chnl=15\n";

    struct Pair {
        unsigned first, second;
        int amount;
    };
    // Collected before writing because the count line must come ahead of the pairs.
    std::vector<Pair> pairs;
    if (FT_HAS_KERNING(face)) {
        // Kerning depends on the order of the two characters, so both "AV" and "VA" are looked up:
        // 95 characters make 9025 lookups.
        for (const auto& a : glyphs) {
            for (const auto& b : glyphs) {
                FT_Vector k;
                if (FT_Get_Kerning(face, FT_Get_Char_Index(face, a.code),
                                   FT_Get_Char_Index(face, b.code), FT_KERNING_DEFAULT, &k) != 0)
                    continue;
                // Also in 1/64 pixel: -128 gives -2. Amounts that round to 0 are dropped, as they
                // would move nothing.
                int amount = static_cast<int>(std::lround(k.x / 64.0));
                if (amount != 0) pairs.push_back({a.code, b.code, amount});
            }
        }
    }
    out << "kernings count=" << pairs.size() << "\n";
    for (const auto& p : pairs)
        out << "kerning first=" << p.first << " second=" << p.second << " amount=" << p.amount
            << "\n";
    return static_cast<bool>(out);
}

} // namespace

// Builds all glyphs, packs them, then writes both files; packing must come first because the
// writers need each place and the atlas height. Exits with 2 for bad options, 1 when opening,
// rendering, fitting or writing fails, and 0 on success.
int main(int argc, char** argv)
{
    Options o;
    if (!parseOptions(argc, argv, o)) return 2;

    FT_Library library = nullptr;
    FT_Face face = nullptr;
    FT_Stroker stroker = nullptr;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, o.font.c_str(), 0, &face) != 0) {
        std::fprintf(stderr, "cannot open font %s\n", o.font.c_str());
        return 1;
    }
    // Must come before the metrics are read and glyphs loaded, since both are scaled to this size.
    // Width 0 means the same as the height.
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(o.size));
    FT_Stroker_New(library, &stroker);
    // The radius is in 1/64 pixel: outline 3 gives 192, a border of 3 pixels around the shape.
    FT_Stroker_Set(stroker, o.outline * 64, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);

    const int ascent =
        static_cast<int>(std::lround(face->size->metrics.ascender / 64.0)) + o.outline;
    // FreeType gives the descender as negative below the baseline, hence the sign change.
    const int descent = static_cast<int>(std::lround(-face->size->metrics.descender / 64.0));
    // The outline above is already in ascent; this adds the one below and the shadow. Ascender 36,
    // descender -9, outline 3 and shadow 2 give 39 + 9 + 3 + 2 = 53.
    const int lineHeight = ascent + descent + o.outline + o.shadowDy;

    std::vector<Glyph> glyphs;
    // Both ends are included, so the default range 32 to 126 makes 95 glyphs.
    for (int code = o.first; code <= o.last; ++code) {
        Glyph g;
        if (!buildGlyph(face, stroker, static_cast<unsigned>(code), o, ascent, g)) {
            std::fprintf(stderr, "cannot render character %d\n", code);
            return 1;
        }
        glyphs.push_back(std::move(g));
    }
    int height = pack(glyphs, o);
    if (height == 0) {
        std::fprintf(stderr, "a glyph does not fit an atlas %d wide\n", o.width);
        return 1;
    }
    if (!writeAtlas(glyphs, o, height) ||
        !writeDescription(face, glyphs, o, height, lineHeight, ascent)) {
        std::fprintf(stderr, "cannot write %s or %s\n", o.png.c_str(), o.fnt.c_str());
        return 1;
    }
    std::printf("%zu glyphs, atlas %d x %d\n", glyphs.size(), o.width, height);
    FT_Stroker_Done(stroker);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return 0;
}
