/*
 * Gives the SDL tests a software renderer that draws into a surface in memory, so pictures can be
 * checked without a display. SetUp builds the surface, the SDL renderer on it and the engine's
 * renderer on that; TearDown undoes them in reverse. Tests make small PNG files to load as
 * sprites, draw a frame, and then look at single pixels or compare the whole image with a stored
 * reference. The pixel helpers expect surfaces in RGBA32, so images read from files or from the
 * target are converted first.
 */
#include "tests/sdl/SdlTest.h"

#include "engine/Director.h"

#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>

namespace sdl_test {
namespace {
// A channel exactly 24 off still passes; only a larger difference counts.
constexpr int kTolerance = 24;          // per channel, out of 255
constexpr double kMaxDiffering = 0.002; // share of the pixels allowed beyond it
} // namespace

void useHeadlessDrivers()
{
    // The last argument 0 keeps a value already set in the environment, so a run can choose other
    // drivers from outside.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_RENDER_DRIVER", "software", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
}

eng::SurfacePtr paintPicture(int w, int h, const std::function<eng::Color4B(int, int)>& paint)
{
    eng::SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const eng::Color4B c = paint(x, y);
            // Rows are found through pitch, since a surface may pad them beyond w * 4 bytes.
            auto* p = static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4;
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    return s;
}

eng::Color4B pixelAt(const SDL_Surface* s, int x, int y)
{
    // A point outside the picture reads as transparent black, not as memory beyond the pixels.
    if (x < 0 || y < 0 || x >= s->w || y >= s->h) return {0, 0, 0, 0};
    const auto* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
    return {p[0], p[1], p[2], p[3]};
}

ImageDiff compareImages(const SDL_Surface* a, const SDL_Surface* b, int tolerance)
{
    ImageDiff d;
    d.sameSize = a->w == b->w && a->h == b->h;
    if (!d.sameSize) return d;
    for (int y = 0; y < a->h; ++y)
        for (int x = 0; x < a->w; ++x) {
            const eng::Color4B p = pixelAt(a, x, y), q = pixelAt(b, x, y);
            // A pixel's difference is that of its worst channel: {230, 30, 30, 255} against {240,
            // 220, 20, 255} gives 190. maxDelta also takes in differences within the tolerance.
            const int delta = std::max({std::abs(p.r - q.r), std::abs(p.g - q.g),
                                        std::abs(p.b - q.b), std::abs(p.a - q.a)});
            d.maxDelta = std::max(d.maxDelta, delta);
            if (delta > tolerance) ++d.differing;
        }
    return d;
}

void SdlTest::SetUp()
{
    WorldTest::SetUp();
    useHeadlessDrivers();
    target_.reset(SDL_CreateRGBSurfaceWithFormat(0, kOutW, kOutH, 32, SDL_PIXELFORMAT_ARGB8888));
    ASSERT_TRUE(target_);
    sdl_ = SDL_CreateSoftwareRenderer(target_.get());
    ASSERT_NE(sdl_, nullptr) << SDL_GetError();
    renderer_ = std::make_unique<eng::SdlRenderer>(sdl_, director().getWinSize());
}

void SdlTest::TearDown()
{
    // The world's textures go first: the renderer lets go of their handles.
    WorldTest::TearDown();
    // The engine's renderer uses sdl_, and sdl_ draws into target_, so they must go in this order.
    // sdl_ can be null if SetUp stopped early.
    renderer_.reset();
    if (sdl_) SDL_DestroyRenderer(sdl_);
    sdl_ = nullptr;
    target_.reset();
}

std::string SdlTest::picture(const std::string& name, int w, int h,
                             const std::function<eng::Color4B(int, int)>& paint)
{
    const std::string path = tempDir() + "/" + name;
    eng::SurfacePtr s = paintPicture(w, h, paint);
    EXPECT_EQ(IMG_SavePNG(s.get(), path.c_str()), 0) << IMG_GetError();
    return path;
}

std::string SdlTest::quadPicture()
{
    return picture("quad.png", 64, 48, [](int x, int y) -> eng::Color4B {
        // The clear 8 x 8 hole is tested first because it overlaps all four quarters. Four
        // different colours make a flipped or turned picture show.
        if (x >= 28 && x < 36 && y >= 20 && y < 28) return {0, 0, 0, 0};
        const bool right = x >= 32, bottom = y >= 24;
        if (!right && !bottom) return {230, 30, 30, 255};
        if (right && !bottom) return {30, 200, 30, 255};
        if (!right && bottom) return {30, 60, 230, 255};
        return {240, 220, 20, 255};
    });
}

std::string SdlTest::panelPicture()
{
    return picture("panel.png", 48, 48, [](int x, int y) -> eng::Color4B {
        // A border 12 pixels wide on every side leaves a 24 x 24 middle.
        const bool frame = x < 12 || y < 12 || x >= 36 || y >= 36;
        return frame ? eng::Color4B{60, 40, 120, 255} : eng::Color4B{240, 230, 200, 255};
    });
}

eng::SurfacePtr SdlTest::drawFrame()
{
    renderer_->beginFrame(eng::Color4B{20, 20, 20, 255});
    director().drawScene(*renderer_);
    return renderer_->readPixels();
}

eng::SurfacePtr SdlTest::outputNow()
{
    // SDL may hold drawing commands back in a batch; without the flush, target_ could lack the
    // latest ones.
    SDL_RenderFlush(sdl_);
    return eng::SurfacePtr(SDL_ConvertSurfaceFormat(target_.get(), SDL_PIXELFORMAT_RGBA32, 0));
}

eng::Vec2 SdlTest::toPixel(eng::Vec2 design)
{
    // Design y runs upwards and pixel y downwards, so design (0, 1280) is pixel (0, 0).
    return {design.x * kOutW / 800.0f, (1280.0f - design.y) * kOutH / 1280.0f};
}

void SdlTest::expectMatchesReference(const SDL_Surface* image, const std::string& name)
{
    ASSERT_NE(image, nullptr);
    const std::string reference = std::string(ORBLIX_SDL_REFERENCE_DIR) + "/" + name + ".png";
    // Being set is enough, whatever the value. The image then becomes the reference and nothing is
    // compared.
    if (std::getenv("ORBLIX_UPDATE_REFERENCES")) {
        ASSERT_EQ(IMG_SavePNG(const_cast<SDL_Surface*>(image), reference.c_str()), 0);
        std::printf("wrote reference %s\n", reference.c_str());
        return;
    }
    std::filesystem::create_directories(ORBLIX_SDL_ACTUAL_DIR);
    const std::string actual = std::string(ORBLIX_SDL_ACTUAL_DIR) + "/" + name + ".png";
    eng::SurfacePtr loaded(IMG_Load(reference.c_str()));
    if (!loaded) {
        IMG_SavePNG(const_cast<SDL_Surface*>(image), actual.c_str());
        FAIL() << "no reference " << reference << " (the frame drawn is in " << actual
               << "; ORBLIX_UPDATE_REFERENCES=1 writes it)";
    }
    eng::SurfacePtr expected(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
    const ImageDiff d = compareImages(image, expected.get(), kTolerance);
    // The fraction is dropped: a 64 x 48 image has 3072 pixels, 0.002 of them is 6.144, and 6 may
    // differ.
    const auto allowed = static_cast<size_t>(kMaxDiffering * image->w * image->h);
    if (!d.sameSize || d.differing > allowed) {
        IMG_SavePNG(const_cast<SDL_Surface*>(image), actual.c_str());
        ADD_FAILURE() << name << ": " << (d.sameSize ? "" : "size differs; ") << d.differing
                      << " pixels differ (at most " << allowed << " may), by up to " << d.maxDelta
                      << "; the frame drawn is in " << actual;
    }
}

} // namespace sdl_test
