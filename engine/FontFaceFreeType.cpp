// The font faces of a native build, measured with FreeType: unhinted,
// linearly scaled advances and the kerning table, so that widths do not
// depend on the point size's rounding. (The browser build measures its
// faces through the page's canvas instead: engine/web/WebFontFace.cpp.)
#include "engine/FontMetrics.h"

#include "engine/Log.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

namespace eng {
namespace {
constexpr const char* kTag = "FontMetrics";
} // namespace

FontFace::~FontFace()
{
    if (face_) FT_Done_Face(static_cast<FT_Face>(face_));
}

unsigned FontFace::glyphIndex(char32_t cp) const
{
    return FT_Get_Char_Index(static_cast<FT_Face>(face_), static_cast<FT_ULong>(cp));
}

bool FontFace::hasGlyph(char32_t cp) const
{
    // FreeType gives index 0 for a character that the face lacks.
    return glyphIndex(cp) != 0;
}

float FontFace::advance(char32_t cp, float size) const
{
    // Control characters take no width, whatever glyph the face may have for them.
    if (cp < 0x20 || cp == 0x7F) return 0;
    auto it = advances_.find(cp);
    // Kept in font units, so one entry serves all sizes: 1024 units at size 20 with 2048 to the em
    // give 10. A failed lookup is kept as 0.
    if (it == advances_.end()) {
        FT_Fixed adv = 0;
        if (FT_Get_Advance(static_cast<FT_Face>(face_), glyphIndex(cp), FT_LOAD_NO_SCALE, &adv) !=
            0)
            adv = 0;
        it = advances_.emplace(cp, static_cast<int>(adv)).first;
    }
    return static_cast<float>(it->second) * size / unitsPerEm_;
}

float FontFace::kerning(char32_t left, char32_t right, float size) const
{
    // A `left` of 0 means no character before this one, so there is no pair to kern.
    if (!hasKerning_ || left == 0) return 0;
    FT_Vector k{0, 0};
    if (FT_Get_Kerning(static_cast<FT_Face>(face_), glyphIndex(left), glyphIndex(right),
                       FT_KERNING_UNSCALED, &k) != 0)
        return 0;
    return static_cast<float>(k.x) * size / unitsPerEm_;
}

FontMetrics::~FontMetrics()
{
    // The faces must go first: FT_Done_FreeType frees the faces still open, and ~FontFace would
    // then free them again.
    faces_.clear();
    if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

// The pointer returned stays owned by `faces_` and is valid until clear() or the destructor. A
// path that failed is remembered, so it is logged once and not tried again before clear().
const FontFace* FontMetrics::face(const std::string& path)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (auto it = faces_.find(path); it != faces_.end()) return it->second.get();
    if (failed_.count(path)) return nullptr;
    if (!library_) {
        FT_Library lib = nullptr;
        if (FT_Init_FreeType(&lib) != 0) {
            ENG_LOGE(kTag, "FreeType could not start");
            failed_[path] = true;
            return nullptr;
        }
        library_ = lib;
    }
    FT_Face ftFace = nullptr;
    if (path.empty() ||
        FT_New_Face(static_cast<FT_Library>(library_), path.c_str(), 0, &ftFace) != 0) {
        ENG_LOGE(kTag, "cannot read font '%s'", path.c_str());
        failed_[path] = true;
        return nullptr;
    }
    std::unique_ptr<FontFace> f(new FontFace());
    f->path_ = path;
    f->face_ = ftFace;
    // A units_per_EM of 0 is never copied, because advance() and kerning() divide by it.
    if (FT_IS_SCALABLE(ftFace) && ftFace->units_per_EM > 0) {
        f->unitsPerEm_ = ftFace->units_per_EM;
        f->height_ = ftFace->height;
        f->ascender_ = ftFace->ascender;
    }
    f->hasKerning_ = FT_HAS_KERNING(ftFace);
    const FontFace* result = f.get();
    faces_[path] = std::move(f);
    return result;
}

void FontMetrics::clear()
{
    // The library stays open for the next face() call; only the faces and the remembered failures
    // go.
    std::lock_guard<std::mutex> lock(mutex_);
    faces_.clear();
    failed_.clear();
}

} // namespace eng
