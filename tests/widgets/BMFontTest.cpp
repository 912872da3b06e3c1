// The BMFont text parser against real files: every valid text-format file
// of the corpus is read, the parse matches the oracles that come with it,
// malformed files are refused with one log line, and bitmap labels lay
// out as the metrics say.
#include "WidgetTest.h"

#include "engine/BMFont.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"

#include <rapidjson/document.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace eng;
using namespace widgets_test;

namespace {

// Reads the whole file as raw bytes. Binary mode keeps CR LF pairs as they are in the file, so the
// parser meets the real line ends. A path that cannot be opened gives an empty string, which the
// parser refuses, so a missing corpus file fails the tests that expect a font.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Paths are relative to the corpus root; corpus() turns them into full ones. A file added here has
// only the general checks of EveryValidTextFileIsRead to pass; to compare its values as well, pair
// it with an oracle in kOracles.
const char* const kValidFiles[] = {
    "bmfont_rs/data/ok/small.txt",
    "bmfont_rs/data/ok/medium.txt",
    "bmfont_rs/data/ok/empty.txt",
    "bmfont_rs/data/examples/anton_latin.fnt",
    "parse-bmfont-ascii/test/Glyphite.fnt",
    "parse-bmfont-ascii/test/MarkerFelt-text.fnt",
    "parse-bmfont-ascii/test/NexaLight32.fnt",
    "parse-bmfont-ascii/test/NexaLight32Multi.fnt",
    "libgdx-demo-invaders/android/assets/data/font10.fnt",
    "libgdx-demo-invaders/android/assets/data/font16.fnt",
};

// Each file with the oracle that states its expected parse.
const std::pair<const char*, const char*> kOracles[] = {
    {"bmfont_rs/data/ok/small.txt", "bmfont_rs/data/ok/small.json"},
    {"bmfont_rs/data/ok/medium.txt", "bmfont_rs/data/ok/medium.json"},
    {"bmfont_rs/data/ok/empty.txt", "bmfont_rs/data/ok/empty.json"},
    {"parse-bmfont-ascii/test/NexaLight32.fnt", "parse-bmfont-ascii/test/NexaLight32.json"},
    {"parse-bmfont-ascii/test/Glyphite.fnt", "parse-bmfont-ascii/test/Glyphite.json"},
};

// Reads an optional oracle field. HasMember() has to come first, because rapidjson's operator[]
// asserts on a key that is not there. A value that is present but not an int also gives the
// fallback.
int member(const rapidjson::Value& v, const char* key, int fallback)
{
    return v.HasMember(key) && v[key].IsInt() ? v[key].GetInt() : fallback;
}

} // namespace

// Runs without oracles, so it checks only what must hold for any sound font: it parses, it has as
// many page names as it declares, and its glyph boxes fit the declared picture size.
TEST(BMFontCorpus, EveryValidTextFileIsRead)
{
    for (const char* file : kValidFiles) {
        SCOPED_TRACE(file);
        std::string error;
        RefPtr<BMFont> font = BMFont::parse(readFile(corpus(file)), &error);
        // Stops the test here on failure, since the lines below dereference the font; the parser's
        // own message is printed with it.
        ASSERT_TRUE(font) << error;
        EXPECT_EQ(font->pages().size(), static_cast<size_t>(font->common().pages));
        // Every glyph sits inside its page picture.
        for (const BMGlyph& g : font->glyphs()) {
            // Stricter than the parser, which lets a blank glyph name a missing page: in these
            // files no glyph at all may do so.
            EXPECT_LT(g.page, font->common().pages);
            // x + width is the first column past the glyph, so a glyph that touches the right edge
            // gives exactly scaleW and is still inside. The same goes for the bottom edge and
            // scaleH.
            EXPECT_LE(g.x + g.width, font->common().scaleW) << "glyph " << g.id;
            EXPECT_LE(g.y + g.height, font->common().scaleH) << "glyph " << g.id;
        }
    }
}

