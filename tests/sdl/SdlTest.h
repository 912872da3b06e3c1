// Shared set-up of the SDL backend tests.
//
// SdlTest is the fresh world of every test plus an SDL software renderer
// drawing into a picture in memory, so frames are byte-identical from run
// to run and need no display. Pictures the scenes use are painted by the
// test (no dependence on the game's assets) and saved as PNGs in the
// test's folder.
//
// Reference images live in tests/sdl/data/. A frame matches its reference
// when few pixels differ by more than a small amount per channel. A
// missing or different reference fails and leaves the frame drawn in
// build/sdl-actual/; ORBLIX_UPDATE_REFERENCES=1 writes the references anew
// (look at them before committing).
#pragma once

#include "engine/sdl/SdlRenderer.h"
#include "tests/support/WorldTest.h"

#include <SDL.h>

#include <functional>
#include <memory>
#include <string>

namespace sdl_test {

// Sets the drivers a machine without display or sound needs, unless the
// environment already names some.
void useHeadlessDrivers();

// An RGBA picture in memory, painted pixel by pixel: paint(x, y) gives the
// colour of each pixel (origin top left).
eng::SurfacePtr paintPicture(int w, int h, const std::function<eng::Color4B(int x, int y)>& paint);

// The colour at (x, y) of an RGBA32 surface.
eng::Color4B pixelAt(const SDL_Surface* s, int x, int y);

struct ImageDiff {
    bool sameSize = false;
    size_t differing = 0; // pixels with a channel off by more than the tolerance
    int maxDelta = 0;
};
ImageDiff compareImages(const SDL_Surface* a, const SDL_Surface* b, int tolerance);

class SdlTest : public WorldTest {
protected:
    // The frame is drawn at half the design size (400 x 640 for 800 x 1280),
    // which also exercises the view's stretch.
    static constexpr int kOutW = 400, kOutH = 640;

    void SetUp() override;
    void TearDown() override;

    // Saves a painted picture as `name` in the test's folder; returns its full path.
    std::string picture(const std::string& name, int w, int h,
                        const std::function<eng::Color4B(int x, int y)>& paint);
    // A 64 x 48 picture whose four quarters have four colours (red top
    // left, green top right, blue bottom left, yellow bottom right) around
    // a transparent 8 x 8 hole: any flip, turn or offset shows.
    std::string quadPicture();
    // A 48 x 48 panel: a dark 12-pixel frame around a light centre.
    std::string panelPicture();

    // Draws the running scene into the software renderer and reads it back.
    eng::SurfacePtr drawFrame();
    // The output as it stands, read from the target itself rather than
    // through the renderer (which would settle a clear that is still owed).
    eng::SurfacePtr outputNow();
    // Design point to output pixel of drawFrame()'s picture.
    static eng::Vec2 toPixel(eng::Vec2 design);
    // Fails unless `image` matches the reference `name`.png.
    void expectMatchesReference(const SDL_Surface* image, const std::string& name);

    eng::SdlRenderer& renderer() { return *renderer_; }

private:
    eng::SurfacePtr target_;
    SDL_Renderer* sdl_ = nullptr;
    std::unique_ptr<eng::SdlRenderer> renderer_;
};

} // namespace sdl_test
