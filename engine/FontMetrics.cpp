/*
 * Turns font names into installed font files and UTF-8 text into measured lines. A name ending in
 * a font file suffix goes through the search paths; other names are matched by substring to a
 * Liberation face, with DejaVu Sans behind it, and an empty path means nothing was found. For
 * layout, text is decoded to code points, split at '\n', wrapped greedily and encoded again line
 * by line. Character widths come from the caller's advance function, so the line breaking itself
 * touches no face and keeps no state.
 */
#include "engine/FontMetrics.h"

#include "engine/FileUtils.h"
#include "engine/Log.h"

#include <algorithm>
#include <cctype>
#include <sys/stat.h>

namespace eng {

namespace {

constexpr const char* kTag = "FontMetrics";

// True for regular files only. stat follows links, so a link to a font file counts, while a folder
// or a dangling link does not.
bool fileExists(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string lower(std::string s)
{
    // tolower is undefined for negative values, which a plain char holds for bytes from 0x80 up,
    // hence the cast through unsigned char.
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool endsWith(const std::string& s, const std::string& suffix)
{
    return s.size() >= suffix.size() &&
           s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool contains(const std::string& s, const char* part)
{
    return s.find(part) != std::string::npos;
}

// Debian ships Liberation 2 in liberation2/, older releases in liberation/.
const char* const kLiberationDirs[] = {"/usr/share/fonts/truetype/liberation2/",
                                       "/usr/share/fonts/truetype/liberation/"};
const char* const kDejaVuDir = "/usr/share/fonts/truetype/dejavu/";

// The folders are tried in array order, so liberation2 wins when both hold the file; the result is
// empty when neither does.
std::string findLiberation(const std::string& file)
{
    for (const char* dir : kLiberationDirs) {
        std::string path = std::string(dir) + file;
        if (fileExists(path)) return path;
    }
    return {};
}

std::string findDejaVu(bool bold, bool italic)
{
    std::string file = "DejaVuSans";
    if (bold && italic)
        file += "-BoldOblique";
    else if (bold)
        file += "-Bold";
    else if (italic)
        file += "-Oblique";
    // The style is given up before the text is: a missing styled file falls back to the regular
    // face, and the result is empty only when that is missing too.
    std::string path = std::string(kDejaVuDir) + file + ".ttf";
    if (fileExists(path)) return path;
    path = std::string(kDejaVuDir) + "DejaVuSans.ttf";
    return fileExists(path) ? path : std::string();
}

} // namespace

// --- UTF-8 ---

std::u32string utf8Decode(const std::string& text)
{
    std::u32string out;
    // Every character takes at least one byte, so the byte count is enough room and the string
    // does not grow again.
    out.reserve(text.size());
    size_t i = 0, n = text.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        int extra;
        char32_t cp;
        // The high bits of the lead byte tell how many continuation bytes follow, its low bits
        // begin the code point, and each continuation byte adds six more. For E2 82 AC, extra is 2
        // and cp goes 0x2, 0x82, 0x20AC.
        if (c < 0x80)
            extra = 0, cp = c;
        else if ((c & 0xE0) == 0xC0)
            extra = 1, cp = c & 0x1F;
        else if ((c & 0xF0) == 0xE0)
            extra = 2, cp = c & 0x0F;
        else if ((c & 0xF8) == 0xF0)
            extra = 3, cp = c & 0x07;
        else {
            ++i; // stray continuation or invalid lead byte
            continue;
        }
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            if (i + k >= n) {
                ok = false;
                break;
            }
            unsigned char cc = static_cast<unsigned char>(text[i + k]);
            if ((cc & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) {
            // Only the lead byte is skipped, so the bytes after it are looked at again and a good
            // character behind a broken sequence is kept: C3 41 drops C3 and still yields 'A'.
            ++i;
            continue;
        }
        // Overlong forms, surrogates and values past U+10FFFF are not characters.
        static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        // Moves past the whole sequence before the range check; otherwise the continue for a
        // rejected one would read the same bytes forever. C0 80, for instance, decodes to 0, which
        // is below the minimum 0x80 for two bytes.
        i += extra + 1;
        if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) continue;
        out.push_back(cp);
    }
    return out;
}

// Encodes cp as it is given, without the range checks of utf8Decode: keeping surrogates and values
// past U+10FFFF out is up to the caller.
void utf8Append(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::string utf8Encode(const std::u32string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char32_t cp : text)
        utf8Append(out, cp);
    return out;
}

size_t utf8Length(const std::string& text)
{
    // Counts code points, not bytes, and leaves out what the decoder drops; each call decodes the
    // whole text.
    return utf8Decode(text).size();
}

// --- font names ---

std::string systemFontFile(const std::string& name)
{
    std::string n = lower(name);
    // Style words are found anywhere in the name, so "Courier Oblique" leads to
    // LiberationMono-Italic.ttf.
    bool bold = contains(n, "bold");
    bool italic = contains(n, "italic") || contains(n, "oblique");
    auto style = [&](const char* family) {
        std::string file = std::string("Liberation") + family + "-";
        if (bold && italic)
            file += "BoldItalic";
        else if (bold)
            file += "Bold";
        else if (italic)
            file += "Italic";
        else
            file += "Regular";
        return findLiberation(file + ".ttf");
    };
    std::string found;
    // The families Liberation is metric-compatible with; the empty name is
    // the engine's default sans face.
    if (n.empty() || contains(n, "arial") || contains(n, "helvetica") ||
        contains(n, "liberation sans"))
        found = style("Sans");
    else if (contains(n, "times") || contains(n, "liberation serif"))
        found = style("Serif");
    else if (contains(n, "courier") || contains(n, "liberation mono"))
        found = style("Mono");
    // Reached for an unknown name and also for a known family whose Liberation file is not
    // installed; bold and italic carry over.
    if (found.empty()) found = findDejaVu(bold, italic);
    return found;
}

std::string resolveFontFile(const std::string& font)
{
    // The lowered copy serves only to test the suffix. The lookups use the original spelling,
    // since file names may be case-sensitive.
    std::string n = lower(font);
    if (endsWith(n, ".ttf") || endsWith(n, ".otf") || endsWith(n, ".ttc")) {
        std::string path;
        if (FileUtils* files = FileUtils::getInstance())
            path = files->fullPathForFilename(font);
        else if (fileExists(font))
            path = font;
        if (!path.empty()) return path;
        ENG_LOGW(kTag, "font file %s not found, using the default face", font.c_str());
        // The style in the file name is not carried over: a missing "Arial Bold.ttf" gives the
        // regular default face.
        return systemFontFile("");
    }
    return systemFontFile(font);
}

// --- faces: what every backend's faces share (the loading and the
// per-character measures are the backend's, FontFaceFreeType.cpp) ---

float FontFace::lineHeight(float size) const
{
    // Scales font units linearly, without rounding: with the default height of 1150 and 1000 units
    // per em, size 20 gives 23.
    return height_ * size / unitsPerEm_;
}

float FontFace::ascender(float size) const
{
    return ascender_ * size / unitsPerEm_;
}

// The object is built on a thread's first call and destroyed when that thread ends, so the
// reference must not be kept longer or handed to another thread.
FontMetrics& FontMetrics::shared()
{
    // One per thread: a font face is not to be used by two threads at once.
    thread_local FontMetrics metrics;
    return metrics;
}

// --- layout ---

float measureLine(const std::u32string& text, const AdvanceFn& advance)
{
    float w = 0;
    char32_t prev = 0;
    for (char32_t cp : text) {
        w += advance(prev, cp);
        prev = cp;
    }
    return w;
}

namespace {

bool isSpace(char32_t cp)
{
    return cp == U' ' || cp == U'\t';
}

// Greedy word wrap of one paragraph (no '\n' inside).
void wrapParagraph(const std::u32string& para, float maxWidth, const AdvanceFn& advance,
                   std::vector<TextLine>& out)
{
    // Trailing spaces go before the line is measured, so the reported width covers only the text
    // that remains.
    auto emit = [&](std::u32string line) {
        while (!line.empty() && isSpace(line.back()))
            line.pop_back();
        out.push_back({utf8Encode(line), measureLine(line, advance)});
    };
    // Without a width limit the paragraph stays one line with all its spaces, leading and trailing
    // ones included.
    if (maxWidth <= 0) {
        out.push_back({utf8Encode(para), measureLine(para, advance)});
        return;
    }
    std::u32string line;
    size_t i = 0;
    while (i < para.size()) {
        // Next token: a run of spaces or a run of other characters.
        size_t j = i;
        bool space = isSpace(para[i]);
        while (j < para.size() && isSpace(para[j]) == space)
            ++j;
        std::u32string token = para.substr(i, j - i);
        i = j;
        if (space) {
            // line is also empty at the start of the paragraph, so its indentation is dropped too
            // when wrapping.
            if (!line.empty()) line += token; // spaces at a line start are dropped after a wrap
            continue;
        }
        std::u32string candidate = line + token;
        // The joined line is measured as a whole, so that kerning across the join counts. With
        // characters 10 wide and a box of 50, "ab cd" fits exactly; adding " ef" would make 80, so
        // "ab cd" is emitted and "ef" begins the next line.
        if (measureLine(candidate, advance) <= maxWidth) {
            line = std::move(candidate);
            continue;
        }
        if (!line.empty()) {
            emit(line);
            line.clear();
        }
        // A word wider than the box is cut between characters (at least one a line).
        while (!token.empty()) {
            // The first character is taken unmeasured, so each round shortens the token and the
            // loop ends even in a box narrower than one character. With characters 10 wide and a
            // box of 25, "abcde" emits "ab" and "cd".
            size_t take = 1;
            while (take < token.size() &&
                   measureLine(token.substr(0, take + 1), advance) <= maxWidth)
                ++take;
            // The remainder stays in line instead of being emitted, so the next word can still
            // join it.
            if (take == token.size()) {
                line = token;
                break;
            }
            emit(token.substr(0, take));
            token.erase(0, take);
        }
    }
    emit(line); // the paragraph's last line, empty for an empty paragraph
}

} // namespace

bool isPlainLine(const std::string& text)
{
    for (char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        // '\r' is refused as well because breakLines strips it from a paragraph's end, which the
        // shortcut for plain lines would not do.
        if (u >= 0x80 || u == '\n' || u == '\r') return false;
    }
    return true;
}

std::vector<TextLine> breakLines(const std::string& text, float maxWidth, const AdvanceFn& advance)
{
    std::vector<TextLine> lines;
    // Without this return the loop below would give one empty line for empty text.
    if (text.empty()) return lines;
    // Gives the same line as the long way round, since wrapParagraph would not trim it either, but
    // skips decoding and encoding.
    if (maxWidth <= 0 && isPlainLine(text)) { // most labels: scores, counts, captions
        lines.push_back({text, measurePlainLine(text, advance)});
        return lines;
    }
    std::u32string all = utf8Decode(text);
    size_t start = 0;
    // Ends after the piece with no '\n' behind it, so "a\n" gives "a" and an empty line: start
    // then equals the text's length, which substr accepts.
    while (true) {
        size_t nl = all.find(U'\n', start);
        std::u32string para =
            all.substr(start, nl == std::u32string::npos ? std::u32string::npos : nl - start);
        // Handles "\r\n" line ends; a single '\r' at the very end of the text goes too.
        if (!para.empty() && para.back() == U'\r') para.pop_back();
        wrapParagraph(para, maxWidth, advance, lines);
        if (nl == std::u32string::npos) break;
        start = nl + 1;
    }
    return lines;
}

} // namespace eng
