#include "engine/BMFont.h"

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/World.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <optional>
#include <string_view>

namespace eng {

namespace {

constexpr const char* kTag = "BMFont";
// Page ids index a table: a bound keeps a hostile id from allocating gigabytes.
constexpr int kMaxPages = 1024;

// The keys each tag's fields are read from, in the order writers put them:
// a line's keys are matched against its tag's list once, as the line is
// split, and the fields are then read by their place in the list.
enum Key : uint8_t {
    // info
    kFace,
    kSize,
    kBold,
    kItalic,
    kCharset,
    kUnicode,
    kStretchH,
    kSmooth,
    kAa,
    kPadding,
    kSpacing,
    kOutline,
    // common
    kLineHeight = 0,
    kBase,
    kScaleW,
    kScaleH,
    kPages,
    kPacked,
    kAlphaChnl,
    kRedChnl,
    kGreenChnl,
    kBlueChnl,
    // page, chars and kernings
    kPageId = 0,
    kPageFile,
    kCount = 0,
    // char
    kCharId = 0,
    kX,
    kY,
    kWidth,
    kHeight,
    kXOffset,
    kYOffset,
    kXAdvance,
    kCharPage,
    kChnl,
    // kerning
    kFirst = 0,
    kSecond,
    kAmount,
};
constexpr size_t kMaxKeys = 12; // the longest list, info's

using KeyList = std::initializer_list<std::string_view>;
const KeyList kInfoKeys = {"face",     "size",   "bold", "italic",  "charset", "unicode",
                           "stretchH", "smooth", "aa",   "padding", "spacing", "outline"};
const KeyList kCommonKeys = {"lineHeight", "base",      "scaleW",  "scaleH",    "pages",
                             "packed",     "alphaChnl", "redChnl", "greenChnl", "blueChnl"};
const KeyList kPageKeys = {"id", "file"};
const KeyList kCountKeys = {"count"};
const KeyList kCharKeys = {"id",      "x",       "y",        "width", "height",
                           "xoffset", "yoffset", "xadvance", "page",  "chnl"};
const KeyList kKerningKeys = {"first", "second", "amount"};
const KeyList kNoKeys = {};

enum class Tag { None, Info, Common, Page, Chars, Char, Kernings, Kerning, Unknown };

Tag tagOf(std::string_view t)
{
    if (t.empty()) return Tag::None;
    if (t == "char") return Tag::Char; // most lines
    if (t == "kerning") return Tag::Kerning;
    if (t == "info") return Tag::Info;
    if (t == "common") return Tag::Common;
    if (t == "page") return Tag::Page;
    if (t == "chars") return Tag::Chars;
    if (t == "kernings") return Tag::Kernings;
    return Tag::Unknown;
}

const KeyList& keysOf(Tag tag)
{
    switch (tag) {
    case Tag::Info:
        return kInfoKeys;
    case Tag::Common:
        return kCommonKeys;
    case Tag::Page:
        return kPageKeys;
    case Tag::Chars:
    case Tag::Kernings:
        return kCountKeys;
    case Tag::Char:
        return kCharKeys;
    case Tag::Kerning:
        return kKerningKeys;
    default:
        return kNoKeys;
    }
}

// What ends a key (a blank or '=') and what ends a plain value (a blank),
// looked up once per character of the file.
constexpr uint8_t kBlank = 1, kKeyEnd = 2;
constexpr std::array<uint8_t, 256> kCharClass = [] {
    std::array<uint8_t, 256> c{};
    c[' '] = c['\t'] = kBlank | kKeyEnd;
    c['='] = kKeyEnd;
    return c;
}();

bool isBlank(char c)
{
    return kCharClass[static_cast<unsigned char>(c)] & kBlank;
}

// Part of a line made safe for a log line (files may hold any bytes).
// A page picture is a file in the font's folder or below it: a name
// from the font file never reaches outside (an absolute path, a "..").
bool staysInFolder(std::string_view file)
{
    if (!file.empty() && file.front() == '/') return false;
    size_t start = 0;
    while (start <= file.size()) {
        size_t end = file.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = file.size();
        if (file.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

std::string printable(std::string_view s, size_t max = 20)
{
    std::string out(s.substr(0, max));
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) c = '?';
    return out;
}

// One line split into its tag and key=value pairs, as views into the line
// (a font file has hundreds of lines of ten pairs each, and none of them
// needs a copy until a text field keeps it). Known keys are found by their
// place in the tag's list; any other key is kept aside only to catch a
// repetition.
class Line {
public:
    // A quoted value ends at the first quote followed by a blank or the end
    // of the line, so that letter=""" (a quote glyph) reads as one quote.
    bool split(std::string_view line, std::string& error)
    {
        size_t i = 0, n = line.size();
        while (i < n && isBlank(line[i]))
            ++i;
        size_t start = i;
        while (i < n && !isBlank(line[i]))
            ++i;
        tagText = line.substr(start, i - start);
        tag = tagOf(tagText);
        keys_ = &keysOf(tag);
        values_.fill(std::string_view());
        found_ = 0;
        others_.clear();
        size_t expected = 0; // keys mostly come in the list's order
        while (true) {
            while (i < n && isBlank(line[i]))
                ++i;
            if (i >= n) return true;
            size_t k = i;
            while (i < n && !(kCharClass[static_cast<unsigned char>(line[i])] & kKeyEnd))
                ++i;
            if (i >= n || line[i] != '=' || i == k) {
                error = "expected key=value near '" + printable(line.substr(k)) + "'";
                return false;
            }
            const std::string_view key = line.substr(k, i - k);
            ++i; // '='
            std::string_view value;
            if (i < n && line[i] == '"') {
                size_t close = std::string::npos;
                for (size_t j = i + 1; j < n; ++j) {
                    if (line[j] == '"' && (j + 1 == n || isBlank(line[j + 1]))) {
                        close = j;
                        break;
                    }
                }
                if (close == std::string::npos) {
                    error = "unterminated string for '" + std::string(key) + "'";
                    return false;
                }
                value = line.substr(i + 1, close - i - 1);
                i = close + 1;
            } else {
                size_t v = i;
                while (i < n && !isBlank(line[i]))
                    ++i;
                value = line.substr(v, i - v);
            }
            if (!keep(key, value, expected)) {
                error = "duplicate key '" + std::string(key) + "'";
                return false;
            }
        }
    }

    Tag tag = Tag::None;
    std::string_view tagText;

    bool has(size_t key) const { return found_ & (1u << key); }
    std::string_view value(size_t key) const { return values_[key]; }
    std::string_view name(size_t key) const { return keys_->begin()[key]; }

private:
    // False when the key was given before on this line.
    bool keep(std::string_view key, std::string_view value, size_t& expected)
    {
        const size_t count = keys_->size();
        for (size_t tried = 0; tried < count; ++tried) {
            const size_t at = (expected + tried) % count;
            if (keys_->begin()[at] != key) continue;
            if (has(at)) return false;
            found_ |= 1u << at;
            values_[at] = value;
            expected = at + 1;
            return true;
        }
        for (std::string_view other : others_)
            if (other == key) return false;
        others_.push_back(key);
        return true;
    }

    const KeyList* keys_ = &kNoKeys;
    std::array<std::string_view, kMaxKeys> values_{};
    uint32_t found_ = 0;
    std::vector<std::string_view> others_; // keys no field is read from
};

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

// Reads the fields of one split line, checking each value's form.
class LineReader {
public:
    LineReader(const Line& line, std::string& error) : line_(line), error_(error) {}

    bool has(size_t key) const { return line_.has(key); }

    bool integer(size_t key, int& out, bool required = false)
    {
        if (!line_.has(key)) return !required || fail("missing '", key, "'");
        auto v = parseInt(line_.value(key));
        if (!v)
            return fail("'", key, "' is not an integer: '" + std::string(line_.value(key)) + "'");
        out = *v;
        return true;
    }
    bool nonNegative(size_t key, int& out, bool required = false)
    {
        if (!integer(key, out, required)) return false;
        return out >= 0 || fail("'", key, "' is negative");
    }
    template <size_t N> bool list(size_t key, std::array<int, N>& out)
    {
        if (!line_.has(key)) return true;
        size_t count = 0, start = 0;
        const std::string_view s = line_.value(key);
        while (true) {
            size_t comma = s.find(',', start);
            std::string_view item = s.substr(
                start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
            auto v = parseInt(item);
            if (!v || count >= N) return fail("bad list for '", key, "': '" + std::string(s) + "'");
            out[count++] = *v;
            if (comma == std::string_view::npos) break;
            start = comma + 1;
        }
        return count == N || fail("'", key, "' needs " + std::to_string(N) + " values");
    }
    bool text(size_t key, std::string& out, bool required = false)
    {
        if (!line_.has(key)) return !required || fail("missing '", key, "'");
        if (!cleanString(line_.value(key))) return fail("control character in '", key, "'");
        out.assign(line_.value(key));
        return true;
    }

private:
    bool fail(const char* before, size_t key, const std::string& after)
    {
        error_ = before + std::string(line_.name(key)) + after;
        return false;
    }
    const Line& line_;
    std::string& error_;
};

// The usual form of the lines that make up most of a file: the tag, then
// every field in the order writers put them, one space before each, each
// an integer. Such a line is read here straight into `values`; any other
// form (tabs, other keys, another order, a value that is not a number)
// returns false and goes through Line, which also words any error.
template <size_t N>
bool readUsualLine(std::string_view line, std::string_view tag, const KeyList& keys,
                   std::array<int, N>& values)
{
    if (keys.size() != N) return false;
    const char* p = line.data();
    const char* const end = p + line.size();
    auto take = [&](std::string_view word) {
        if (static_cast<size_t>(end - p) < word.size()) return false;
        for (char c : word)
            if (*p++ != c) return false;
        return true;
    };
    if (!take(tag)) return false;
    for (size_t k = 0; k < N; ++k) {
        if (p == end || *p++ != ' ' || !take(keys.begin()[k]) || p == end || *p++ != '=')
            return false;
        // What parseInt accepts, read in the same pass that finds the
        // value's end: a sign, digits, a fraction that is dropped.
        bool negative = false;
        if (p != end && (*p == '-' || *p == '+')) negative = *p++ == '-';
        const char* digits = p;
        long long v = 0;
        while (p != end && *p >= '0' && *p <= '9') {
            v = v * 10 + (*p++ - '0');
            if (v > static_cast<long long>(INT_MAX) + 1) return false;
        }
        if (p == digits) return false;
        if (p != end && *p == '.')
            for (++p; p != end && *p >= '0' && *p <= '9'; ++p) {
            }
        if (p != end && !isBlank(*p)) return false;
        if (negative) v = -v;
        if (v > INT_MAX) return false;
        values[k] = static_cast<int>(v);
    }
    while (p != end && isBlank(*p))
        ++p;
    return p == end;
}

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
    Line line;

    auto fail = [&](const std::string& message) -> RefPtr<BMFont> {
        if (errorOut)
            *errorOut = lineNo ? "line " + std::to_string(lineNo) + ": " + message : message;
        return nullptr;
    };

    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string_view lineText = std::string_view(text).substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        if (!lineText.empty() && lineText.back() == '\r') lineText.remove_suffix(1);
        if (sawInfo && sawCommon) {
            // Glyphs and kerning pairs in their usual form, once the header
            // is read; one that breaks a rule is read again below to say why.
            std::array<int, 10> g{};
            if (readUsualLine(lineText, "char", kCharKeys, g) && g[kCharId] >= 0 && g[kX] >= 0 &&
                g[kY] >= 0 && g[kWidth] >= 0 && g[kHeight] >= 0 && g[kCharPage] >= 0 &&
                (static_cast<size_t>(g[kCharPage]) < pageSeen.size() || g[kWidth] == 0 ||
                 g[kHeight] == 0) &&
                font->indexGlyph(static_cast<char32_t>(g[kCharId]), font->glyphs_.size())) {
                font->glyphs_.push_back({g[kCharId], g[kX], g[kY], g[kWidth], g[kHeight],
                                         g[kXOffset], g[kYOffset], g[kXAdvance], g[kCharPage],
                                         g[kChnl]});
                continue;
            }
            std::array<int, 3> k{};
            if (readUsualLine(lineText, "kerning", kKerningKeys, k) && k[kFirst] >= 0 &&
                k[kSecond] >= 0) {
                font->kernings_.push_back({k[kFirst], k[kSecond], k[kAmount]});
                continue;
            }
        }
        if (!line.split(lineText, error)) return fail(error);
        if (line.tag == Tag::None) continue;
        LineReader r(line, error);

        if (line.tag == Tag::Info) {
            if (sawInfo) return fail("second info line");
            sawInfo = true;
            BMFontInfo& in = font->info_;
            if (!r.text(kFace, in.face) || !r.integer(kSize, in.size) ||
                !r.integer(kBold, in.bold) || !r.integer(kItalic, in.italic) ||
                !r.text(kCharset, in.charset) || !r.integer(kUnicode, in.unicode) ||
                !r.integer(kStretchH, in.stretchH) || !r.integer(kSmooth, in.smooth) ||
                !r.integer(kAa, in.aa) || !r.list(kPadding, in.padding) ||
                !r.list(kSpacing, in.spacing) || !r.integer(kOutline, in.outline))
                return fail(error);
            continue;
        }
        if (line.tag == Tag::Common) {
            if (sawCommon) return fail("second common line");
            sawCommon = true;
            BMFontCommon& c = font->common_;
            if (!r.nonNegative(kLineHeight, c.lineHeight, true) ||
                !r.integer(kBase, c.base, true) || !r.nonNegative(kScaleW, c.scaleW) ||
                !r.nonNegative(kScaleH, c.scaleH) || !r.nonNegative(kPages, c.pages) ||
                !r.integer(kPacked, c.packed) || !r.integer(kAlphaChnl, c.alphaChnl) ||
                !r.integer(kRedChnl, c.redChnl) || !r.integer(kGreenChnl, c.greenChnl) ||
                !r.integer(kBlueChnl, c.blueChnl))
                return fail(error);
            if (c.pages > kMaxPages) return fail("too many pages");
            commonHasPages = r.has(kPages);
            pageSeen.assign(static_cast<size_t>(c.pages), false);
            font->pages_.assign(static_cast<size_t>(c.pages), std::string());
            continue;
        }
        if (line.tag == Tag::Unknown) return fail("unknown tag '" + printable(line.tagText) + "'");
        if (!sawInfo) return fail("'" + std::string(line.tagText) + "' before the info line");
        if (!sawCommon) return fail("'" + std::string(line.tagText) + "' before the common line");

        switch (line.tag) {
        case Tag::Page: {
            int id = 0;
            std::string file;
            if (!r.nonNegative(kPageId, id, true) || !r.text(kPageFile, file, true))
                return fail(error);
            if (!staysInFolder(file))
                return fail("page file '" + printable(file) + "' is outside the font's folder");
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
            font->pages_[static_cast<size_t>(id)] = std::move(file);
            break;
        }
        case Tag::Chars:
            if (sawChars) return fail("second chars line");
            sawChars = true;
            if (!r.integer(kCount, charsCount)) return fail(error);
            break;
        case Tag::Char: {
            BMGlyph g;
            if (!r.nonNegative(kCharId, g.id, true) || !r.nonNegative(kX, g.x, true) ||
                !r.nonNegative(kY, g.y, true) || !r.nonNegative(kWidth, g.width, true) ||
                !r.nonNegative(kHeight, g.height, true) || !r.integer(kXOffset, g.xoffset, true) ||
                !r.integer(kYOffset, g.yoffset, true) || !r.integer(kXAdvance, g.xadvance, true) ||
                !r.nonNegative(kCharPage, g.page) || !r.integer(kChnl, g.chnl))
                return fail(error);
            if (static_cast<size_t>(g.page) >= pageSeen.size() && (g.width > 0 && g.height > 0))
                return fail("glyph " + std::to_string(g.id) + " on a page that does not exist");
            if (!font->indexGlyph(static_cast<char32_t>(g.id), font->glyphs_.size()))
                return fail("glyph " + std::to_string(g.id) + " given twice");
            font->glyphs_.push_back(g);
            break;
        }
        case Tag::Kernings:
            if (sawKernings) return fail("second kernings line");
            sawKernings = true;
            if (!r.integer(kCount, kerningsCount)) return fail(error);
            break;
        default: { // kerning
            BMKerning k;
            if (!r.nonNegative(kFirst, k.first, true) || !r.nonNegative(kSecond, k.second, true) ||
                !r.integer(kAmount, k.amount, true))
                return fail(error);
            font->kernings_.push_back(k);
            break;
        }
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
    font->indexKernings();
    return font;
}

bool BMFont::indexGlyph(char32_t id, size_t index)
{
    if (id < kDirectGlyphs) {
        if (directGlyph_[id] != kNoGlyph) return false;
        directGlyph_[id] = static_cast<uint32_t>(index);
        return true;
    }
    return glyphIndex_.emplace(id, index).second;
}

void BMFont::indexKernings()
{
    // Sorted by pair, the file's last amount for a pair kept (as a later
    // line overrides an earlier one).
    kerningIndex_.clear();
    kerningIndex_.reserve(kernings_.size());
    for (const BMKerning& k : kernings_)
        kerningIndex_.push_back(
            {pairKey(static_cast<char32_t>(k.first), static_cast<char32_t>(k.second)), k.amount});
    std::stable_sort(kerningIndex_.begin(), kerningIndex_.end(),
                     [](const KerningEntry& a, const KerningEntry& b) { return a.pair < b.pair; });
    size_t kept = 0;
    for (size_t i = 0; i < kerningIndex_.size(); ++i) {
        if (kept > 0 && kerningIndex_[kept - 1].pair == kerningIndex_[i].pair)
            kerningIndex_[kept - 1] = kerningIndex_[i];
        else
            kerningIndex_[kept++] = kerningIndex_[i];
    }
    kerningIndex_.resize(kept);
    directKerned_.reset();
    for (const KerningEntry& k : kerningIndex_) {
        const uint64_t first = k.pair >> 32, second = k.pair & 0xffffffffu;
        if (first < kDirectGlyphs && second < kDirectGlyphs)
            directKerned_.set(first * kDirectGlyphs + second);
    }
}

const BMGlyph* BMFont::glyph(char32_t id) const
{
    if (id < kDirectGlyphs) {
        const uint32_t index = directGlyph_[id];
        return index == kNoGlyph ? nullptr : &glyphs_[index];
    }
    auto it = glyphIndex_.find(id);
    return it == glyphIndex_.end() ? nullptr : &glyphs_[it->second];
}

int BMFont::kerning(char32_t first, char32_t second) const
{
    // Most pairs of the common characters have no kerning: one bit says so.
    if (first < kDirectGlyphs && second < kDirectGlyphs &&
        !directKerned_.test(first * kDirectGlyphs + second))
        return 0;
    const uint64_t key = pairKey(first, second);
    auto it = std::lower_bound(kerningIndex_.begin(), kerningIndex_.end(), key,
                               [](const KerningEntry& e, uint64_t k) { return e.pair < k; });
    return it != kerningIndex_.end() && it->pair == key ? it->amount : 0;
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

// The font asked for last, by the name as given. Every label of a screen
// and every floating score asks for the same font: once its file has been
// compared in a world, the same name there gives the same font until the
// search paths change.
struct LastAsked {
    std::string name;
    uint64_t world = 0; // serial; 0: nothing kept
    uint64_t searchGeneration = 0;
    RefPtr<BMFont> font; // null for a refused file
};

// One cache per thread: fonts are reference-counted objects, and the
// worlds of one thread share them.
struct FontCache {
    std::map<std::string, CacheEntry> entries;
    LastAsked last;
};

FontCache& fontCache()
{
    thread_local FontCache cache;
    return cache;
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
    fontCache() = FontCache();
}

RefPtr<BMFont> BMFont::load(const std::string& file)
{
    FileUtils* files = FileUtils::getInstance();
    const World* world = World::current();
    const uint64_t serial = world ? world->serial() : 0;
    const uint64_t generation = files ? files->searchGeneration() : 0;
    FontCache& cache = fontCache();
    LastAsked& last = cache.last;
    if (serial != 0 && last.world == serial && last.searchGeneration == generation &&
        last.name == file)
        return last.font;
    // What this call gives, kept for the next one with the same name.
    auto answer = [&](const RefPtr<BMFont>& font) -> RefPtr<BMFont> {
        last = {file, serial, generation, font};
        return font;
    };

    std::string path = files ? files->fullPathForFilename(file) : file;
    if (path.empty()) {
        ENG_LOGW(kTag, "bitmap font %s not found", file.c_str());
        return nullptr;
    }
    // A font file is compared with what was loaded once per world: a world
    // makes a label for every floating score, and a file that changes
    // under a running game is taken up by the next one.
    auto& entries = cache.entries;
    auto known = entries.find(path);
    if (known != entries.end() && serial != 0 && known->second.checkedInWorld == serial)
        return answer(known->second.font);
    if (known != entries.end()) {
        long long mtime = 0, size = 0;
        fileStamp(path, mtime, size);
        if (known->second.mtime == mtime && known->second.size == size) {
            known->second.checkedInWorld = serial;
            return answer(known->second.font);
        }
    }

    // New or changed: read, and stamped from the same open file.
    std::string text;
    FileUtils::Stamp stamp;
    FileUtils::readFile(path, text, &stamp);
    const long long mtime = stamp.modifiedNs, size = stamp.size;
    std::string error;
    RefPtr<BMFont> font = parse(text, &error);
    if (!font) {
        // Remembered like a good font: every label asking for it again gets
        // nothing at once, until a world finds the file changed.
        ENG_LOGW(kTag, "bitmap font %s refused: %s", file.c_str(), error.c_str());
        entries[path] = {nullptr, mtime, size, serial};
        return answer(nullptr);
    }
    font->path_ = path;
    std::string dir;
    if (size_t slash = path.find_last_of('/'); slash != std::string::npos)
        dir = path.substr(0, slash + 1);
    for (const std::string& page : font->pages_)
        font->pagePaths_.push_back(page.empty() ? page : dir + page);
    entries[path] = {font, mtime, size, serial};
    return answer(font);
}

} // namespace eng
