// Translucent pictures blended straight into a software renderer's surface
// come out exactly as SDL's own blitter draws them.
#include "tests/sdl/SdlTest.h"

#include "engine/Scene.h"
#include "engine/Sprite.h"

#include <SDL_image.h>

using namespace eng;
using namespace sdl_test;

namespace {

constexpr int kW = 200, kH = 160;

// One software renderer drawing into its own surface, at scale 1.
struct Output {
    SurfacePtr surface;
    SDL_Renderer* sdl = nullptr;
    std::unique_ptr<SdlRenderer> renderer;

    explicit Output(bool direct)
    {
        surface.reset(SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888));
        sdl = SDL_CreateSoftwareRenderer(surface.get());
        renderer = std::make_unique<SdlRenderer>(sdl, Size(kW, kH));
        if (direct) renderer->setTargetSurface(surface.get());
    }
    ~Output()
    {
        renderer.reset();
        SDL_DestroyRenderer(sdl);
    }
    SurfacePtr pixels() const
    {
        return SurfacePtr(SDL_ConvertSurfaceFormat(surface.get(), SDL_PIXELFORMAT_RGBA32, 0));
    }
};

class DirectBlendTest : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        useHeadlessDrivers();
        scene_ = runScene(Scene::create());
    }
    void TearDown() override
    {
        scene_ = nullptr;
        WorldTest::TearDown();
    }

    std::string save(const std::string& name, int w, int h,
                     const std::function<Color4B(int, int)>& paint)
    {
        const std::string path = tempDir() + "/" + name;
        SurfacePtr s = paintPicture(w, h, paint);
        EXPECT_EQ(IMG_SavePNG(s.get(), path.c_str()), 0) << IMG_GetError();
        return path;
    }
    void add(const std::string& file, Vec2 at, uint8_t opacity = 255)
    {
        auto s = Sprite::create(file);
        s->setPosition(at);
        s->setOpacity(opacity);
        scene_->addChild(s);
    }

    Scene* scene_ = nullptr;
};

TEST_F(DirectBlendTest, SameFrameAsSdlIncludingEdgesClipsAndOrder)
{
    // Every alpha value from clear to opaque over varied colours, 37 wide
    // so rows end off the four-pixel stride.
    const std::string glass = save("glass.png", 37, 29, [](int x, int y) -> Color4B {
        return {static_cast<uint8_t>(x * 7), static_cast<uint8_t>(y * 9),
                static_cast<uint8_t>(255 - x * 5), static_cast<uint8_t>((x * 29 + y * 37) % 256)};
    });
    const std::string ground = save("ground.png", kW, kH, [](int x, int y) -> Color4B {
        return {static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>(x ^ y), 255};
    });
    add(ground, {kW / 2.0f, kH / 2.0f});
    add(glass, {60, 80});
    add(glass, {75, 90}); // over the first one
    add(glass, {5, 5});   // over two edges
    add(glass, {198.5f, 158.5f});
    add(glass, {120, 40}, 128); // faded: SDL draws it, in between
    add(glass, {130, 45});

    Output sdl(false), direct(true);
    for (Output* out : {&sdl, &direct}) {
        out->renderer->beginFrame();
        director().drawScene(*out->renderer);
        out->renderer->fillRect(Rect(50, 50, 60, 40), Affine(), Color4B{0, 0, 200, 90});
        out->renderer->pushClip(Rect(40, 30, 70, 50), Affine());
        director().drawScene(*out->renderer);
        out->renderer->popClip();
        out->renderer->endFrame();
        SDL_RenderFlush(out->sdl);
    }
    SurfacePtr a = sdl.pixels(), b = direct.pixels();
    const ImageDiff diff = compareImages(a.get(), b.get(), 0);
    EXPECT_TRUE(diff.sameSize);
    EXPECT_EQ(diff.differing, 0u);
    EXPECT_EQ(diff.maxDelta, 0);
    // Something translucent was drawn over the ground.
    EXPECT_NE(pixelAt(a.get(), 60, 80).b, pixelAt(a.get(), 60, 80).r ^ pixelAt(a.get(), 60, 80).g);
}

TEST_F(DirectBlendTest, BlendsIntoTheSurfaceAtOnceButNotIntoARenderTarget)
{
    const std::string glass = save("glass.png", 16, 16, [](int, int) -> Color4B {
        return {255, 255, 255, 128};
    });
    add(glass, {20, 140}); // top left corner of the output, rows 12..27

    Output direct(true);
    direct.renderer->beginFrame(Color4B{0, 0, 0, 255});
    director().drawScene(*direct.renderer);
    // Drawn into the surface itself, before SDL's queue is run (SDL's arithmetic
    // leaves 253 for the alpha of half white over opaque black).
    EXPECT_EQ(pixelAt(direct.pixels().get(), 20, 20), (Color4B{127, 127, 127, 253}));

    // A render target is SDL's to draw into: the frame goes through SDL.
    SDL_Texture* target =
        SDL_CreateTexture(direct.sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, kW, kH);
    ASSERT_NE(target, nullptr) << SDL_GetError();
    SDL_SetRenderTarget(direct.sdl, target);
    const SurfacePtr before = direct.pixels();
    direct.renderer->beginFrame(Color4B{0, 0, 0, 255});
    director().drawScene(*direct.renderer);
    direct.renderer->endFrame();
    SDL_RenderFlush(direct.sdl);
    EXPECT_EQ(compareImages(before.get(), direct.pixels().get(), 0).differing, 0u);
    SDL_SetRenderTarget(direct.sdl, nullptr);
    SDL_DestroyTexture(target);
}

} // namespace
