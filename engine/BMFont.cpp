#include "engine/BMFont.h"

#include "engine/World.h"
#include <mutex>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/World.h"

#include <climits>
#include <cstdio>
#include <optional>
#include <string_view>
#include <sys/stat.h>

namespace eng {

namespace {

constexpr const char* kTag = "BMFont";
// Page ids index a table: a bound keeps a hostile id from allocating gigabytes.
constexpr int kMaxPages = 1024;

// Views into the line being read: a font file has hundreds of lines, each
// with ten pairs, and none of them needs a copy until a text field keeps it.
struct Pair {
    std::string_view key, value;
};

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Part of a line made safe for a log line (files may hold any bytes).
std::string printable(std::string_view s, size_t max = 20)
{
    std::string out(s.substr(0, max));
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) c = '?';
    return out;
}

// Splits one line into its tag and key=value pairs. A quoted value ends at
// the first quote followed by a blank or the end of the line, so that
// letter=""" (a quote glyph) reads as one quote.
bool tokenize(std::string_view line, std::string_view& tag, std::vector<Pair>& pairs,
              std::string& error)
{
    size_t i = 0, n = line.size();
    while (i < n && isBlank(line[i]))
        ++i;
    size_t start = i;
    while (i < n && !isBlank(line[i]))
        ++i;
    tag = line.substr(start, i - start);
    pairs.clear();
    while (true) {
        while (i < n && isBlank(line[i]))
            ++i;
        if (i >= n) return true;
        size_t k = i;
        while (i < n && line[i] != '=' && !isBlank(line[i]))
            ++i;
        if (i >= n || line[i] != '=' || i == k) {
            error = "expected key=value near '" + printable(line.substr(k)) + "'";
            return false;
        }
        Pair p;
        p.key = line.substr(k, i - k);
        ++i; // '='
        if (i < n && line[i] == '"') {
            size_t close = std::string::npos;
            for (size_t j = i + 1; j < n; ++j) {
                if (line[j] == '"' && (j + 1 == n || isBlank(line[j + 1]))) {
                    close = j;
                    break;
                }
            }
            if (close == std::string::npos) {
                error = "unterminated string for '" + std::string(p.key) + "'";
                return false;
            }
            p.value = line.substr(i + 1, close - i - 1);
            i = close + 1;
        } else {
            size_t v = i;
            while (i < n && !isBlank(line[i]))
                ++i;
            p.value = line.substr(v, i - v);
        }
        for (const Pair& other : pairs) {
            if (other.key == p.key) {
                error = "duplicate key '" + std::string(p.key) + "'";
                return false;
            }
        }
        pairs.push_back(p);
    }
}

// An integer, optionally with a fractional part that is dropped (some
// tools write fractional advances); nothing else.
std::optional<int> parseInt(std::string_view s)
{
    size_t i = 0;
    bool neg = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
    size_t digits = i;
    long long v = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        v = v * 10 + (s[i] - '0');
        if (v > static_cast<long long>(INT_MAX) + 1) return std::nullopt;
        ++i;
    }
    if (i == digits) return std::nullopt;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9')
            ++i;
    }
    if (i != s.size()) return std::nullopt;
    if (neg) v = -v;
    if (v > INT_MAX || v < INT_MIN) return std::nullopt;
    return static_cast<int>(v);
}

bool cleanString(std::string_view s)
{
    for (char c : s) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) return false;
    }
    return true;
}

// Reads the pairs of one line into fields, checking each value's form.
class LineReader {
public:
    LineReader(const std::vector<Pair>& pairs, std::string& error) : pairs_(pairs), error_(error) {}

    const Pair* find(const char* key) const
    {
        for (const Pair& p : pairs_)
            if (p.key == key) return &p;
        return nullptr;
    }
    bool has(const char* key) const { return find(key) != nullptr; }

    bool integer(const char* key, int& out, bool required = false)
    {
        const Pair* p = find(key);
        if (!p) return !required || fail(std::string("missing '") + key + "'");
        auto v = parseInt(p->value);
        if (!v)
            return fail(std::string("'") + key + "' is not an integer: '" + std::string(p->value) +
                        "'");
        out = *v;
        return true;
    }
    bool nonNegative(const char* key, int& out, bool required = false)
    {
        if (!integer(key, out, required)) return false;
        return out >= 0 || fail(std::string("'") + key + "' is negative");
    }
    template <size_t N> bool list(const char* key, std::array<int, N>& out)
    {
        const Pair* p = find(key);
        if (!p) return true;
        size_t count = 0, start = 0;
        const std::string_view s = p->value;
        while (true) {
            size_t comma = s.find(',', start);
            std::string_view item = s.substr(
                start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
            auto v = parseInt(item);
            if (!v || count >= N)
                return fail(std::string("bad list for '") + key + "': '" + std::string(s) + "'");
            out[count++] = *v;
            if (comma == std::string_view::npos) break;
            start = comma + 1;
        }
        return count == N ||
               fail(std::string("'") + key + "' needs " + std::to_string(N) + " values");
    }
    bool text(const char* key, std::string& out, bool required = false)
    {
        const Pair* p = find(key);
        if (!p) return !required || fail(std::string("missing '") + key + "'");
        if (!cleanString(p->value)) return fail(std::string("control character in '") + key + "'");
        out.assign(p->value);
        return true;
    }

private:
    bool fail(const std::string& message)
    {
        error_ = message;
        return false;
    }
    const std::vector<Pair>& pairs_;
    std::string& error_;
};

uint64_t pairKey(char32_t a, char32_t b)
{
    return (static_cast<uint64_t>(a) << 32) | b;
}

} // namespace

