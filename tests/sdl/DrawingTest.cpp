// What the SDL renderer draws: fixed scenes against reference images, and
// transformed nodes landing exactly where the node tree says they are.
#include "tests/sdl/SdlTest.h"

#include "engine/EditBox.h"
#include "engine/FileUtils.h"
#include "engine/FontMetrics.h"
#include "engine/Label.h"
#include "engine/ProgressBar.h"
#include "engine/Scene.h"
#include "engine/Slider.h"
#include "engine/Sprite.h"
#include "engine/TableView.h"
#include "engine/sdl/EditCaret.h"

#include <cmath>

using namespace eng;
using namespace sdl_test;

namespace {

class DrawingTest : public SdlTest {
protected:
    void SetUp() override
    {
        SdlTest::SetUp();
        scene_ = runScene(Scene::create());
    }

    RefPtr<Sprite> addSprite(const std::string& file, Vec2 at, float scale = 1, float turn = 0,
                             Node* parent = nullptr)
    {
        auto s = Sprite::create(file);
        s->setPosition(at);
        s->setScale(scale);
        s->setRotation(turn);
        (parent ? parent : scene_)->addChild(s);
        return s;
    }

    // Centre and count of the pixels close to `c`.
    struct Blob {
        double x = 0, y = 0;
        size_t count = 0;
    };
    static Blob findColour(const SDL_Surface* image, Color4B c, int tolerance = 40)
    {
        Blob b;
        for (int y = 0; y < image->h; ++y)
            for (int x = 0; x < image->w; ++x) {
                const Color4B p = pixelAt(image, x, y);
                if (std::abs(p.r - c.r) <= tolerance && std::abs(p.g - c.g) <= tolerance &&
                    std::abs(p.b - c.b) <= tolerance) {
                    b.x += x + 0.5, b.y += y + 0.5;
                    ++b.count;
                }
            }
        if (b.count) b.x /= static_cast<double>(b.count), b.y /= static_cast<double>(b.count);
        return b;
    }

