// Picture sizes read from real files (the PngSuite corpus and hand-built
// JPEG headers), the whole-file check before decoding, and the texture cache: caching, empty
// pictures with one log line, and dropping unused textures.
#include "engine/FileUtils.h"
#include "engine/Texture.h"
#include "tests/support/WorldTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

using namespace eng;
namespace fs = std::filesystem;

namespace {

std::string pngSuite()
{
    return WorldTest::corporaDir() + "/pngsuite";
}

std::vector<unsigned char> readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// Number of values in the oracle's flat JSON array of RGBA bytes.
size_t oracleValues(const std::string& path)
{
    std::ifstream in(path);
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (text.find_first_of("0123456789") == std::string::npos) return 0;
    return static_cast<size_t>(std::count(text.begin(), text.end(), ',')) + 1;
}

// The size the suite's naming gives: sNN files are NN x NN, the cd* files
// test odd shapes, all the others are 32 x 32.
std::pair<int, int> namedSize(const std::string& name)
{
    std::smatch m;
    if (std::regex_match(name, m, std::regex(R"(s(\d\d)[in].*)"))) {
        int n = std::stoi(m[1]);
        return {n, n};
    }
    if (name.rfind("cdfn", 0) == 0) return {8, 32};
    if (name.rfind("cdhn", 0) == 0) return {32, 8};
    if (name.rfind("cdsn", 0) == 0) return {8, 8};
    return {32, 32};
}

std::vector<fs::path> suiteFiles()
{
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(pngSuite() + "/png"))
        if (e.path().extension() == ".png") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

class ReadImageSize : public WorldTest {};

TEST_F(ReadImageSize, EveryValidSuiteImageHasItsSizeAndEveryCorruptOneIsRefused)
{
    auto files = suiteFiles();
    ASSERT_EQ(files.size(), 175u) << "corpus missing or changed";
    int valid = 0, refused = 0;
    for (const fs::path& file : files) {
        const std::string name = file.stem().string();
        SCOPED_TRACE(name);
        int w = -1, h = -1;
        bool ok = readImageSize(file.string(), w, h);
        if (name[0] == 'x') {
            EXPECT_FALSE(checkImageFile(file.string()));
            // A damaged data checksum or missing data lie past the header:
            // the size is read, the decoder is never given the file.
            const bool pastHeader = name == "xcsn0g01" || name == "xdtn0g01";
            EXPECT_EQ(ok, pastHeader);
            if (!ok) {
                EXPECT_EQ(w, -1) << "untouched on refusal";
            }
            ++refused;
            continue;
        }
        ASSERT_TRUE(ok);
        EXPECT_TRUE(checkImageFile(file.string()));
        ++valid;
        EXPECT_EQ(std::make_pair(w, h), namedSize(name));
        // Independent oracle: the decoded RGBA values of the same image.
        const std::string oracle = pngSuite() + "/json/" + name + ".json";
        ASSERT_TRUE(fs::exists(oracle));
        EXPECT_EQ(oracleValues(oracle), static_cast<size_t>(w) * h * 4);
    }
    EXPECT_EQ(valid, 161);
    EXPECT_EQ(refused, 14);
}

// Every byte of a valid file is covered by the signature or a CRC, so no
// single damaged byte and no cut gets through the whole-file check. The
// size is read from the signature and the header chunk (33 bytes): damage
// there is refused, damage beyond it is left to the check.
TEST_F(ReadImageSize, AnyDamagedByteOrCutOfAPngIsRefused)
{
    constexpr size_t kHeaderBytes = 8 + 8 + 13 + 4;
    const auto good = readBytes(pngSuite() + "/png/basn3p02.png"); // has a palette
    ASSERT_GT(good.size(), 100u);
    const std::string path = tempDir() + "/damaged.png";
    int w = 0, h = 0;
    for (size_t i = 0; i < good.size(); ++i) {
        auto bad = good;
        bad[i] ^= 0x10;
        writeBytes(path, bad);
        EXPECT_FALSE(checkImageFile(path)) << "byte " << i;
        EXPECT_EQ(readImageSize(path, w, h), i >= kHeaderBytes) << "byte " << i;
    }
    for (size_t n = 0; n < good.size(); ++n) {
        writeBytes(path, std::vector<unsigned char>(good.begin(), good.begin() + n));
        EXPECT_FALSE(checkImageFile(path)) << "cut at " << n;
        EXPECT_EQ(readImageSize(path, w, h), n >= kHeaderBytes) << "cut at " << n;
    }
    writeBytes(path, good);
    EXPECT_TRUE(readImageSize(path, w, h));
    EXPECT_TRUE(checkImageFile(path));
}

// A valid PNG whose header declares another size (with a CRC to match):
// its pixels cannot fill it, but the header is all a size is read from.
std::vector<unsigned char> withDeclaredSize(std::vector<unsigned char> png, uint32_t w, uint32_t h)
{
    auto put = [&png](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            png[at + i] = static_cast<unsigned char>(v >> (24 - 8 * i));
    };
    put(16, w); // after the signature, the IHDR length and type
    put(20, h);
    uint32_t crc = 0xffffffffu;
    for (size_t i = 12; i < 12 + 4 + 13; ++i) { // the type and data of IHDR
        crc ^= png[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc & 1) ? 0xedb88320u ^ (crc >> 1) : crc >> 1;
    }
    put(29, crc ^ 0xffffffffu);
    return png;
}

// A header that claims a picture beyond any sane size would make whatever
// is laid out by it (a touch box, a scale) cover the screen, and a decoder
// allocate for all its pixels before finding the file short.
TEST_F(ReadImageSize, APngDeclaringAnAbsurdSizeIsRefused)
{
    const auto good = readBytes(pngSuite() + "/png/basn6a08.png");
    const std::string path = tempDir() + "/declared.png";
    const struct {
        uint32_t w, h;
        bool accepted;
    } cases[] = {{32, 32, true},
                 {4096, 4096, true},
                 {kMaxImageSide, 1024, true},
                 {kMaxImageSide, kMaxImageSide, false}, // 1 GiB of pixels
                 {4097, 4096, false},
                 {kMaxImageSide + 1, 32, false},
                 {32, kMaxImageSide + 1, false},
                 {2147483647u, 30000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        writeBytes(path, withDeclaredSize(good, c.w, c.h));
        int w = 0, h = 0;
        EXPECT_EQ(readImageSize(path, w, h), c.accepted);
        EXPECT_EQ(w, c.accepted ? static_cast<int>(c.w) : 0);
    }
}

// JPEG headers built by hand: only the segments up to the frame header count.
class JpegBuilder {
public:
    JpegBuilder() { bytes_ = {0xff, 0xd8}; }
    JpegBuilder& segment(unsigned char marker, std::vector<unsigned char> body)
    {
        size_t len = body.size() + 2;
        bytes_.insert(bytes_.end(), {0xff, marker, static_cast<unsigned char>(len >> 8),
                                     static_cast<unsigned char>(len & 0xff)});
        bytes_.insert(bytes_.end(), body.begin(), body.end());
        return *this;
    }
    JpegBuilder& jfif()
    {
        return segment(0xe0, {'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0});
    }
    JpegBuilder& frame(unsigned char marker, int w, int h)
    {
        return segment(marker,
                       {8, static_cast<unsigned char>(h >> 8), static_cast<unsigned char>(h & 0xff),
                        static_cast<unsigned char>(w >> 8), static_cast<unsigned char>(w & 0xff), 1,
                        1, 0x11, 0});
    }
    JpegBuilder& raw(std::vector<unsigned char> b)
    {
        bytes_.insert(bytes_.end(), b.begin(), b.end());
        return *this;
    }
    std::vector<unsigned char> bytes_;
};

TEST_F(ReadImageSize, JpegFrameHeaders)
{
    const std::vector<unsigned char> table(65, 1); // a quantisation table's worth
    const std::vector<unsigned char> exif(200, 0x45);
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
        int w, h; // 0 x 0: refused
    };
    const std::vector<Case> cases = {
        {"baseline", JpegBuilder().jfif().segment(0xdb, table).frame(0xc0, 640, 480).bytes_, 640,
         480},
        {"progressive", JpegBuilder().jfif().frame(0xc2, 800, 1280).bytes_, 800, 1280},
        {"extended, after a long Exif segment",
         JpegBuilder().segment(0xe1, exif).frame(0xc1, 1, kMaxImageSide).bytes_, 1, kMaxImageSide},
        {"taller than any picture", JpegBuilder().frame(0xc0, 1, kMaxImageSide + 1).bytes_, 0, 0},
        {"wider than any picture", JpegBuilder().frame(0xc0, 65535, 8).bytes_, 0, 0},
        {"more pixels than any picture",
         JpegBuilder().frame(0xc0, kMaxImageSide, kMaxImageSide).bytes_, 0, 0},
        {"fill bytes before a marker",
         JpegBuilder().jfif().raw({0xff, 0xff}).frame(0xc0, 33, 17).bytes_, 33, 17},
        {"Huffman table is not a frame",
         JpegBuilder().segment(0xc4, table).frame(0xc0, 10, 20).bytes_, 10, 20},
        {"scan before any frame",
         JpegBuilder().jfif().segment(0xda, {1, 1, 0, 0, 63, 0}).frame(0xc0, 4, 4).bytes_, 0, 0},
        {"height left to a later marker", JpegBuilder().frame(0xc0, 64, 0).bytes_, 0, 0},
        {"width zero", JpegBuilder().frame(0xc0, 0, 64).bytes_, 0, 0},
        {"ends inside the frame header", JpegBuilder().raw({0xff, 0xc0, 0, 17, 8, 1}).bytes_, 0, 0},
        {"segment length below two", JpegBuilder().raw({0xff, 0xe0, 0, 1}).bytes_, 0, 0},
        {"no marker after the start", JpegBuilder().raw({0x12, 0x34}).bytes_, 0, 0},
        {"segment runs past the end", JpegBuilder().raw({0xff, 0xe0, 0x40, 0}).bytes_, 0, 0},
        {"only the start", JpegBuilder().bytes_, 0, 0},
    };
    const std::string path = tempDir() + "/header.jpg";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(path, c.bytes);
        int w = 0, h = 0;
        EXPECT_EQ(readImageSize(path, w, h), c.w > 0);
        EXPECT_EQ(checkImageFile(path), c.w > 0);
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
    }
}

TEST_F(ReadImageSize, OtherFilesAreRefused)
{
    const std::string dir = tempDir();
    const std::vector<std::pair<std::string, std::string>> files = {
        {"empty.png", ""},
        {"text.png", "not a picture at all"},
        {"gif.png", "GIF89a\x01\x00\x01\x00"},
        {"onebyte.png", "\x89"},
    };
    for (const auto& [name, content] : files) {
        SCOPED_TRACE(name);
        std::ofstream(dir + "/" + name, std::ios::binary) << content;
        int w = 0, h = 0;
        EXPECT_FALSE(readImageSize(dir + "/" + name, w, h));
        EXPECT_FALSE(checkImageFile(dir + "/" + name));
    }
    int w = 0, h = 0;
    EXPECT_FALSE(readImageSize(dir + "/absent.png", w, h));
    EXPECT_FALSE(readImageSize(dir, w, h)); // a folder
    EXPECT_FALSE(checkImageFile(dir + "/absent.png"));
    EXPECT_FALSE(checkImageFile(dir));
}

class TextureCacheTest : public WorldTest {
protected:
    void SetUp() override
    {
        WorldOptions options = defaultOptions();
        options.assetRoot = tempDir();
        reopen(options);
        copy("basn6a08.png", "ball.png");   // 32 x 32
        copy("s35n3p04.png", "star.png");   // 35 x 35
        copy("xhdn0g08.png", "broken.png"); // a bad header checksum
        cache_ = TextureCache::getInstance();
    }
    void copy(const std::string& from, const std::string& to)
    {
        fs::copy_file(pngSuite() + "/png/" + from, tempDir() + "/" + to);
    }
    size_t warnings() const
    {
        size_t n = 0;
        for (const LogLine& l : logLines())
            if (l.tag == "TextureCache" && l.level == LogLevel::Warn) ++n;
        return n;
    }
    TextureCache* cache_ = nullptr;
};

TEST_F(TextureCacheTest, LoadsOnceByName)
{
    ASSERT_EQ(cache_, &world().textures());
    RefPtr<Texture> ball = cache_->addImage("ball.png");
    ASSERT_TRUE(ball);
    EXPECT_EQ(ball->getName(), "ball.png");
    EXPECT_EQ(ball->getPath(), tempDir() + "/ball.png");
    EXPECT_EQ(ball->getContentSize(), Size(32, 32));
    EXPECT_FALSE(ball->isEmpty());
    EXPECT_EQ(cache_->addImage("ball.png"), ball);
    RefPtr<Texture> star = cache_->addImage("star.png");
    EXPECT_EQ(star->getContentSize(), Size(35, 35));
    EXPECT_EQ(cache_->size(), 2u);
    // Asked for in turns, and with a third name between, each stays the one.
    copy("basn0g08.png", "third.png");
    for (const char* name : {"ball.png", "star.png", "ball.png", "third.png", "star.png"})
        EXPECT_EQ(cache_->addImage(name)->getName(), name);
    EXPECT_EQ(cache_->addImage("ball.png"), ball);
    EXPECT_EQ(cache_->addImage("star.png"), star);
    EXPECT_EQ(cache_->size(), 3u);
    EXPECT_TRUE(logLines().empty());
}

TEST_F(TextureCacheTest, MissingAndCorruptPicturesAreEmptyWithOneLogLineEach)
{
    struct Case {
        const char* name;
        bool hasPath;
    };
    for (const Case& c : {Case{"nowhere.png", false}, Case{"broken.png", true}, Case{"", false}}) {
        SCOPED_TRACE(c.name);
        clearLog();
        for (int ask = 0; ask < 3; ++ask) {
            RefPtr<Texture> t = cache_->addImage(c.name);
            ASSERT_TRUE(t);
            EXPECT_TRUE(t->isEmpty());
            EXPECT_EQ(t->getContentSize(), Size(0, 0));
            EXPECT_EQ(!t->getPath().empty(), c.hasPath);
        }
        EXPECT_EQ(warnings(), 1u);
        EXPECT_EQ(logLines().size(), 1u);
    }
}

TEST_F(TextureCacheTest, APictureThatArrivesLaterIsFoundOnTheNextAsk)
{
    RefPtr<Texture> before = cache_->addImage("late.png");
    EXPECT_TRUE(before->isEmpty());
    copy("basn0g08.png", "late.png");
    RefPtr<Texture> after = cache_->addImage("late.png");
    EXPECT_EQ(after->getContentSize(), Size(32, 32));
    EXPECT_TRUE(before->isEmpty()); // whoever holds the old one keeps it as it was
    EXPECT_EQ(warnings(), 1u);
}

TEST_F(TextureCacheTest, RemovingUnusedKeepsOnlyHeldTextures)
{
    RefPtr<Texture> held = cache_->addImage("ball.png");
    cache_->addImage("star.png");
    cache_->addImage("nowhere.png");
    ASSERT_EQ(cache_->size(), 3u);
    cache_->removeUnusedTextures();
    EXPECT_EQ(cache_->size(), 1u);
    EXPECT_EQ(cache_->addImage("ball.png"), held);
    EXPECT_EQ(held->referenceCount(), 2); // ours and the cache's
    // The last picture asked for went with the others: asked again, it is loaded anew.
    RefPtr<Texture> star = cache_->addImage("star.png");
    EXPECT_EQ(star->getContentSize(), Size(35, 35));
    EXPECT_EQ(cache_->size(), 2u);
    EXPECT_EQ(star->referenceCount(), 2);
    star.reset();
    cache_->removeUnusedTextures();
    EXPECT_EQ(cache_->size(), 1u);

    cache_->removeAllTextures();
    EXPECT_EQ(cache_->size(), 0u);
    EXPECT_EQ(held->getContentSize(), Size(32, 32)); // still alive in our hands
    EXPECT_NE(cache_->addImage("ball.png"), held);
}

TEST_F(TextureCacheTest, NamesResolveThroughTheSearchPaths)
{
    fs::create_directories(tempDir() + "/gfx");
    copy("s09n3p02.png", "gfx/ball.png");
    FileUtils::getInstance()->setSearchPaths({"gfx"});
    EXPECT_EQ(cache_->addImage("ball.png")->getContentSize(), Size(9, 9));
}

} // namespace
