// The font faces of the browser build, measured through the page's canvas.
//
// A face is the font file's bytes handed to the page as a web font of its
// own (registered once per file; the page reads the bytes at once, so the
// face is ready for the next measure). Advances and kerning are measured
// at a size of one em in font units, so they come out as the font's own
// whole units, the same numbers a native build reads from the file; the
// line height and the ascender come from the file's header tables, as
// there. Characters the face lacks are measured in whatever face the page
// falls back to.
#include "engine/FileUtils.h"
#include "engine/FontMetrics.h"
#include "engine/Log.h"

#include <emscripten/emscripten.h>

#include <cstdint>
#include <map>
#include <tuple>

namespace eng {
namespace {

constexpr const char* kTag = "FontMetrics";

// Registers the font file's bytes under a family name of its own; 0 when
// the page refused them as a font, otherwise the face's number.
// clang-format off
EM_JS(int, orblix_font_register, (const char* path, const uint8_t* bytes, int length), {
    const fonts = Module.orblixFonts || (Module.orblixFonts = {byPath : {}, next : 1});
    const key = UTF8ToString(path);
    if (fonts.byPath[key]) return fonts.byPath[key].number;
    try {
        const number = fonts.next++;
        const family = "orblix-face-" + number;
        const face = new FontFace(family, HEAPU8.slice(bytes, bytes + length).buffer);
        if (face.status === "error") return 0;
        document.fonts.add(face);
        fonts.byPath[key] = {number : number, family : family};
        return number;
    } catch (e) {
        return 0;
    }
});
// clang-format on

// Width of the text in face `number` at `size` pixels.
// clang-format off
EM_JS(double, orblix_font_measure, (int number, double size, const char* text), {
    const m = Module.orblixMeasure ||
              (Module.orblixMeasure = document.createElement("canvas").getContext("2d"));
    m.font = size + 'px "orblix-face-' + number + '"';
    m.fontKerning = "normal";
    return m.measureText(UTF8ToString(text)).width;
});
// clang-format on

uint16_t be16(const std::string& d, size_t at)
{
    return static_cast<uint16_t>((static_cast<unsigned char>(d[at]) << 8) |
                                 static_cast<unsigned char>(d[at + 1]));
}
uint32_t be32(const std::string& d, size_t at)
{
    return (static_cast<uint32_t>(be16(d, at)) << 16) | be16(d, at + 2);
}

struct FaceTables {
    float unitsPerEm = 0, height = 0, ascender = 0;
    bool hasKerning = false;
};

// The em size, the line metrics and whether the file carries kerning, from
// its table directory ('head', 'hhea', 'kern'); false for a file that is no
// TrueType or OpenType font.
bool readTables(const std::string& d, FaceTables& out)
{
    if (d.size() < 12) return false;
    const uint32_t tag = be32(d, 0);
    if (tag != 0x00010000 && tag != 0x4F54544F /* OTTO */ && tag != 0x74727565 /* true */)
        return false;
    const unsigned count = be16(d, 4);
    if (d.size() < 12 + 16 * static_cast<size_t>(count)) return false;
    size_t head = 0, hhea = 0;
    for (unsigned i = 0; i < count; ++i) {
        const size_t entry = 12 + 16 * static_cast<size_t>(i);
        const std::string name = d.substr(entry, 4);
        const size_t offset = be32(d, entry + 8), length = be32(d, entry + 12);
        if (offset + length > d.size()) return false;
        if (name == "head" && length >= 54) head = offset;
        if (name == "hhea" && length >= 36) hhea = offset;
        if (name == "kern") out.hasKerning = true;
    }
    if (!head || !hhea) return false;
    out.unitsPerEm = be16(d, head + 18);
    const auto ascender = static_cast<int16_t>(be16(d, hhea + 4));
    const auto descender = static_cast<int16_t>(be16(d, hhea + 6));
    const auto lineGap = static_cast<int16_t>(be16(d, hhea + 8));
    out.ascender = ascender;
    out.height = static_cast<float>(ascender - descender + lineGap);
    return out.unitsPerEm > 0;
}

std::string text(char32_t cp)
{
    std::string out;
    utf8Append(out, cp);
    return out;
}

int faceNumber(const void* face)
{
    return static_cast<int>(reinterpret_cast<intptr_t>(face));
}

// Kerning pairs already measured, per face number, in font units.
std::map<std::tuple<int, char32_t, char32_t>, int>& kernings()
{
    static std::map<std::tuple<int, char32_t, char32_t>, int> pairs;
    return pairs;
}

} // namespace

FontFace::~FontFace() = default;

unsigned FontFace::glyphIndex(char32_t cp) const
{
    return advance(cp, unitsPerEm_) > 0 ? static_cast<unsigned>(cp) : 0;
}

bool FontFace::hasGlyph(char32_t cp) const
{
    return glyphIndex(cp) != 0;
}

float FontFace::advance(char32_t cp, float size) const
{
    if (cp < 0x20 || cp == 0x7F) return 0;
    auto it = advances_.find(cp);
    if (it == advances_.end()) {
        const double units = orblix_font_measure(faceNumber(face_), unitsPerEm_, text(cp).c_str());
        it = advances_.emplace(cp, static_cast<int>(units + 0.5)).first;
    }
    return static_cast<float>(it->second) * size / unitsPerEm_;
}

float FontFace::kerning(char32_t left, char32_t right, float size) const
{
    if (!hasKerning_ || left == 0 || left < 0x20 || right < 0x20) return 0;
    const auto key = std::make_tuple(faceNumber(face_), left, right);
    auto it = kernings().find(key);
    if (it == kernings().end()) {
        const double pair =
            orblix_font_measure(faceNumber(face_), unitsPerEm_, (text(left) + text(right)).c_str());
        const double apart = advance(left, unitsPerEm_) + advance(right, unitsPerEm_);
        const double units = pair - apart;
        it = kernings().emplace(key, static_cast<int>(units < 0 ? units - 0.5 : units + 0.5)).first;
    }
    return static_cast<float>(it->second) * size / unitsPerEm_;
}

FontMetrics::~FontMetrics()
{
    faces_.clear();
}

const FontFace* FontMetrics::face(const std::string& path)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (auto it = faces_.find(path); it != faces_.end()) return it->second.get();
    if (failed_.count(path)) return nullptr;
    std::string bytes;
    FaceTables tables;
    int number = 0;
    if (!path.empty() && FileUtils::readFile(path, bytes) && readTables(bytes, tables))
        number = orblix_font_register(path.c_str(), reinterpret_cast<const uint8_t*>(bytes.data()),
                                      static_cast<int>(bytes.size()));
    if (number == 0) {
        ENG_LOGE(kTag, "cannot read font '%s'", path.c_str());
        failed_[path] = true;
        return nullptr;
    }
    std::unique_ptr<FontFace> f(new FontFace());
    f->path_ = path;
    f->face_ = reinterpret_cast<void*>(static_cast<intptr_t>(number));
    f->unitsPerEm_ = tables.unitsPerEm;
    f->height_ = tables.height;
    f->ascender_ = tables.ascender;
    f->hasKerning_ = tables.hasKerning;
    const FontFace* result = f.get();
    faces_[path] = std::move(f);
    return result;
}

void FontMetrics::clear()
{
    std::lock_guard<std::mutex> lock(mutex_);
    faces_.clear();
    failed_.clear();
}

} // namespace eng
