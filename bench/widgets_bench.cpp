// Costs of text work done while screens are built: parsing a large bitmap
// font (3680 kerning pairs) and laying out wrapped TrueType text.
#include "engine/BMFont.h"
#include "engine/FontMetrics.h"
#include "engine/Label.h"

#include <benchmark/benchmark.h>

#include <sstream>

namespace {

// A font the size of a large real one: 95 glyphs and 3680 kerning pairs.
std::string largeFont()
{
    std::ostringstream f;
    f << "info face=\"Bench\" size=43 bold=0 italic=0 charset=\"\" unicode=0 stretchH=100 smooth=1 "
         "aa=1 "
         "padding=0,0,0,0 spacing=2,2\n"
         "common lineHeight=47 base=37 scaleW=512 scaleH=256 pages=1 packed=0\n"
         "page id=0 file=\"bench.png\"\nchars count=95\n";
    for (int c = 32; c < 127; ++c)
        f << "char id=" << c << " x=" << (c % 16) * 30 << " y=" << (c / 16) * 30
          << " width=28 height=40 xoffset=1 yoffset=-4 xadvance=25 page=0 chnl=0\n";
    f << "kernings count=3680\n";
    for (int k = 0; k < 3680; ++k)
        f << "kerning first=" << 32 + k / 95 << " second=" << 32 + k % 95 << " amount=-1\n";
    return f.str();
}

void BM_ParseBMFont(benchmark::State& state)
{
    std::string text = largeFont();
    for (auto _ : state)
        benchmark::DoNotOptimize(eng::BMFont::parse(text));
}
BENCHMARK(BM_ParseBMFont);

void BM_WrapParagraph(benchmark::State& state)
{
    std::string text;
    for (int i = 0; i < 20; ++i)
        text += "Enter registered email address. Password will be send to email address ";
    for (auto _ : state) {
        auto label = eng::Label::createWithSystemFont(text, "Arial Bold", 16, eng::Size(450, 0));
        benchmark::DoNotOptimize(label->getContentSize());
    }
}
BENCHMARK(BM_WrapParagraph);

} // namespace