RefPtr<BMFont> BMFont::parse(const std::string& text, std::string* errorOut)
{
    RefPtr<BMFont> font = makeRef<BMFont>();
    std::string error;
    bool sawInfo = false, sawCommon = false, sawChars = false, sawKernings = false;
    bool commonHasPages = false;
    int charsCount = -1, kerningsCount = -1;
    std::vector<bool> pageSeen;
    size_t lineNo = 0, pos = 0;
    std::string_view tag;
    std::vector<Pair> pairs;

    auto fail = [&](const std::string& message) -> RefPtr<BMFont> {
        if (errorOut)
            *errorOut = lineNo ? "line " + std::to_string(lineNo) + ": " + message : message;
        return nullptr;
    };

    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string_view line = std::string_view(text).substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!tokenize(line, tag, pairs, error)) return fail(error);
        if (tag.empty()) continue;
        LineReader r(pairs, error);

        if (tag == "info") {
            if (sawInfo) return fail("second info line");
            sawInfo = true;
            BMFontInfo& in = font->info_;
            if (!r.text("face", in.face) || !r.integer("size", in.size) ||
                !r.integer("bold", in.bold) || !r.integer("italic", in.italic) ||
                !r.text("charset", in.charset) || !r.integer("unicode", in.unicode) ||
                !r.integer("stretchH", in.stretchH) || !r.integer("smooth", in.smooth) ||
                !r.integer("aa", in.aa) || !r.list("padding", in.padding) ||
                !r.list("spacing", in.spacing) || !r.integer("outline", in.outline))
                return fail(error);
            continue;
        }
        if (tag == "common") {
            if (sawCommon) return fail("second common line");
            sawCommon = true;
            BMFontCommon& c = font->common_;
            if (!r.nonNegative("lineHeight", c.lineHeight, true) ||
                !r.integer("base", c.base, true) || !r.nonNegative("scaleW", c.scaleW) ||
                !r.nonNegative("scaleH", c.scaleH) || !r.nonNegative("pages", c.pages) ||
                !r.integer("packed", c.packed) || !r.integer("alphaChnl", c.alphaChnl) ||
                !r.integer("redChnl", c.redChnl) || !r.integer("greenChnl", c.greenChnl) ||
                !r.integer("blueChnl", c.blueChnl))
                return fail(error);
            if (c.pages > kMaxPages) return fail("too many pages");
            commonHasPages = r.has("pages");
            pageSeen.assign(static_cast<size_t>(c.pages), false);
            font->pages_.assign(static_cast<size_t>(c.pages), std::string());
            continue;
        }
        if (tag != "page" && tag != "chars" && tag != "char" && tag != "kernings" &&
            tag != "kerning")
            return fail("unknown tag '" + printable(tag) + "'");
        if (!sawInfo) return fail("'" + std::string(tag) + "' before the info line");
        if (!sawCommon) return fail("'" + std::string(tag) + "' before the common line");

        if (tag == "page") {
            int id = 0;
            std::string file;
            if (!r.nonNegative("id", id, true) || !r.text("file", file, true)) return fail(error);
            if (!commonHasPages) {
                // An old header without a page count: pages are counted as they come.
                if (id >= kMaxPages) return fail("page id out of range");
                if (static_cast<size_t>(id) >= pageSeen.size()) {
                    pageSeen.resize(static_cast<size_t>(id) + 1, false);
                    font->pages_.resize(static_cast<size_t>(id) + 1);
                }
            }
            if (static_cast<size_t>(id) >= pageSeen.size())
                return fail("page id beyond the page count");
            if (pageSeen[static_cast<size_t>(id)]) return fail("page id given twice");
            pageSeen[static_cast<size_t>(id)] = true;
            font->pages_[static_cast<size_t>(id)] = file;
        } else if (tag == "chars") {
            if (sawChars) return fail("second chars line");
            sawChars = true;
            if (!r.integer("count", charsCount)) return fail(error);
        } else if (tag == "char") {
            BMGlyph g;
            if (!r.nonNegative("id", g.id, true) || !r.nonNegative("x", g.x, true) ||
                !r.nonNegative("y", g.y, true) || !r.nonNegative("width", g.width, true) ||
                !r.nonNegative("height", g.height, true) ||
                !r.integer("xoffset", g.xoffset, true) || !r.integer("yoffset", g.yoffset, true) ||
                !r.integer("xadvance", g.xadvance, true) || !r.nonNegative("page", g.page) ||
                !r.integer("chnl", g.chnl))
                return fail(error);
            if (static_cast<size_t>(g.page) >= pageSeen.size() && (g.width > 0 && g.height > 0))
                return fail("glyph " + std::to_string(g.id) + " on a page that does not exist");
            char32_t id = static_cast<char32_t>(g.id);
            if (font->glyphIndex_.count(id))
                return fail("glyph " + std::to_string(g.id) + " given twice");
            font->glyphIndex_[id] = font->glyphs_.size();
            font->glyphs_.push_back(g);
        } else if (tag == "kernings") {
            if (sawKernings) return fail("second kernings line");
            sawKernings = true;
            if (!r.integer("count", kerningsCount)) return fail(error);
        } else { // kerning
            BMKerning k;
            if (!r.nonNegative("first", k.first, true) ||
                !r.nonNegative("second", k.second, true) || !r.integer("amount", k.amount, true))
                return fail(error);
            font->kerningIndex_[pairKey(static_cast<char32_t>(k.first),
                                        static_cast<char32_t>(k.second))] = k.amount;
            font->kernings_.push_back(k);
        }
    }

    lineNo = 0;
    if (!sawInfo) return fail("no info line");
    if (!sawCommon) return fail("no common line");
    for (size_t i = 0; i < pageSeen.size(); ++i)
        if (!pageSeen[i]) return fail("page " + std::to_string(i) + " is missing");
    // A count is a promise of at least that many entries; a negative count
    // means the writer did not know. One more than counted is an old tool's slip.
    if (charsCount >= 0 && font->glyphs_.size() < static_cast<size_t>(charsCount))
        return fail("chars count " + std::to_string(charsCount) + " but " +
                    std::to_string(font->glyphs_.size()) + " chars");
    if (kerningsCount >= 0 && font->kernings_.size() < static_cast<size_t>(kerningsCount))
        return fail("kernings count " + std::to_string(kerningsCount) + " but " +
                    std::to_string(font->kernings_.size()) + " kernings");
    return font;
}

