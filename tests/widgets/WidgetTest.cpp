/*
 * Encodes PNG files byte by byte and turns what widgets draw into a list that tests can inspect.
 * The fixture's set-up must run first, because pictures are written into the folder it chooses and
 * are looked up there by bare name. Drawing a node sends each renderer call through an override
 * that appends one entry, so the list keeps the order in which the calls were made.
 */
#include "WidgetTest.h"

#include "engine/BMFont.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"

#include <cstdio>
#include <fstream>

namespace widgets_test {

namespace {

// The value is inverted on entry and on exit, so an earlier result can be passed as `crc` to
// continue over more bytes.
uint32_t crc32(const unsigned char* data, size_t n, uint32_t crc = 0)
{
    crc = ~crc;
    for (size_t i = 0; i < n; ++i) {
        crc ^= data[i];
        // The mask is all ones when the low bit is set and zero otherwise, which applies the
        // polynomial without a branch.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Most significant byte first, the order PNG fields and the zlib checksum both need.
void put32(std::vector<unsigned char>& out, uint32_t v)
{
    for (int s = 24; s >= 0; s -= 8)
        out.push_back(static_cast<unsigned char>(v >> s));
}

// The length counts the data alone, while the checksum covers type and data. Empty data still
// gives a complete chunk, as IEND needs.
void chunk(std::vector<unsigned char>& out, const char* type,
           const std::vector<unsigned char>& data)
{
    put32(out, static_cast<uint32_t>(data.size()));
    std::vector<unsigned char> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    put32(out, crc32(body.data(), body.size()));
}

} // namespace

void writePng(const std::string& path, int w, int h)
{
    std::vector<unsigned char> raw;
    for (int y = 0; y < h; ++y) {
        raw.push_back(0); // filter: none
        for (int x = 0; x < w; ++x)
            raw.insert(raw.end(), {200, 100, 50, 255});
    }
    // zlib stream of stored blocks.
    std::vector<unsigned char> z{0x78, 0x01};
    // A stored block has a 16-bit length, so larger pictures are split: 128 x 128 gives 128 * 513
    // = 65664 bytes, stored as 65535 and 129. Testing at the end of the loop still writes one
    // final block when there are no rows.
    size_t pos = 0;
    do {
        size_t n = std::min<size_t>(65535, raw.size() - pos);
        bool last = pos + n == raw.size();
        z.push_back(last ? 1 : 0);
        z.push_back(static_cast<unsigned char>(n & 0xFF));
        z.push_back(static_cast<unsigned char>(n >> 8));
        // The length is repeated inverted, which inflaters check: 129 is written as 81 00 7E FF.
        z.push_back(static_cast<unsigned char>(~n & 0xFF));
        z.push_back(static_cast<unsigned char>((~n >> 8) & 0xFF));
        z.insert(z.end(), raw.begin() + static_cast<long>(pos),
                 raw.begin() + static_cast<long>(pos + n));
        pos += n;
    } while (pos < raw.size());
    // Adler-32 of the unpacked bytes, filter bytes included but block headers left out.
    uint32_t a = 1, b = 0;
    for (unsigned char c : raw)
        a = (a + c) % 65521, b = (b + a) % 65521;
    put32(z, (b << 16) | a);

    std::vector<unsigned char> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<unsigned char> ihdr;
    put32(ihdr, static_cast<uint32_t>(w));
    put32(ihdr, static_cast<uint32_t>(h));
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0}); // 8-bit RGBA
    chunk(png, "IHDR", ihdr);
    chunk(png, "IDAT", z);
    chunk(png, "IEND", {});
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
}

void RecordingRenderer::drawTexture(const eng::Texture& tex, const eng::Rect& src,
                                    const eng::Rect& dst, const eng::Affine& world,
                                    eng::Color4B tint)
{
    calls.push_back({DrawCall::Texture, tex.getName(), src, dst, world, tint, {}});
}

void RecordingRenderer::fillRect(const eng::Rect& dst, const eng::Affine& world, eng::Color4B color)
{
    calls.push_back({DrawCall::Fill, "", {}, dst, world, color, {}});
}

void RecordingRenderer::drawText(const std::string& text, const eng::TextStyle& style,
                                 const eng::Rect& box, const eng::Affine& world, uint8_t opacity)
{
    // Text has no tint of its own, so its opacity is kept as the alpha of white.
    calls.push_back({DrawCall::Text, text, {}, box, world, {255, 255, 255, opacity}, style});
}

void RecordingRenderer::pushClip(const eng::Rect& box, const eng::Affine& world)
{
    calls.push_back({DrawCall::PushClip, "", {}, box, world, {}, {}});
}

void RecordingRenderer::popClip()
{
    calls.push_back({DrawCall::PopClip, "", {}, {}, {}, {}, {}});
}

void WidgetTest::SetUp()
{
    dir_ = tempDir();
    eng::FileUtils::getInstance()->setSearchPaths({dir_});
    // Fonts cached by an earlier test must not answer for files of the same name in this one.
    eng::BMFont::clearCache();
    scene_ = runScene(eng::Scene::create());
}

std::string WidgetTest::picture(const std::string& name, int w, int h)
{
    writePng(dir_ + "/" + name, w, h);
    return name;
}

std::vector<DrawCall> WidgetTest::drawn(eng::Node* node)
{
    RecordingRenderer r;
    // Starts from a default transform and full opacity, so what the node's ancestors would
    // contribute is not in the recorded values.
    node->visit(r, eng::Affine(), 255);
    return r.calls;
}

std::string corpus(const std::string& relative)
{
    return std::string(ORBLIX_CORPORA_DIR) + "/bmfont/" + relative;
}

} // namespace widgets_test