// Compares field by field with the JSON that comes with each font. Values are checked in file
// order, and the lookups by code are checked against the same entries.
TEST(BMFontCorpus, ParseMatchesTheOracles)
{
    for (const auto& [fnt, json] : kOracles) {
        SCOPED_TRACE(fnt);
        RefPtr<BMFont> font = BMFont::parse(readFile(corpus(fnt)));
        ASSERT_TRUE(font);
        rapidjson::Document doc;
        // The temporary string lives until the end of this statement, which is long enough:
        // Parse() on a const string copies what it keeps into the document.
        doc.Parse(readFile(corpus(json)).c_str());
        ASSERT_FALSE(doc.HasParseError());

        const auto& info = doc["info"];
        EXPECT_EQ(font->info().face, info["face"].GetString());
        EXPECT_EQ(font->info().size, info["size"].GetInt());
        EXPECT_EQ(font->info().charset, info["charset"].GetString());
        EXPECT_EQ(font->info().unicode, info["unicode"].GetInt());
        EXPECT_EQ(font->info().stretchH, info["stretchH"].GetInt());
        EXPECT_EQ(font->info().aa, info["aa"].GetInt());
        // An oracle may leave the outline out; the font is then expected to report 0.
        EXPECT_EQ(font->info().outline, member(info, "outline", 0));
        for (unsigned i = 0; i < 4; ++i)
            EXPECT_EQ(font->info().padding[i], info["padding"][i].GetInt());
        for (unsigned i = 0; i < 2; ++i)
            EXPECT_EQ(font->info().spacing[i], info["spacing"][i].GetInt());

        const auto& common = doc["common"];
        EXPECT_EQ(font->common().lineHeight, common["lineHeight"].GetInt());
        EXPECT_EQ(font->common().base, common["base"].GetInt());
        EXPECT_EQ(font->common().scaleW, common["scaleW"].GetInt());
        EXPECT_EQ(font->common().scaleH, common["scaleH"].GetInt());
        EXPECT_EQ(font->common().pages, common["pages"].GetInt());
        // The channel fields are optional in the oracles too, with 0 expected where they are
        // absent.
        EXPECT_EQ(font->common().alphaChnl, member(common, "alphaChnl", 0));
        EXPECT_EQ(font->common().redChnl, member(common, "redChnl", 0));
        EXPECT_EQ(font->common().blueChnl, member(common, "blueChnl", 0));

        // The sizes must agree before the loop, because the index runs over the oracle's pages and
        // is used on the font's.
        ASSERT_EQ(font->pages().size(), doc["pages"].Size());
        for (unsigned i = 0; i < doc["pages"].Size(); ++i)
            EXPECT_EQ(font->pages()[i], doc["pages"][i].GetString());

        const auto& chars = doc["chars"];
        // Glyphs are matched by position, not by id, so glyphs() has to keep the order of the
        // oracle's list. The size is asserted first to keep the index in range.
        ASSERT_EQ(font->glyphs().size(), chars.Size());
        for (unsigned i = 0; i < chars.Size(); ++i) {
            const BMGlyph& g = font->glyphs()[i];
            const auto& c = chars[i];
            SCOPED_TRACE("char " + std::to_string(c["id"].GetInt()));
            EXPECT_EQ(g.id, c["id"].GetInt());
            EXPECT_EQ(g.x, c["x"].GetInt());
            EXPECT_EQ(g.y, c["y"].GetInt());
            EXPECT_EQ(g.width, c["width"].GetInt());
            EXPECT_EQ(g.height, c["height"].GetInt());
            EXPECT_EQ(g.xoffset, c["xoffset"].GetInt());
            EXPECT_EQ(g.yoffset, c["yoffset"].GetInt());
            EXPECT_EQ(g.xadvance, c["xadvance"].GetInt());
            EXPECT_EQ(g.page, c["page"].GetInt());
            EXPECT_EQ(g.chnl, c["chnl"].GetInt());
            // Compares addresses, not values: glyph() must return a pointer into the list that
            // glyphs() exposes, not to a copy of the entry.
            EXPECT_EQ(font->glyph(static_cast<char32_t>(g.id)), &g);
        }
        const auto& kernings = doc["kernings"];
        ASSERT_EQ(font->kernings().size(), kernings.Size());
        for (unsigned i = 0; i < kernings.Size(); ++i) {
            const auto& k = kernings[i];
            EXPECT_EQ(font->kernings()[i].first, k["first"].GetInt());
            EXPECT_EQ(font->kernings()[i].second, k["second"].GetInt());
            // The lookup must agree with the listed amount. As a repeated pair keeps its last
            // amount, this holds only while no oracle lists one pair with two different amounts.
            EXPECT_EQ(font->kerning(static_cast<char32_t>(k["first"].GetInt()),
                                    static_cast<char32_t>(k["second"].GetInt())),
                      k["amount"].GetInt());
        }
    }
}