    Scene* scene_ = nullptr;
};

constexpr Color4B kRed{230, 30, 30, 255}, kGreen{30, 200, 30, 255}, kBlue{30, 60, 230, 255},
    kYellow{240, 220, 20, 255};

TEST_F(DrawingTest, SpritesWithTransformsOpacityTintAndOrder)
{
    const std::string quad = quadPicture();
    addSprite(quad, {150, 1130}, 2);
    addSprite(quad, {400, 1130}, 1.5f, 30);
    addSprite(quad, {650, 1130}, 2)->setFlippedX(true);
    addSprite(quad, {150, 900}, 2)->setFlippedY(true);
    // Half-transparent over an opaque one.
    addSprite(quad, {380, 920}, 2);
    addSprite(quad, {420, 880}, 2)->setOpacity(128);
    addSprite(quad, {650, 900}, 2)->setColor(Color3B{128, 128, 255});

    // A parent stretched in x with a turned child: the child comes out sheared.
    auto stretched = Node::create();
    stretched->setPosition(200, 640);
    stretched->setScaleX(2);
    stretched->setScaleY(0.75f);
    scene_->addChild(stretched);
    addSprite(quad, {0, 0}, 1, 45, stretched.get());
    // Parent turned, child anchored at its bottom-left corner.
    auto turned = Node::create();
    turned->setPosition(560, 600);
    turned->setRotation(-20);
    scene_->addChild(turned);
    addSprite(quad, {0, 0}, 2, 0, turned.get())->setAnchorPoint(Vec2(0, 0));

    // Order by z, whatever the order of arrival: blue (2) over yellow (1) over red (-1).
    auto order = Node::create();
    order->setPosition(150, 380);
    scene_->addChild(order);
    const Color3B kinds[3] = {{80, 80, 255}, {255, 80, 80}, {255, 255, 80}};
    const int zs[3] = {2, -1, 1};
    for (int i = 0; i < 3; ++i) {
        auto s = Sprite::create(quad);
        s->setScale(2);
        s->setColor(kinds[i]);
        s->setPosition(40.0f * i, -30.0f * i);
        order->addChild(s, zs[i]);
    }
    addSprite(quad, {650, 400}, 3)->setVisible(false);

    auto panel = NineSliceSprite::create(panelPicture(), 12, 12);
    panel->setPreferredSize(Size(300, 140));
    panel->setPosition(200, 150);
    scene_->addChild(panel);
    // Opacity cascades: a child at 255 under a parent at 128 draws at half.
    auto faded = Node::create();
    faded->setPosition(600, 150);
    faded->setOpacity(128);
    scene_->addChild(faded);
    addSprite(quad, {0, 0}, 2.5f, 0, faded.get());

    SurfacePtr frame = drawFrame();
    expectMatchesReference(frame.get(), "sprites");
}

TEST_F(DrawingTest, TrueTypeAndBitmapText)
{
    FileUtils::getInstance()->setSearchPaths({"gfx"});
    auto add = [this](RefPtr<Label> l, Vec2 at, Vec2 anchor) {
        l->setAnchorPoint(anchor);
        l->setPosition(at);
        scene_->addChild(l);
        return l;
    };
    add(Label::createWithSystemFont("Left, top corner", "Arial", 40), {20, 1260}, {0, 1});
    add(Label::createWithSystemFont("Centred bold", "Arial Bold", 48), {400, 1130}, {0.5f, 0.5f})
        ->setColor(Color3B{255, 80, 60});
    add(Label::createWithSystemFont("Right", "Arial", 40, Size(760, 0), 2), {20, 1040}, {0, 0.5f})
        ->setColor(Color3B{90, 160, 255});
    add(Label::createWithSystemFont("A longer text that wraps onto more lines in its box", "Arial",
                                    36, Size(420, 0), 1),
        {400, 880}, {0.5f, 0.5f});
    add(Label::createWithBMFont("fonts/font.fnt", "Level 42"), {400, 700}, {0.5f, 0.5f});
    add(Label::createWithSystemFont("Half faded", "Arial", 44), {200, 560}, {0.5f, 0.5f})
        ->setOpacity(128);
    add(Label::createWithSystemFont("Turned", "Arial Bold", 44), {600, 560}, {0.5f, 0.5f})
        ->setRotation(-25);
    add(Label::createWithSystemFont("Scaled up", "Arial", 30), {400, 400}, {0.5f, 0.5f})
        ->setScale(2);
    auto bitmapTinted =
        add(Label::createWithBMFont("fonts/font.fnt", "x2 BONUS"), {400, 220}, {0.5f, 0.5f});
    bitmapTinted->setColor(Color3B{255, 210, 0});
    bitmapTinted->setScale(1.4f);
    ASSERT_TRUE(bitmapTinted->hasFont());

    SurfacePtr frame = drawFrame();
    expectMatchesReference(frame.get(), "text");
}

// The ink of a label stays inside the box its metrics give it and fills its
// width: a wrong baseline, a y flip or a scale error shows as ink outside.
TEST_F(DrawingTest, TextInkFillsTheLabelsBox)
{
    FileUtils::getInstance()->setSearchPaths({"gfx"});
    const struct {
        const char* what;
        RefPtr<Label> label;
    } cases[] = {
        {"regular", Label::createWithSystemFont("Hxg Ay|", "Arial", 60)},
        {"bold", Label::createWithSystemFont("Bold Qjy", "Arial Bold", 72)},
        {"unknown font", Label::createWithSystemFont("Fallback", "No Such Font", 50)},
        {"two lines", Label::createWithSystemFont("first line\nsecond", "Arial", 48)},
        {"bitmap", Label::createWithBMFont("fonts/font.fnt", "SCORE 120")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        scene_->removeAllChildren();
        c.label->setPosition(400, 640);
        scene_->addChild(c.label);
        SurfacePtr frame = drawFrame();
        const Rect box = c.label->getBoundingBox();
        const Vec2 topLeft = toPixel(Vec2(box.minX(), box.maxY()));
        const Vec2 bottomRight = toPixel(Vec2(box.maxX(), box.minY()));
        int x0 = kOutW, y0 = kOutH, x1 = -1, y1 = -1;
        for (int y = 0; y < kOutH; ++y)
            for (int x = 0; x < kOutW; ++x)
                if (pixelAt(frame.get(), x, y).g > 120) {
                    x0 = std::min(x0, x), x1 = std::max(x1, x);
                    y0 = std::min(y0, y), y1 = std::max(y1, y);
                }
        ASSERT_GE(x1, 0) << "no ink";
        EXPECT_GE(x0, topLeft.x - 2);
        EXPECT_LE(x1, bottomRight.x + 2);
        EXPECT_GE(y0, topLeft.y - 2);
        EXPECT_LE(y1, bottomRight.y + 2);
        EXPECT_GE(x1 - x0 + 1, 0.85f * (bottomRight.x - topLeft.x));
        EXPECT_GE(y1 - y0 + 1, 0.55f * (bottomRight.y - topLeft.y));
    }
}

// Letters without descenders stand on the baseline the metrics give.
TEST_F(DrawingTest, TrueTypeLettersStandOnTheMetricsBaseline)
{
    for (const char* font : {"Arial", "Arial Bold"}) {
        SCOPED_TRACE(font);
        scene_->removeAllChildren();
        auto label = Label::createWithSystemFont("HIEH", font, 80);
        label->setAnchorPoint(Vec2(0, 0));
        label->setPosition(100, 600);
        scene_->addChild(label);
        SurfacePtr frame = drawFrame();
        const FontFace* face = FontMetrics::shared().face(resolveFontFile(font));
        ASSERT_NE(face, nullptr);
        const float baseline = 600 + label->getContentSize().height - face->ascender(80);
        int bottom = -1;
        for (int y = 0; y < kOutH; ++y)
            for (int x = 0; x < kOutW; ++x)
                if (pixelAt(frame.get(), x, y).g > 120) bottom = std::max(bottom, y);
        EXPECT_NEAR(bottom + 1, toPixel(Vec2(0, baseline)).y, 1.0);
    }
}

// Rows of a table view that are scrolled out of its box are not drawn.
class Rows : public TableViewDataSource {
public:
    explicit Rows(std::string picture) : picture_(std::move(picture)) {}
    size_t numberOfCellsInTableView(TableView*) override { return 8; }
    Size tableCellSizeForIndex(TableView*, size_t) override { return Size(300, 100); }
    RefPtr<TableViewCell> tableCellAtIndex(TableView* table, size_t idx) override
    {
        RefPtr<TableViewCell> cell = table->dequeueCell();
        if (!cell) cell = TableViewCell::create();
        cell->removeAllChildren();
        auto s = Sprite::create(picture_);
        s->setScaleX(300.0f / 64);
        s->setScaleY(90.0f / 48);
        s->setPosition(150, 50);
        cell->addChild(s);
        auto l = Label::createWithSystemFont("row " + std::to_string(idx), "Arial Bold", 36);
        l->setPosition(150, 50);
        cell->addChild(l);
        return cell;
    }

private:
    std::string picture_;
};

TEST_F(DrawingTest, WidgetsProgressTableEditBoxAndSlider)
{
    const std::string bar = picture("bar.png", 200, 30, [](int x, int) {
        return Color4B{static_cast<uint8_t>(60 + x), 200, static_cast<uint8_t>(255 - x), 255};
    });
    auto progress = ProgressBar::create(bar);
    progress->setScale(2);
    progress->setPosition(400, 1200);
    progress->setPercentage(40);
    scene_->addChild(progress);

    Rows rows(quadPicture());
    auto table = TableView::create(&rows, Size(300, 250));
    table->setPosition(250, 780);
    scene_->addChild(table);
    table->reloadData();
    table->setContentOffset(Vec2(0, table->getContentOffset().y + 40)); // a row cut at each edge

    auto box = EditBox::create(Size(500, 80), panelPicture());
    box->setPosition(400, 600);
    box->setFont("Arial", 36);
    box->setFontColor(Color3B{20, 20, 60});
    box->setText("typed text");
    scene_->addChild(box);
    box->focus();

    const std::string track = picture("track.png", 300, 16, [](int, int) {
        return Color4B{90, 90, 90, 255};
    });
    const std::string fill = picture("fill.png", 300, 16, [](int, int) {
        return Color4B{250, 160, 30, 255};
    });
    const std::string thumb = picture("thumb.png", 40, 40, [](int x, int y) {
        const int dx = x - 20, dy = y - 20;
        return dx * dx + dy * dy < 400 ? Color4B{250, 250, 250, 255} : Color4B{0, 0, 0, 0};
    });
    auto slider = Slider::create(track, fill, thumb);
    slider->setPosition(400, 350);
    slider->setValue(0.7f);
    scene_->addChild(slider);
    runner().step();

    renderer().beginFrame(Color4B{20, 20, 20, 255});
    director().drawScene(renderer());
    drawEditCaret(renderer(), 0.0); // the blink's on half
    SurfacePtr frame = renderer().readPixels();
    expectMatchesReference(frame.get(), "widgets");

    // Nothing of the rows leaks over the box's top or bottom edge.
    const Vec2 above = toPixel({400, 780 + 250 + 6}), below = toPixel({400, 780 - 6});
    EXPECT_EQ(pixelAt(frame.get(), static_cast<int>(above.x), static_cast<int>(above.y)),
              (Color4B{20, 20, 20, 255}));
    EXPECT_EQ(pixelAt(frame.get(), static_cast<int>(below.x), static_cast<int>(below.y)),
              (Color4B{20, 20, 20, 255}));
}

TEST_F(DrawingTest, TiledFadeHalfWay)
{
    const std::string quad = quadPicture();
    auto outgoing = Scene::create();
    auto incoming = Scene::create();
    for (int i = 0; i < 6; ++i) {
        auto a = Sprite::create(quad);
        a->setScale(4);
        a->setPosition(150.0f + 250.0f * (i % 3), 300.0f + 500.0f * static_cast<float>(i / 3));
        outgoing->addChild(a);
        auto b = Sprite::create(quad);
        b->setScale(3);
        b->setRotation(90);
        b->setColor(Color3B{120, 120, 255});
        b->setPosition(a->getPosition());
        incoming->addChild(b);
    }
    runScene(outgoing);
    director().replaceScene(TransitionFadeTR::create(1.0f, incoming));
    runner().advance(0.5f);
    ASSERT_STREQ(director().getRunningScene()->typeName(), "TransitionFadeTR");
    SurfacePtr frame = drawFrame();
    expectMatchesReference(frame.get(), "transition");
}

// The reference of a rotated and scaled child: the headless tree's world
// transform. The child's four quarters land at the pixels it names.
TEST_F(DrawingTest, TurnedAndScaledChildLandsWhereTheTreeSaysItIs)
{
    const std::string quad = quadPicture();
    struct Case {
        float parentTurn, parentScaleX, parentScaleY, childTurn, childScale;
        Vec2 anchor;
    } cases[] = {
        {30, 1.5f, 1.5f, 45, 0.8f, {0.2f, 0.7f}},
        {-70, 1, 2.5f, 10, 1.2f, {0.5f, 0.5f}},
        {180, 2, 2, -33, 1, {1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "parent turned " << c.parentTurn);
        scene_->removeAllChildren();
        auto parent = Node::create();
        parent->setPosition(400, 640);
        parent->setRotation(c.parentTurn);
        parent->setScaleX(c.parentScaleX);
        parent->setScaleY(c.parentScaleY);
        scene_->addChild(parent);
        auto child = addSprite(quad, {60, -40}, c.childScale, c.childTurn, parent.get());
        child->setAnchorPoint(c.anchor);
        child->setScaleY(c.childScale * 1.25f);
        runner().step();
        SurfacePtr frame = drawFrame();

        // Each quarter's centre in the picture's content space (origin bottom left).
        const struct {
            Color4B colour;
            Vec2 local;
        } quarters[] = {
            {kRed, {16, 36}}, {kGreen, {48, 36}}, {kBlue, {16, 12}}, {kYellow, {48, 12}}};
        double sumX = 0, sumY = 0;
        for (const auto& q : quarters) {
            const Vec2 expected = toPixel(child->convertToWorldSpace(q.local));
            const Blob found = findColour(frame.get(), q.colour);
            ASSERT_GT(found.count, 100u);
            EXPECT_NEAR(found.x, expected.x, 1.0);
            EXPECT_NEAR(found.y, expected.y, 1.0);
            sumX += found.x, sumY += found.y;
        }
        // The four together centre where the headless queries put the sprite.
        const Vec2 centre = toPixel(HeadlessRunner::worldCenter(child.get()));
        EXPECT_NEAR(sumX / 4, centre.x, 1.0);
        EXPECT_NEAR(sumY / 4, centre.y, 1.0);
        // The hole in the middle shows the background.
        const Vec2 hole = toPixel(child->convertToWorldSpace(Vec2(32, 24)));
        EXPECT_EQ(pixelAt(frame.get(), static_cast<int>(hole.x), static_cast<int>(hole.y)),
                  (Color4B{20, 20, 20, 255}));
    }
}

TEST_F(DrawingTest, PictureThatCannotBeDecodedDrawsNothingAndIsLoggedOnce)
{
    // A JPEG frame header (64 x 48) and nothing a decoder can use after it.
    const unsigned char bytes[] = {0xff, 0xd8, 0xff, 0xc0, 0x00, 0x11, 0x08, 0x00, 0x30,
                                   0x00, 0x40, 0x03, 0x01, 0x22, 0x00, 0x02, 0x11, 0x01,
                                   0x03, 0x11, 0x01, 0x13, 0x37, 0x00, 0x00};
    const std::string brokenJpeg = tempDir() + "/broken.jpg";
    FILE* f = std::fopen(brokenJpeg.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes, 1, sizeof bytes, f);
    std::fclose(f);
    struct Case {
        std::string file, logged;
    };
    const Case cases[] = {
        {brokenJpeg, "cannot decode picture"},
        // A sound header and a wrong data checksum: checked before decoding.
        {corporaDir() + "/pngsuite/png/xcsn0g01.png", "is damaged: not decoded"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto s = addSprite(c.file, {400, 640}, 3);
        ASSERT_FALSE(s->getTexture()->isEmpty()); // the header alone gives a size
        clearLog();
        drawFrame();
        SurfacePtr second = drawFrame();
        EXPECT_EQ(findColour(second.get(), Color4B{20, 20, 20, 255}, 0).count,
                  static_cast<size_t>(kOutW * kOutH));
        EXPECT_EQ(logCount(c.logged), 1u);
        s->removeFromParent();
    }
}

TEST_F(DrawingTest, PicturesAreDecodedOnceAndFreedWithTheirTexture)
{
    const std::string quad = quadPicture();
    for (int i = 0; i < 5; ++i)
        addSprite(quad, {100.0f + 120 * i, 640});
    drawFrame();
    EXPECT_EQ(renderer().textureCount(), 1u);
    scene_->removeAllChildren();
    world().textures().removeUnusedTextures();
    for (unsigned i = 0; i < 130; ++i) // the renderer looks for freed pictures now and then
        drawFrame();
    EXPECT_EQ(renderer().textureCount(), 0u);
}

TEST_F(DrawingTest, EmptyClipHidesEverythingUnderItAndPopRestores)
{
    const std::string quad = quadPicture();
    auto s = addSprite(quad, {400, 640}, 4);
    renderer().beginFrame(Color4B{20, 20, 20, 255});
    renderer().pushClip(Rect(0, 0, 800, 1280), Affine());
    renderer().pushClip(Rect(900, 0, 10, 10), Affine()); // off the screen: nothing is left
    director().drawScene(renderer());
    SurfacePtr hidden = renderer().readPixels();
    renderer().popClip();
    director().drawScene(renderer());
    SurfacePtr shown = renderer().readPixels();
    renderer().popClip();
    renderer().popClip(); // one too many is ignored
    EXPECT_EQ(findColour(hidden.get(), kRed).count, 0u);
    EXPECT_GT(findColour(shown.get(), kRed).count, 500u);
}

// An output of another shape shows the design whole between bars: a
// picture lands at its letterboxed place, and one beyond the design's top
// edge stays out of the bar, even after unbalanced pops.
TEST_F(DrawingTest, AnOutputOfAnotherShapeIsLetterboxedAndTheBarsStayEmpty)
{
    SurfacePtr tall(SDL_CreateRGBSurfaceWithFormat(0, 300, 900, 32, SDL_PIXELFORMAT_ARGB8888));
    ASSERT_TRUE(tall);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(tall.get());
    ASSERT_NE(sdl, nullptr) << SDL_GetError();
    {
        SdlRenderer view(sdl, Size(800, 1280));
        const std::string quad = quadPicture();
        addSprite(quad, {400, 640}, 4);
        addSprite(quad, {400, 1330}, 4); // half above the design's top edge
        view.beginFrame(Color4B{0, 0, 0, 255});
        view.popClip(); // more pops than pushes leave the design area's clip
        director().drawScene(view);
        SurfacePtr shown = view.readPixels();
        ASSERT_TRUE(shown);
        // Scale 300 / 800; the design area spans rows 210 to 690.
        SurfacePtr bar(SDL_CreateRGBSurfaceWithFormat(0, 300, 210, 32, SDL_PIXELFORMAT_RGBA32));
        SDL_Rect top{0, 0, 300, 210};
        ASSERT_EQ(SDL_BlitSurface(shown.get(), &top, bar.get(), nullptr), 0);
        for (Color4B c : {kRed, kGreen, kBlue, kYellow})
            EXPECT_EQ(findColour(bar.get(), c).count, 0u);
        // Only the centred picture's red quarter shows, 64 x 48 design
        // units up and left of its centre.
        const Blob red = findColour(shown.get(), kRed);
        EXPECT_NEAR(red.x, (400 - 64) * 0.375, 3);
        EXPECT_NEAR(red.y, 210 + (1280 - 640 - 48) * 0.375, 3);
        EXPECT_EQ(pixelAt(shown.get(), 150, 100), (Color4B{0, 0, 0, 255}));
    }
    SDL_DestroyRenderer(sdl);
}

// The clear waits for the first draw and is left out only under a
// picture that hides the whole output.
TEST_F(DrawingTest, EveryFrameStartsClearedUnlessAnOpaquePictureCoversIt)
{
    const Color4B clear{20, 20, 20, 255};
    auto solid = [this](const std::string& name, Color4B c) {
        return picture(name, 800, 1280, [c](int, int) { return c; });
    };
    auto cover = addSprite(solid("red.png", {200, 0, 0, 255}), {400, 640});
    drawFrame();
    EXPECT_EQ(pixelAt(outputNow().get(), 10, 10), (Color4B{200, 0, 0, 255}));

    // Shifted right: the strip it leaves shows the clear, not the last frame.
    cover->setTexture(solid("blue.png", {0, 0, 200, 255}));
    cover->setPositionX(500);
    drawFrame();
    SurfacePtr shifted = outputNow();
    EXPECT_EQ(pixelAt(shifted.get(), 10, 10), clear);
    EXPECT_EQ(pixelAt(shifted.get(), 390, 10), (Color4B{0, 0, 200, 255}));

    // Nothing drawn at all: ending the frame clears it.
    cover->removeFromParent();
    renderer().beginFrame(clear);
    director().drawScene(renderer());
    renderer().endFrame();
    EXPECT_EQ(pixelAt(outputNow().get(), 390, 10), clear);
}

TEST_F(DrawingTest, TextImagesAreCachedAndBounded)
{
    auto label = Label::createWithSystemFont("0", "Arial", 40);
    label->setPosition(400, 640);
    scene_->addChild(label);
    drawFrame();
    const unsigned once = renderer().textCache().renderCount();
    drawFrame();
    EXPECT_EQ(renderer().textCache().renderCount(), once); // unchanged text: no new image
    for (int i = 0; i < 600; ++i) {
        label->setString(std::to_string(i));
        drawFrame();
    }
    EXPECT_LE(renderer().textCache().size(), SdlTextCache::kMaxImages + 1);
}

TEST(TextPixelSize, WholePixelsThenCoarserSteps)
{
    const struct {
        float in;
        int out;
    } cases[] = {{0, 1},   {-3, 1},  {NAN, 1},   {0.4f, 1},  {12.4f, 12}, {32, 32},
                 {33, 34}, {63, 64}, {100, 100}, {101, 100}, {250, 248},  {5000, 512}};
    for (const auto& c : cases)
        EXPECT_EQ(SdlTextCache::quantizePixelSize(c.in), c.out) << c.in;
}

} // namespace
