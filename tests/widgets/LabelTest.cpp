// Text labels measured with the real fonts: system names map to the free
// faces with Arial's metrics, wrapping and alignment place the lines, and
// drawing hands the backend one laid-out line at a time.
#include "WidgetTest.h"

#include "engine/FontMetrics.h"
#include "engine/Label.h"

using namespace eng;
using namespace widgets_test;

namespace {

std::string fileName(const std::string& path)
{
    return path.substr(path.find_last_of('/') + 1);
}

// Arial's advances in its 2048-unit em; Liberation Sans shares them.
constexpr float kEm = 2048;
constexpr float kA = 1366, kBoldA = 1479, kV = 1366, kSpace = 569;

} // namespace

TEST(FontNames, SystemNamesMapToInstalledFreeFonts)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Arial", "LiberationSans-Regular.ttf"},
        {"Arial Bold", "LiberationSans-Bold.ttf"},
        {"Arial-BoldMT", "LiberationSans-Bold.ttf"},
        {"Arial Italic", "LiberationSans-Italic.ttf"},
        {"Arial Bold Italic", "LiberationSans-BoldItalic.ttf"},
        {"Helvetica", "LiberationSans-Regular.ttf"},
        {"", "LiberationSans-Regular.ttf"},
        {"Times New Roman", "LiberationSerif-Regular.ttf"},
        {"Courier New Bold", "LiberationMono-Bold.ttf"},
        {"Marker Felt", "DejaVuSans.ttf"},
        {"Some Bold Face", "DejaVuSans-Bold.ttf"},
    };
    for (const auto& [name, file] : cases)
        EXPECT_EQ(fileName(resolveFontFile(name)), file) << name;
}

class LabelTest : public WidgetTest {};

TEST_F(LabelTest, SizeComesFromTheFontsMetrics)
{
    const float size = kEm / 100; // one font unit = 0.01 design units
    RefPtr<Label> a = Label::createWithSystemFont("A", "Arial", size);
    RefPtr<Label> bold = Label::createWithSystemFont("A", "Arial Bold", size);
    EXPECT_NEAR(a->getContentSize().width, kA / 100, 1e-3);
    EXPECT_NEAR(bold->getContentSize().width, kBoldA / 100, 1e-3);

    // Kerning pulls "AV" together; the line height is the face's.
    const FontFace* face = FontMetrics::shared().face(resolveFontFile("Arial"));
    ASSERT_TRUE(face);
    RefPtr<Label> av = Label::createWithSystemFont("AV", "Arial", size);
    float kern = face->kerning(U'A', U'V', size);
    EXPECT_LT(kern, 0);
    EXPECT_NEAR(av->getContentSize().width, (kA + kV) / 100 + kern, 1e-3);
    EXPECT_NEAR(av->getContentSize().height, face->lineHeight(size), 1e-3);

    // Twice the size, twice the width.
    RefPtr<Label> twice = Label::createWithSystemFont("AV", "Arial", 2 * size);
    EXPECT_NEAR(twice->getContentSize().width, 2 * av->getContentSize().width, 1e-3);
}

TEST_F(LabelTest, AFixedBoxWrapsBetweenWordsAndCutsLongWords)
{
    const float size = kEm / 100;
    // "A A A": each "A" 13.66 wide, a space 5.69, A and space kerned.
    const FontFace* face = FontMetrics::shared().face(resolveFontFile("Arial"));
    ASSERT_TRUE(face);
    float aSpaceA =
        (2 * kA + kSpace) / 100 + face->kerning(U'A', U' ', size) + face->kerning(U' ', U'A', size);
    RefPtr<Label> label = Label::createWithSystemFont("A A A", "Arial", size, Size(35, 0));
    ASSERT_EQ(label->lines().size(), 2u);
    EXPECT_EQ(label->lines()[0].text, "A A");
    EXPECT_EQ(label->lines()[1].text, "A");
    EXPECT_NEAR(label->lines()[0].width, aSpaceA, 1e-3);
    // The box's width is the content width; no box height takes the text's.
    EXPECT_FLOAT_EQ(label->getContentSize().width, 35);
    EXPECT_NEAR(label->getContentSize().height, 2 * label->lineHeight(), 1e-3);

    // A word wider than the box is cut between letters.
    label->setString("AAAAA");
    ASSERT_EQ(label->lines().size(), 3u);
    EXPECT_EQ(label->lines()[0].text, "AA");
    EXPECT_EQ(label->lines()[2].text, "A");

    // Explicit line breaks always break; an empty line keeps its place.
    label->setDimensions(Size());
    label->setString("A\n\nA");
    ASSERT_EQ(label->lines().size(), 3u);
    EXPECT_EQ(label->lines()[1].text, "");
    EXPECT_NEAR(label->getContentSize().width, kA / 100, 1e-3);
}