// Adds nothing to WidgetTest; it gives the tests that need the log, the temporary folder or a
// world a suite name of their own. Tests that only parse text use plain TEST instead.
class BMFontFiles : public WidgetTest {};

TEST_F(BMFontFiles, MalformedFilesAreRefusedWithOneLogLineAndAnEmptyLabel)
{
    // Text, XML, JSON and binary files are mixed on purpose: each must be refused in the same way,
    // whatever its format.
    const char* const bad[] = {"bad_int.txt",
                               "duplicate_key.txt",
                               "invalid_char_count.txt",
                               "invalid_charset_string.txt",
                               "invalid_kerning_count.txt",
                               "invalid_tag.txt",
                               "no_common.txt",
                               "no_info.txt",
                               "invalid_tag.xml",
                               "invalid_tag.json",
                               "overflow.bin",
                               "underflow.bin",
                               "unsupported.bin",
                               "invalid_face_string.bin",
                               "invalid_page_string.bin"};
    for (const char* file : bad) {
        SCOPED_TRACE(file);
        // Empties the log for each file, so that the count at the end of the loop belongs to this
        // file alone.
        clearLog();
        EXPECT_FALSE(BMFont::parse(readFile(corpus(std::string("bmfont_rs/data/bad/") + file))));
        // The same file again, now through the label. A refused font still gives a label, never
        // null, so a caller can go on using it; it just has no font, no size and nothing to draw.
        RefPtr<Label> label =
            Label::createWithBMFont(corpus(std::string("bmfont_rs/data/bad/") + file), "Hello");
        ASSERT_TRUE(label);
        EXPECT_FALSE(label->hasFont());
        EXPECT_EQ(label->getContentSize(), Size());
        EXPECT_EQ(label->displayedText(), "");
        EXPECT_TRUE(drawn(label.get()).empty());
        // Covers the direct parse and the label together. parse() hands its message back through
        // the error argument, and if both it and the label logged, there would be two lines.
        EXPECT_EQ(logLines().size(), 1u);
    }
}

// Every label of a screen asks for the same font: a refused file is read
// and logged once, and read again only once it has changed (by the next
// world, as a good font is).
TEST_F(BMFontFiles, ARefusedFontIsNotReadAgainForEveryLabel)
{
    const std::string path = tempDir() + "/broken.fnt";
    // The first line is valid and the second has an unknown tag, so the refusal comes from the
    // content and not from a missing file. The temporary stream closes at the end of the
    // statement, so the text is on disk before a label reads it.
    std::ofstream(path) << "info face=\"T\" size=10\nnot a bitmap font\n";
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(Label::createWithBMFont(path, "Score")->hasFont());
    EXPECT_EQ(logLines().size(), 1u);

    // The broken file is still at this path, and without overwrite_existing copy_file() would
    // report an error instead of replacing it.
    std::filesystem::copy_file(corpus("bmfont_rs/data/ok/small.txt"), path,
                               std::filesystem::copy_options::overwrite_existing);
    // Starts a new world. Without this step the refusal remembered for the path would still
    // answer, although the file is now good.
    reopen(defaultOptions());
    EXPECT_TRUE(BMFont::load(path)) << "the file was mended";
    // Still one line in all: loading the mended file adds none.
    EXPECT_EQ(logLines().size(), 1u);
}