const BMGlyph* BMFont::glyph(char32_t id) const
{
    auto it = glyphIndex_.find(id);
    return it == glyphIndex_.end() ? nullptr : &glyphs_[it->second];
}

int BMFont::kerning(char32_t first, char32_t second) const
{
    auto it = kerningIndex_.find(pairKey(first, second));
    return it == kerningIndex_.end() ? 0 : it->second;
}

float BMFont::advance(char32_t previous, char32_t cp) const
{
    const BMGlyph* g = glyph(cp);
    if (!g) return 0;
    return static_cast<float>(g->xadvance + (previous ? kerning(previous, cp) : 0));
}

namespace {

struct CacheEntry {
    RefPtr<BMFont> font; // null: the file as stamped was refused (and logged)
    long long mtime = 0;
    long long size = 0;
    uint64_t checkedInWorld = 0; // the file's stamp was compared in this world
};

// One cache per thread: fonts are reference-counted objects, and the
// worlds of one thread share them.
std::map<std::string, CacheEntry>& cache()
{
    thread_local std::map<std::string, CacheEntry> entries;
    return entries;
}

bool fileStamp(const std::string& path, long long& mtime, long long& size)
{
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return false;
    mtime = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    size = static_cast<long long>(st.st_size);
    return true;
}

} // namespace

void BMFont::clearCache()
{
    cache().clear();
}

RefPtr<BMFont> BMFont::load(const std::string& file)
{
    FileUtils* files = FileUtils::getInstance();
    std::string path = files ? files->fullPathForFilename(file) : file;
    if (path.empty()) {
        ENG_LOGW(kTag, "bitmap font %s not found", file.c_str());
        return nullptr;
    }
    // A font file is compared with what was loaded once per world: a world
    // makes a label for every floating score, and a file that changes
    // under a running game is taken up by the next one.
    const World* world = World::current();
    const uint64_t serial = world ? world->serial() : 0;
    auto& entries = cache();
    auto known = entries.find(path);
    if (known != entries.end() && serial != 0 && known->second.checkedInWorld == serial)
        return known->second.font;
    long long mtime = 0, size = 0;
    fileStamp(path, mtime, size);
    if (known != entries.end() && known->second.mtime == mtime && known->second.size == size) {
        known->second.checkedInWorld = serial;
        return known->second.font;
    }

    std::string text = files ? files->getStringFromFile(path) : std::string();
    std::string error;
    RefPtr<BMFont> font = parse(text, &error);
    if (!font) {
        // Remembered like a good font: every label asking for it again gets
        // nothing at once, until a world finds the file changed.
        ENG_LOGW(kTag, "bitmap font %s refused: %s", file.c_str(), error.c_str());
        entries[path] = {nullptr, mtime, size, serial};
        return nullptr;
    }
    font->path_ = path;
    std::string dir;
    if (size_t slash = path.find_last_of('/'); slash != std::string::npos)
        dir = path.substr(0, slash + 1);
    for (const std::string& page : font->pages_)
        font->pagePaths_.push_back(page.empty() || page[0] == '/' ? page : dir + page);
    entries[path] = {font, mtime, size, serial};
    return font;
}

} // namespace eng