TEST_F(LabelTest, AlignmentPlacesTheLinesInTheBox)
{
    const float size = kEm / 100;
    const float w = kA / 100;
    RefPtr<Label> label = Label::createWithSystemFont("A", "Arial", size, Size(100, 60));
    EXPECT_EQ(label->getContentSize(), Size(100, 60)) << "a fixed box is the content size";
    const float lh = label->lineHeight();
    struct Case {
        int h, v;
        Vec2 origin; // left end and top of the line
    };
    const Case cases[] = {
        {0, 0, Vec2(0, 60)},       {1, 0, Vec2((100 - w) / 2, 60)},
        {2, 0, Vec2(100 - w, 60)}, {0, 1, Vec2(0, (60 + lh) / 2)},
        {0, 2, Vec2(0, lh)},
    };
    for (const Case& c : cases) {
        label->setAlignment(c.h, c.v);
        EXPECT_NEAR(label->lineOrigin(0).x, c.origin.x, 1e-3) << c.h << "," << c.v;
        EXPECT_NEAR(label->lineOrigin(0).y, c.origin.y, 1e-3) << c.h << "," << c.v;
    }
}

TEST_F(LabelTest, DrawsOneLineAtATimeInItsOwnBox)
{
    RefPtr<Label> label =
        Label::createWithSystemFont("one two", "Arial Bold", 20, Size(50, 0), 2, 0);
    label->setColor(Color3B{1, 2, 3});
    std::vector<DrawCall> calls = drawn(label.get());
    ASSERT_EQ(calls.size(), label->lines().size());
    ASSERT_EQ(calls.size(), 2u);
    for (size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].kind, DrawCall::Text);
        EXPECT_EQ(calls[i].name, label->lines()[i].text);
        EXPECT_EQ(calls[i].style.font, "Arial Bold");
        EXPECT_EQ(calls[i].style.color, (Color3B{1, 2, 3}));
        // Right-aligned: each line's box ends at the label's right edge.
        EXPECT_NEAR(calls[i].dst.maxX(), 50, 1e-3);
        EXPECT_NEAR(calls[i].dst.size.width, label->lines()[i].width, 1e-3);
        EXPECT_NEAR(calls[i].dst.maxY(), label->getContentSize().height - i * label->lineHeight(),
                    1e-3);
    }
}

TEST_F(LabelTest, UnreadableFontFileFallsBackToTheDefaultFace)
{
    RefPtr<Label> label = Label::createWithTTF("A", "fonts/missing.ttf", kEm / 100);
    ASSERT_TRUE(label);
    EXPECT_NEAR(label->getContentSize().width, kA / 100, 1e-3);
    EXPECT_EQ(logLines().size(), 1u);
    EXPECT_EQ(label->displayedText(), "A");
}

TEST(Utf8, DecodingDropsWhatIsNotACharacter)
{
    const std::pair<std::string, std::u32string> cases[] = {
        {"abc", U"abc"},
        {"\xC3\xA9", U"\u00E9"},
        {"\xE2\x80\xA2", U"\u2022"},
        {"\xF0\x9F\x98\x80", U"\U0001F600"},
        {"a\x80"
         "b",
         U"ab"},                   // stray continuation byte
        {"\xC0\xAF", U""},         // overlong '/'
        {"\xED\xA0\x80", U""},     // a surrogate
        {"x\xE2\x82", U"x"},       // cut short at the end
        {"\xF5\x80\x80\x80", U""}, // past U+10FFFF
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(utf8Decode(in), out);
    EXPECT_EQ(utf8Encode(U"\u00E9\U0001F600"), "\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_EQ(utf8Length("\xC3\xA9t\xC3\xA9"), 3u);
}

// A single line of plain text is measured without decoding it; it must come
// out as the same line does through the paragraph breaking (the one before
// a trailing '\n'), kerning against the previous character included.
TEST(LineBreaking, APlainLineIsLaidOutAsThroughTheGeneralPath)
{
    const AdvanceFn advance = [](char32_t previous, char32_t cp) {
        return static_cast<float>(cp) * 0.37f +
               (previous ? static_cast<float>(previous) * 0.011f : 0);
    };
    const std::string texts[] = {"Score 12040", "+240", "a\tb  c ", std::string("\x01z\x7f", 3),
                                 "Obtain Score 87058 Points"};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        const std::vector<TextLine> plain = breakLines(text, 0, advance);
        const std::vector<TextLine> general = breakLines(text + "\n", 0, advance);
        ASSERT_EQ(plain.size(), 1u);
        ASSERT_EQ(general.size(), 2u);
        EXPECT_EQ(plain[0].text, general[0].text);
        EXPECT_EQ(plain[0].width, general[0].width); // the same sums in the same order
    }
    // Text that is not plain still goes the general way: decoded, its
    // invalid bytes dropped, a trailing carriage return cut.
    EXPECT_EQ(breakLines("caf\xC3\xA9\x80", 0, advance)[0].text, "caf\xC3\xA9");
    EXPECT_EQ(breakLines("end\r", 0, advance)[0].text, "end");
}