// Labels ask for their font by name again and again; when the search paths
// change, the same name finds the font where it now leads.
TEST_F(BMFontFiles, ANameFindsTheFontWhereTheSearchPathsLeadNow)
{
    // Writes the same file name into two folders with different line heights, 11 in "one" and 22
    // in "two", so that the height a label reports tells which file it found. The fonts have no
    // glyphs; only the height is read.
    for (const char* folder : {"one", "two"}) {
        std::filesystem::create_directories(dir_ + "/" + folder);
        std::ofstream(dir_ + "/" + folder + "/f.fnt")
            << "info face=\"T\" size=10\ncommon lineHeight=" << (folder[0] == 'o' ? 11 : 22)
            << " base=9\n";
    }
    FileUtils::getInstance()->setSearchPaths({dir_ + "/one"});
    // Asks twice, so that a repeated request is covered as well as the first one.
    for (int ask = 0; ask < 2; ++ask)
        EXPECT_FLOAT_EQ(Label::createWithBMFont("f.fnt", "A")->lineHeight(), 11);
    // Replaces the whole list, so "f.fnt" can now be found only in "two". An answer remembered by
    // name alone would still give 11 here.
    FileUtils::getInstance()->setSearchPaths({dir_ + "/two"});
    EXPECT_FLOAT_EQ(Label::createWithBMFont("f.fnt", "A")->lineHeight(), 22);
    // The added path goes behind those already set: both folders now hold the name, and "two"
    // still wins with 22.
    FileUtils::getInstance()->addSearchPath(dir_ + "/one");
    EXPECT_FLOAT_EQ(Label::createWithBMFont("f.fnt", "A")->lineHeight(), 22);
    // Back to the first folder: the name has to lead to 11 again and not stay with the latest font
    // found.
    FileUtils::getInstance()->setSearchPaths({dir_ + "/one"});
    EXPECT_FLOAT_EQ(Label::createWithBMFont("f.fnt", "A")->lineHeight(), 11);
    EXPECT_TRUE(logLines().empty());
}

TEST_F(BMFontFiles, MissingFontIsOneLogLineAndAnEmptyLabel)
{
    // The name leads to no file at all, yet the outcome is the same as for a malformed one: a
    // label that is not null, has no size, and one log line.
    RefPtr<Label> label = Label::createWithBMFont("fonts/none.fnt", "Hi");
    ASSERT_TRUE(label);
    EXPECT_EQ(label->getContentSize(), Size());
    EXPECT_EQ(logLines().size(), 1u);
}

