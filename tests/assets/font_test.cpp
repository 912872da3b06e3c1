// The game's bitmap font: the engine's parser accepts it, its page is the
// atlas next to it, every glyph lies on the atlas, and every character the
// game writes is there.

#include "engine/BMFont.h"
#include "engine/Texture.h"
#include "tests/assets/AssetFiles.h"

#include <gtest/gtest.h>

using namespace assettest;

namespace {

const std::string kFont = "gfx/fonts/font.fnt";

eng::RefPtr<eng::BMFont> parseFont(const std::string& text, std::string& error)
{
    return eng::BMFont::parse(text, &error);
}

} // namespace

TEST(Font, ParsesWithOnePageThatIsItsAtlas)
{
    std::string error;
    auto font = parseFont(readFile(assetRoot() + "/" + kFont), error);
    ASSERT_TRUE(font) << error;
    EXPECT_EQ(font->info().size, 40); // labels are scaled by size / 40
    EXPECT_GT(font->common().lineHeight, font->common().base);
    ASSERT_EQ(font->common().pages, 1);
    ASSERT_EQ(font->pages().size(), 1u);

    std::string page = assetRoot() + "/gfx/fonts/" + font->pages()[0];
    int w = 0, h = 0;
    ASSERT_TRUE(eng::readImageSize(page, w, h)) << page;
    EXPECT_EQ(w, font->common().scaleW);
    EXPECT_EQ(h, font->common().scaleH);

    for (const auto& g : font->glyphs()) {
        SCOPED_TRACE(g.id);
        EXPECT_EQ(g.page, 0);
        EXPECT_GE(g.x, 0);
        EXPECT_GE(g.y, 0);
        EXPECT_LE(g.x + g.width, w);
        EXPECT_LE(g.y + g.height, h);
        EXPECT_GT(g.xadvance, 0);
    }
}

TEST(Font, HasEveryPrintableCharacter)
{
    std::string error;
    auto font = parseFont(readFile(assetRoot() + "/" + kFont), error);
    ASSERT_TRUE(font) << error;
    for (char32_t c = 32; c < 127; ++c) {
        const eng::BMGlyph* g = font->glyph(c);
        ASSERT_TRUE(g) << "character " << static_cast<int>(c);
        if (c != ' ') {
            EXPECT_GT(g->width, 0) << static_cast<int>(c);
            EXPECT_GT(g->height, 0) << static_cast<int>(c);
        }
    }
    // Kerning is read: a pair the font tightens is tighter than plain advances.
    EXPECT_LT(font->advance('y', '.'), font->advance(0, '.'));
}