TEST(BMFontParse, AcceptsWhatRealToolsWriteAndRefusesWhatCannotBeDrawn)
{
    // Valid by itself, with one page, id 0, of 64 by 64. Each case adds its body to this text, so
    // a refusal comes from the body, either alone or by clashing with these lines, as a second
    // "common" does.
    const std::string head =
        "info face=\"T\" size=10\ncommon lineHeight=12 base=9 scaleW=64 scaleH=64 pages=1\n"
        "page id=0 file=\"t.png\"\n";
    struct Case {
        const char* name;
        std::string body;
        bool ok;
    };
    // The first two entries are used again by index after the loop, so new cases go after them. In
    // the quote case the value is itself a quote mark, so the string does not end at the first one
    // found. In the overflow case 2147483648 is one more than a 32-bit int can hold. With pages=1
    // the only valid page id is 0.
    const Case cases[] = {
        {"quote glyph",
         "chars count=1\nchar id=34 x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=3 "
         "letter=\"\"\"\n",
         true},
        {"tabs and fractional advance",
         "char\tid=65\tx=0\ty=0\twidth=1\theight=1\txoffset=0\tyoffset=0\txadvance=7.9\n", true},
        {"unknown count", "kernings count=-1\n", true},
        {"one char more than counted",
         "chars count=0\nchar id=65 x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=1\n",
         true},
        {"blank lines and CRLF", "\r\n   \r\nchars count=0\r\n", true},
        {"space on a missing page",
         "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=4 page=3\n", true},
        {"glyph on a missing page",
         "char id=65 x=0 y=0 width=2 height=2 xoffset=0 yoffset=0 xadvance=4 page=3\n", false},
        {"unterminated string", "page id=1 file=\"x.png\n", false},
        {"int overflow",
         "char id=99999999999 x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=1\n", false},
        {"negative width", "char id=65 x=0 y=0 width=-1 height=1 xoffset=0 yoffset=0 xadvance=1\n",
         false},
        {"missing advance", "char id=65 x=0 y=0 width=1 height=1 xoffset=0 yoffset=0\n", false},
        {"duplicate glyph",
         "char id=65 x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=1\n"
         "char id=65 x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=1\n",
         false},
        {"page id twice", "page id=0 file=\"u.png\"\n", false},
        {"page beyond the count", "page id=1 file=\"u.png\"\n", false},
        {"key without value", "chars count\n", false},
        {"second common", "common lineHeight=1 base=1\n", false},
        // The same rules for lines in the usual form, every field in its place.
        {"every field, fractional advance",
         "char id=65 x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=7.9 page=0 chnl=15\n",
         true},
        {"every field, negative width",
         "char id=65 x=0 y=0 width=-1 height=1 xoffset=0 yoffset=0 xadvance=1 page=0 chnl=15\n",
         false},
        {"every field, glyph on a missing page",
         "char id=65 x=0 y=0 width=2 height=2 xoffset=0 yoffset=0 xadvance=4 page=3 chnl=15\n",
         false},
        {"every field, int overflow",
         "char id=2147483648 x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=1 page=0 "
         "chnl=15\n",
         false},
        {"every field, not a number",
         "char id=65 x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=1 page=0 chnl=1x\n",
         false},
        {"negative kerning pair", "kerning first=-1 second=65 amount=1\n", false},
        {"kerning with a repeated key", "kerning first=1 second=65 amount=1 amount=2\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        // Only the outcome is compared; the parser's message is printed when it differs, which
        // shows why a font was refused that should have been read.
        EXPECT_EQ(static_cast<bool>(BMFont::parse(head + c.body, &error)), c.ok) << error;
    }
    // These texts cannot use the shared head, as they change its own info and common lines. Here
    // padding has three values where four are needed.
    EXPECT_FALSE(BMFont::parse("info size=1 padding=1,2,3\ncommon lineHeight=1 base=1\n"));
    // A huge page count with no page lines to back it is refused.
    EXPECT_FALSE(BMFont::parse("info size=1\ncommon lineHeight=1 base=1 pages=2000000000\n"));
    // Two pages are declared but only page 0 is named; a page without a picture name is refused.
    EXPECT_FALSE(BMFont::parse(
        "info size=1\ncommon lineHeight=1 base=1 pages=2\npage id=0 file=\"a.png\"\n"));
    // No text means no info and no common line, so there is no font either.
    EXPECT_FALSE(BMFont::parse(""));

    // Parses the quote case again to see that the glyph is really stored under its code, and that
    // its line was not just skipped.
    RefPtr<BMFont> quote = BMFont::parse(head + cases[0].body);
    ASSERT_TRUE(quote);
    EXPECT_TRUE(quote->glyph(U'"'));
    RefPtr<BMFont> frac = BMFont::parse(head + cases[1].body);
    ASSERT_TRUE(frac);
    // A fractional advance is cut, not rounded: 7.9 gives 7, not 8.
    EXPECT_EQ(frac->glyph(U'A')->xadvance, 7);
}

// A page picture is looked for in the font's folder or below it, never
// elsewhere: a font file cannot make the game open any file it names.
TEST_F(BMFontFiles, PagesOutsideTheFontsFolderAreRefused)
{
    // "..png" is an ordinary file name that only begins with two dots, so the check has to look at
    // whole path parts. "pages/../../t.png" goes one folder down and two up, which ends outside. A
    // backslash counts as a separator too.
    const struct {
        const char* file;
        bool ok;
    } cases[] = {{"t.png", true},        {"pages/t.png", true},
                 {"..png", true},        {"../../../../etc/passwd", false},
                 {"/etc/passwd", false}, {"pages/../../t.png", false},
                 {"..\\t.png", false}};
    const std::string path = tempDir() + "/fonts/t.fnt";
    std::filesystem::create_directories(tempDir() + "/fonts");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string text =
            "info face=\"T\" size=10\ncommon lineHeight=12 base=9 scaleW=64 scaleH=64 pages=1\n"
            "page id=0 file=\"" +
            std::string(c.file) + "\"\n";
        // The rule is already kept by parse(), before any path is built, so text that never came
        // from a file is checked as well.
        EXPECT_EQ(BMFont::parse(text) != nullptr, c.ok);
        std::ofstream(path) << text;
        // Each round rewrites the same path, and the font or refusal of the round before is
        // remembered until the next world. Without the reopen, later cases would be judged by an
        // earlier file.
        reopen(defaultOptions());
        RefPtr<BMFont> font = BMFont::load(path);
        ASSERT_EQ(font != nullptr, c.ok);
        if (c.ok) {
            // The page path is the font's folder plus the name as written. This test makes no
            // picture there, so load() is expected to succeed without one.
            EXPECT_EQ(font->pagePaths()[0], tempDir() + "/fonts/" + c.file);
        }
    }
}

// Expected sizes are worked out from the font's own glyphs and kerning, so the label is checked
// against the metrics and not against fixed widths.
TEST_F(BMFontFiles, LabelLaysOutAsTheMetricsSay)
{
    // NexaLight32: kerning "A" then "V" is listed in the file.
    std::string path = corpus("parse-bmfont-ascii/test/NexaLight32.fnt");
    RefPtr<BMFont> font = BMFont::load(path);
    ASSERT_TRUE(font);
    const BMGlyph* a = font->glyph(U'A');
    const BMGlyph* v = font->glyph(U'V');
    const BMGlyph* t = font->glyph(U'T');
    ASSERT_TRUE(a && v && t);
    int kAV = font->kerning(U'A', U'V');
    // Makes sure the pair really is kerned; with 0 the width check below would pass even if the
    // label ignored kerning.
    EXPECT_NE(kAV, 0) << "the file kerns A and V";

    RefPtr<Label> label = Label::createWithBMFont(path, "AVT");
    ASSERT_TRUE(label);
    // Three advances plus the kerning of each neighbouring pair, AV and VT. Nothing is added
    // before the first glyph or after the last.
    float width = static_cast<float>(a->xadvance + kAV + v->xadvance + font->kerning(U'V', U'T') +
                                     t->xadvance);
    EXPECT_FLOAT_EQ(label->getContentSize().width, width);
    EXPECT_FLOAT_EQ(label->getContentSize().height, 32);

    // Two lines: the widest decides the width, each line adds a line height.
    label->setString("AV\nA");
    // The second line has only an "A", so the first decides the width. No kerning joins the V and
    // the A across the line break.
    EXPECT_FLOAT_EQ(label->getContentSize().width,
                    static_cast<float>(a->xadvance + kAV + v->xadvance));
    EXPECT_FLOAT_EQ(label->getContentSize().height, 64);
    // Asserted because the check below reads lines()[1].
    ASSERT_EQ(label->lines().size(), 2u);
    // Centred: the short line starts half the difference in.
    EXPECT_FLOAT_EQ(label->lineOrigin(1).x,
                    (label->lines()[0].width - label->lines()[1].width) / 2);
    // One line height, 32, from the top, which is halfway in the box of 64.
    EXPECT_FLOAT_EQ(label->lineOrigin(1).y, 32);
}

TEST_F(BMFontFiles, GlyphsAreDrawnFromThePagePictureAtTheirOffsets)
{
    // A font whose page picture sits next to it, found relative to the .fnt file.
    picture("glyphs.png", 64, 64);
    // Written into the test's folder and asked for below by its bare name. Each metric is small
    // and the two glyphs differ, so a mixed-up field shows in the rectangles.
    std::ofstream(dir_ + "/tiny.fnt")
        << "info face=\"T\" size=10\n"
           "common lineHeight=12 base=9 scaleW=64 scaleH=64 pages=1\n"
           "page id=0 file=\"glyphs.png\"\n"
           "chars count=2\n"
           "char id=65 x=1 y=2 width=5 height=8 xoffset=1 yoffset=2 xadvance=7\n"
           "char id=66 x=10 y=2 width=6 height=9 xoffset=-1 yoffset=1 xadvance=8\n"
           "kernings count=1\n"
           "kerning first=65 second=66 amount=-2\n";
    RefPtr<Label> label = Label::createWithBMFont("tiny.fnt", "AB");
    ASSERT_TRUE(label);
    label->setColor(Color3B{10, 20, 30});
    // Width is 7 for A, -2 for the kerning and 8 for B, which makes 13; the height is one line of
    // 12. Offsets and picture widths have no part in it.
    EXPECT_EQ(label->getContentSize(), Size(13, 12));
    std::vector<DrawCall> calls = drawn(label.get());
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].kind, DrawCall::Texture);
    EXPECT_NE(calls[0].name.find("glyphs.png"), std::string::npos);
    // The source rectangle is the glyph's x, y, width and height from the file, unchanged.
    EXPECT_EQ(calls[0].src, Rect(1, 2, 5, 8));
    // Line top at y 12; the glyph's top is yoffset below it.
    EXPECT_EQ(calls[0].dst, Rect(1, 12 - 2 - 8, 5, 8));
    EXPECT_EQ(calls[1].src, Rect(10, 2, 6, 9));
    // B starts where A's advance ends, at 7, moved by the kerning of -2 and its own xoffset of -1,
    // so x is 4. Its bottom is 12 - 1 - 9 = 2, as y grows upwards.
    EXPECT_EQ(calls[1].dst, Rect(7 - 2 - 1, 12 - 1 - 9, 6, 9));
    // Color3B has no alpha, so the glyphs are tinted fully opaque.
    EXPECT_EQ(calls[1].tint, (Color4B{10, 20, 30, 255}));

    // Drawn again after a change: the glyphs follow the new text, colour and box.
    label->setString("B");
    label->setColor(Color3B{1, 2, 3});
    calls = drawn(label.get());
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].src, Rect(10, 2, 6, 9));
    // Alone on its line B has no advance or kerning before it, so its xoffset puts it at -1, just
    // outside the box on the left.
    EXPECT_EQ(calls[0].dst, Rect(-1, 12 - 1 - 9, 6, 9));
    EXPECT_EQ(calls[0].tint, (Color4B{1, 2, 3, 255}));
    label->setContentSize(Size(28, 12)); // a wider box: the centred line moves in by half
    calls = drawn(label.get());
    ASSERT_EQ(calls.size(), 1u);
    // The line is 8 wide in a box of 28, so it starts at (28 - 8) / 2 = 10, and the xoffset of -1
    // brings the glyph to 9.
    EXPECT_EQ(calls[0].dst, Rect(10 - 1, 12 - 1 - 9, 6, 9));

    // A text label given the bitmap font draws it at the point size.
    RefPtr<Label> big = Label::createWithTTF("AB", "tiny.fnt", 20);
    // The font's own size is 10, so asking for 20 doubles the metrics: 13 by 12 becomes 26 by 24.
    EXPECT_EQ(big->getContentSize(), Size(26, 24));
}

TEST_F(BMFontFiles, TheGamesFontCoversPrintableTextAndFindsItsPage)
{
    FileUtils::getInstance()->setSearchPaths({"gfx"});
    RefPtr<BMFont> font = BMFont::load("fonts/font.fnt");
    ASSERT_TRUE(font) << "the game's bitmap font must load";
    // Runs from the space, 0x20, to the tilde, 0x7E; 0x7F is a control character and is left out.
    for (char32_t c = 0x20; c < 0x7F; ++c)
        EXPECT_TRUE(font->glyph(c)) << "missing glyph " << static_cast<int>(c);
    RefPtr<Label> label = Label::createWithBMFont("fonts/font.fnt", "Level 12");
    ASSERT_TRUE(label->hasFont());
    float width = 0;
    char32_t prev = 0;
    for (char32_t c : std::u32string(U"Level 12")) {
        // prev is 0 only before the first character, which therefore gets no kerning. The amount
        // for a pair is added along with the later of its two glyphs.
        width += static_cast<float>(font->glyph(c)->xadvance + (prev ? font->kerning(prev, c) : 0));
        prev = c;
    }
    EXPECT_FLOAT_EQ(label->getContentSize().width, width);
    EXPECT_FLOAT_EQ(label->getContentSize().height, static_cast<float>(font->common().lineHeight));
    // Every glyph is drawn from a page picture that was found.
    std::vector<DrawCall> calls = drawn(label.get());
    EXPECT_EQ(calls.size(), 7u) << "seven glyphs with ink, the space has none";
    EXPECT_TRUE(logLines().empty());
}

// Glyphs and kerning pairs are found whatever their code, and whichever
// form their lines take; a pair given twice keeps its last amount, as a
// later line overrides an earlier one.
TEST(BMFontParse, GlyphsAndPairsAreFoundWhateverTheirCodeAndForm)
{
    // Mixes lines in the usual form with lines that use a tab or a double space, and codes that
    // lie far apart: 65, 233 and 8364. The pair 65, 233 comes twice, the second time in the other
    // form.
    const std::string text =
        "info face=\"T\" size=10\ncommon lineHeight=12 base=9 scaleW=64 scaleH=64 pages=1\n"
        "page id=0 file=\"t.png\"\n"
        "char id=65 x=1 y=2 width=3 height=4 xoffset=-1 yoffset=5 xadvance=6 page=0 chnl=15\n"
        "char\tid=233 x=7 y=8 width=9 height=10 xoffset=0 yoffset=1 xadvance=11\n"
        "char id=8364 x=12 y=13 width=1 height=1 xoffset=2 yoffset=3 xadvance=14 page=0 chnl=15\n"
        "kerning first=65 second=233 amount=-2\n"
        "kerning first=233 second=8364 amount=-3\n"
        "kerning  first=65 second=233 amount=-4\n"
        "kerning first=8364 second=65 amount=5\n";
    RefPtr<BMFont> font = BMFont::parse(text);
    ASSERT_TRUE(font);
    ASSERT_EQ(font->glyphs().size(), 3u);
    const BMGlyph* a = font->glyph(U'A');
    const BMGlyph* e = font->glyph(U'\u00E9');
    const BMGlyph* euro = font->glyph(U'\u20AC');
    ASSERT_TRUE(a && e && euro);
    EXPECT_EQ(a->xoffset, -1);
    EXPECT_EQ(a->chnl, 15);
    EXPECT_EQ(e->xadvance, 11);
    EXPECT_EQ(euro->x, 12);
    EXPECT_FALSE(font->glyph(U'B'));
    // U+00E8 is 232, right beside the 233 that is in the font, so a lookup that settles for a near
    // code would fail here.
    EXPECT_FALSE(font->glyph(U'\u00E8'));
    // The later amount, -4, replaces -2 although the two lines are spaced differently.
    EXPECT_EQ(font->kerning(U'A', U'\u00E9'), -4);
    EXPECT_EQ(font->kerning(U'\u00E9', U'\u20AC'), -3);
    EXPECT_EQ(font->kerning(U'\u20AC', U'A'), 5);
    // Order matters in a pair: 65 then 233 is listed, 233 then 65 is not, and an unlisted pair
    // gives 0.
    EXPECT_EQ(font->kerning(U'\u00E9', U'A'), 0);
    EXPECT_EQ(font->kerning(U'A', U'A'), 0);
    EXPECT_EQ(font->kernings().size(), 4u) << "every line is kept in file order";
    // The first argument is the glyph before, the second the one being placed: the advance of 11
    // belongs to U+00E9, and -4 is its kerning after the A.
    EXPECT_FLOAT_EQ(font->advance(U'A', U'\u00E9'), 11 - 4);

    // A glyph given twice is refused whether its code is in the table or not.
    for (const char* twice :
         {"char id=65 x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=1\n",
          "char id=233 x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=1\n"}) {
        SCOPED_TRACE(twice);
        std::string error;
        EXPECT_FALSE(BMFont::parse(text + twice, &error));
        // Checks the reason as well, so that a refusal for some other cause does not pass. The
        // words "given twice" must stay in the parser's message.
        EXPECT_NE(error.find("given twice"), std::string::npos) << error;
    }
}
