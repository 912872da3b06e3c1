// The desktop window and frame loop through SDL's own event queue: window
// size and shape, mouse and fingers as touches, the wheel, the back key, typing into an edit
// box, minimise and restore, closing, and pictures of the frame.
#include "tests/sdl/SdlTest.h"

#include "engine/Director.h"
#include "engine/EditBox.h"
#include "engine/EventDispatcher.h"
#include "engine/KeyFocus.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/sdl/SdlRunLoop.h"
#include "engine/sdl/SdlWindow.h"

#include <SDL_image.h>

#include <memory>
#include <string>
#include <vector>

using namespace eng;
using namespace sdl_test;

namespace {

// A full-screen layer that writes down the touches and keys it gets.
class RecordingLayer : public Layer {
public:
    // Each callback appends one entry, so a position in `touches` is also the order of arrival,
    // and the tests index into it on that footing.
    struct Touched {
        char phase; // 'b'egan, 'm'oved, 'e'nded, 'c'ancelled
        int id;
        Vec2 at;
    };
    // The listener's callbacks hold a plain pointer to the layer, not a RefPtr, so they may run
    // only while the layer is alive.
    static RefPtr<RecordingLayer> create()
    {
        auto layer = createNode<RecordingLayer>();
        auto listener = TouchListener::create();
        RecordingLayer* self = layer.get();
        // Answers true whatever the place of the touch: the layer filters nothing, so a record
        // missing in a test was dropped before it got here.
        listener->onTouchBegan = [self](Touch* t) {
            self->touches.push_back({'b', t->getId(), t->getLocation()});
            return true;
        };
        listener->onTouchMoved = [self](Touch* t) {
            self->touches.push_back({'m', t->getId(), t->getLocation()});
        };
        listener->onTouchEnded = [self](Touch* t) {
            self->touches.push_back({'e', t->getId(), t->getLocation()});
        };
        listener->onTouchCancelled = [self](Touch* t) {
            self->touches.push_back({'c', t->getId(), t->getLocation()});
        };
        layer->addTouchListener(listener);
        layer->setKeyboardEnabled(true);
        return layer;
    }
    // Presses and releases go to separate lists. Each keeps its own order, but how the two
    // interleave is not recorded, so a test can compare sequences, not timing between them.
    void onKeyPressed(KeyCode key) override { pressed.push_back(key); }
    void onKeyReleased(KeyCode key) override { released.push_back(key); }

    // Nothing here empties these lists. A test that checks in several steps either clears them or
    // counts on from the earlier entries.
    std::vector<Touched> touches;
    std::vector<KeyCode> pressed, released;
};

// Runs the desktop loop on a window of its own, with a RecordingLayer at the far end. The helpers
// below only put events into SDL's queue; nothing reaches the layer until frame() lets the loop
// take them out. A test therefore pushes, calls frame(), then looks at what was recorded.
class LoopTest : public SdlTest {
protected:
    // The order matters: the loop is built on a reference to the window, so the window comes
    // first, and the scene must be running before the first frame. A fatal failure here skips the
    // test body, but TearDown still runs, so it has to cope with pointers that are still null.
    void SetUp() override
    {
        SdlTest::SetUp();
        window_ = std::make_unique<SdlWindow>();
        ASSERT_TRUE(window_->isReady());
        ASSERT_TRUE(window_->create("My Game", Size(800, 1280)));
        loop_ = std::make_unique<SdlRunLoop>(*window_, world());
        layer_ = RecordingLayer::create();
        auto scene = Scene::create();
        scene->addChild(layer_);
        runScene(scene);
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT); // the window's own opening events
        // This frame counts in the loop's statistics: a test that looks at frameTimes() finds one
        // entry more than the frames it ran itself.
        loop_->frame(HeadlessRunner::kFrame);
        // A copy, not a live value. mouse() scales by it, so a test that resizes the window must
        // read it again before it sends more mouse events.
        size_ = window_->windowSize();
    }

    // Takes things down against the order of SetUp. The layer's reference is dropped first so that
    // it does not keep nodes alive past the world, and the loop goes before the window it refers
    // to.
    void TearDown() override
    {
        layer_.reset();
        WorldTest::TearDown(); // textures go before the renderer that drew them
        loop_.reset();
        window_.reset();
        SdlTest::TearDown();
    }

    // SDL_PushEvent takes a pointer to a non-const event, hence the copy. It returns 1 when the
    // event was queued, 0 when a filter dropped it and a negative number on error, so both kinds
    // of loss fail here. The ASSERT leaves only this helper, not the test that called it.
    void push(const SDL_Event& e)
    {
        SDL_Event copy = e;
        ASSERT_EQ(SDL_PushEvent(&copy), 1) << SDL_GetError();
    }
    // The place is given as a fraction of the window from its top left corner, which keeps the
    // tests free of the window's real size. In a window of 440 x 704, (0.25, 0.25) becomes pixel
    // (110, 176). Cutting to whole pixels can lose just under one pixel on each axis.
    void mouse(Uint32 type, float fx, float fy, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0)
    {
        SDL_Event e{};
        e.type = type;
        const int x = static_cast<int>(fx * size_.width), y = static_cast<int>(fy * size_.height);
        if (type == SDL_MOUSEMOTION) {
            e.motion.which = which;
            e.motion.x = x, e.motion.y = y;
            // The mask says the left button is held even when a test means a bare hover.
            // MouseIsTouchZeroInDesignSpace expects no touch from such a motion, so what counts is
            // an earlier button-down event and not this mask.
            e.motion.state = SDL_BUTTON_LMASK;
        } else {
            e.button.which = which;
            e.button.button = button;
            e.button.x = x, e.button.y = y;
        }
        push(e);
    }
    // SDL gives finger places as fractions from 0 to 1, so they go in as they are, without
    // `size_`. The touch device is the same for all of them; fingers are told apart by `id` alone.
    void finger(Uint32 type, SDL_FingerID id, float x, float y)
    {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = id;
        e.tfinger.x = x, e.tfinger.y = y;
        push(e);
    }
    // With the scancode left unknown, the loop has just the key symbol to go by. The modifiers
    // travel in the event itself, so a press and its release can carry different ones, as the Tab
    // and Alt+Enter tests need.
    void key(Uint32 type, SDL_Keycode sym, SDL_Scancode scan = SDL_SCANCODE_UNKNOWN,
             Uint8 repeat = 0, Uint16 mod = 0)
    {
        SDL_Event e{};
        e.type = type;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat;
        e.key.keysym.sym = sym;
        e.key.keysym.scancode = scan;
        e.key.keysym.mod = mod;
        push(e);
    }
    // Both events sit in the queue together, so the press and the release are handled within one
    // frame and carry no modifiers.
    void tapKey(SDL_Keycode sym, SDL_Scancode scan = SDL_SCANCODE_UNKNOWN)
    {
        key(SDL_KEYDOWN, sym, scan);
        key(SDL_KEYUP, sym, scan);
    }
    // Queues the message but leaves the window as it is: a test of a new size has to resize the
    // window as well. `w` and `h` mean something for size events and stay 0 for the others.
    void windowEvent(Uint8 what, int w = 0, int h = 0)
    {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = SDL_GetWindowID(window_->window());
        e.window.event = what;
        e.window.data1 = w, e.window.data2 = h;
        push(e);
    }
    // The event holds a fixed array, and SDL_strlcpy cuts what does not fit without a word,
    // possibly inside a UTF-8 sequence. Keep test strings short.
    void typed(const char* text)
    {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        SDL_strlcpy(e.text.text, text, sizeof e.text.text);
        push(e);
    }
    // Steps by a fixed time instead of the clock, so timers advance alike on a slow and a fast
    // machine.
    void frame() { loop_->frame(HeadlessRunner::kFrame); }

    // Declared before the loop so that, should both still exist when the fixture is destroyed, the
    // loop goes first: members are destroyed in reverse order.
    std::unique_ptr<SdlWindow> window_;
    std::unique_ptr<SdlRunLoop> loop_;
    RefPtr<RecordingLayer> layer_;
    Size size_;
};

// The tolerance covers mouse() cutting to whole pixels. In a window of 440 x 704 one pixel is 1280
// / 704, about 1.8 design units, which is still under 2. A much smaller window would need a wider
// one.
void expectTouch(const RecordingLayer::Touched& t, char phase, int id, Vec2 at)
{
    EXPECT_EQ(t.phase, phase);
    EXPECT_EQ(t.id, id);
    EXPECT_NEAR(t.at.x, at.x, 2.0f);
    EXPECT_NEAR(t.at.y, at.y, 2.0f);
}

TEST(WindowFit, FrameIsKeptWhenItFitsElseScaledDownInShape)
{
    // For 1920 x 1080 the expected height is 1016, 64 less than the display has, and the width
    // follows the design's shape: 1016 * 800 / 1280 = 635. For 500 x 2000 the width decides and is
    // used in full: 500 * 1280 / 800 = 800.
    const struct {
        Size usable, expected;
    } cases[] = {
        {{1920, 1440}, {800, 1280}}, // fits with room for the title bar
        {{1920, 1080}, {635, 1016}}, // too short: scaled to the height left
        {{500, 2000}, {500, 800}},   // too narrow: scaled to the width
        {{0, 0}, {800, 1280}},       // nothing known about the display
    };
    for (const auto& c : cases) {
        const Size got = SdlWindow::fitFrame(Size(800, 1280), c.usable);
        EXPECT_EQ(got, c.expected) << c.usable.width << "x" << c.usable.height;
    }
}

TEST_F(LoopTest, WindowIsTitledAndFitsTheDisplay)
{
    EXPECT_STREQ(SDL_GetWindowTitle(window_->window()), "My Game");
    // The expected size is worked out from the display the test runs on, so the test does not
    // depend on one screen size.
    SDL_Rect usable;
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0);
    const Size fit = SdlWindow::fitFrame(
        Size(800, 1280), Size(static_cast<float>(usable.w), static_cast<float>(usable.h)));
    EXPECT_EQ(size_, fit);
    EXPECT_TRUE(SDL_GetWindowFlags(window_->window()) & SDL_WINDOW_RESIZABLE);
    // The frame size follows the window while the design size does not; the touch and drawing
    // tests rely on the two being separate.
    EXPECT_EQ(director().getFrameSize(), size_);
    EXPECT_EQ(director().getWinSize(), Size(800, 1280)); // the design size stays
}

TEST_F(LoopTest, MouseIsTouchZeroInDesignSpace)
{
    mouse(SDL_MOUSEMOTION, 0.1f, 0.1f); // no button held: no touch
    mouse(SDL_MOUSEBUTTONDOWN, 0.25f, 0.25f);
    mouse(SDL_MOUSEMOTION, 0.5f, 0.5f);
    mouse(SDL_MOUSEBUTTONUP, 0.75f, 0.75f);
    mouse(SDL_MOUSEBUTTONDOWN, 0.5f, 0.5f, SDL_BUTTON_RIGHT); // other buttons are no touches
    // SDL marks mouse events it makes from a finger with this id. Were they taken too, one finger
    // would arrive twice, once as itself and once as touch 0.
    mouse(SDL_MOUSEBUTTONDOWN, 0.5f, 0.5f, SDL_BUTTON_LEFT,
          SDL_TOUCH_MOUSEID); // made from a finger
    frame();
    ASSERT_EQ(layer_->touches.size(), 3u);
    // Design space has its origin at the bottom left, so y is turned over: a quarter of the way
    // down is 1280 - 320 = 960, and a quarter across is 200.
    expectTouch(layer_->touches[0], 'b', 0, {200, 960});
    expectTouch(layer_->touches[1], 'm', 0, {400, 640});
    expectTouch(layer_->touches[2], 'e', 0, {600, 320});
}

TEST_F(LoopTest, FingersAreTouchesOfTheirOwn)
{
    // Id 0 belongs to the mouse, so fingers count from 1 in order of arrival: SDL's 501 becomes 1
    // and 777 becomes 2. When 501 lifts, 1 is free again and finger 9 gets it while 777 keeps 2.
    finger(SDL_FINGERDOWN, 501, 0.25f, 0.5f);
    finger(SDL_FINGERDOWN, 777, 0.75f, 0.5f);
    finger(SDL_FINGERMOTION, 777, 0.75f, 0.25f);
    finger(SDL_FINGERUP, 501, 0.25f, 0.5f);
    finger(SDL_FINGERDOWN, 9, 0.5f, 1.0f); // takes the id the first finger left
    finger(SDL_FINGERUP, 777, 0.75f, 0.25f);
    finger(SDL_FINGERUP, 9, 0.5f, 1.0f);
    finger(SDL_FINGERMOTION, 12345, 0.5f, 0.5f); // a finger never seen down
    frame();
    // Eight events give seven records: the motion of a finger that was not down is dropped instead
    // of starting a touch.
    ASSERT_EQ(layer_->touches.size(), 7u);
    expectTouch(layer_->touches[0], 'b', 1, {200, 640});
    expectTouch(layer_->touches[1], 'b', 2, {600, 640});
    expectTouch(layer_->touches[2], 'm', 2, {600, 960});
    expectTouch(layer_->touches[3], 'e', 1, {200, 640});
    expectTouch(layer_->touches[4], 'b', 1, {400, 0});
    expectTouch(layer_->touches[5], 'e', 2, {600, 960});
    expectTouch(layer_->touches[6], 'e', 1, {400, 0});
}

// A window of another shape shows the whole design at its own aspect ratio
// between black bars; nothing drawn outside the design area shows in the
// bars, and touches map through the same letterbox.
TEST_F(LoopTest, AWindowOfAnotherShapeLetterboxesTheDesignAndItsTouches)
{
    // The scale is the smaller of the two ratios and the rest is split between the bars. Tall: 300
    // / 800 = 0.375, so 1280 becomes 480 rows and each bar (900 - 480) / 2 = 210. Wide: 300 / 1280
    // = 0.234375, so 800 becomes 187.5 columns, starting at 356.25. `barPixel` lies where the
    // sprite at `outside` would show without clipping: in the tall case its centre would fall on
    // (150, 165).
    const struct {
        int w, h;
        SDL_Rect area; // where the design shows
        Vec2 outside;  // a design point beyond the design area, in a bar
        SDL_Point barPixel;
    } cases[] = {
        {300, 900, {0, 210, 300, 480}, {400, 1400}, {140, 170}}, // tall: bars above and below
        {900, 300, {356, 0, 188, 300}, {-150, 640}, {330, 150}}, // wide: bars at the sides
    };
    auto background = Sprite::create(picture("white.png", 800, 1280, [](int, int) {
        return Color4B{250, 250, 250, 255};
    }));
    background->setPosition(400, 640);
    layer_->addChild(background);
    auto beyond = Sprite::create(quadPicture());
    beyond->setScale(4);
    layer_->addChild(beyond);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        // The real size is changed and the event queued too, so that the next frame() both hears
        // of the change and finds the window that big.
        SDL_SetWindowSize(window_->window(), c.w, c.h);
        windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, c.w, c.h);
        beyond->setPosition(c.outside);
        frame();
        // Needed before click() below: it divides by this size and mouse() multiplies by it again,
        // which gives back the pixel only if both use the new window's size.
        size_ = window_->windowSize();
        ASSERT_EQ(size_, Size(static_cast<float>(c.w), static_cast<float>(c.h)));
        EXPECT_EQ(director().getFrameSize(), size_);

        SurfacePtr shown = loop_->renderer().readPixels();
        ASSERT_TRUE(shown);
        const Color4B black{0, 0, 0, 255}, white{250, 250, 250, 255};
        EXPECT_EQ(pixelAt(shown.get(), c.barPixel.x, c.barPixel.y), black);
        // Looks one pixel inside the corners, not on them, because the wide area is 187.5 columns
        // across and its border columns are only partly covered.
        EXPECT_EQ(pixelAt(shown.get(), c.area.x + 1, c.area.y + 1), white);
        EXPECT_EQ(pixelAt(shown.get(), c.area.x + c.area.w - 2, c.area.y + c.area.h - 2), white);
        // An area that starts at row 0 has no bar above it, and the row before it would lie
        // outside the picture.
        if (c.area.y > 0) {
            EXPECT_EQ(pixelAt(shown.get(), c.w / 2, c.area.y - 1), black);
        }
        if (c.area.x > 0) {
            EXPECT_EQ(pixelAt(shown.get(), c.area.x - 1, c.h / 2), black);
        }

        // The area's top-left corner and centre, and a point in a bar.
        layer_->touches.clear();
        // Takes window pixels, unlike mouse(), which wants fractions of the window.
        auto click = [&](float x, float y) {
            mouse(SDL_MOUSEBUTTONDOWN, x / size_.width, y / size_.height);
            mouse(SDL_MOUSEBUTTONUP, x / size_.width, y / size_.height);
        };
        click(static_cast<float>(c.area.x), static_cast<float>(c.area.y));
        click(static_cast<float>(c.area.x) + static_cast<float>(c.area.w) / 2,
              static_cast<float>(c.area.y) + static_cast<float>(c.area.h) / 2);
        frame();
        // A click leaves two records, the begin and the end, so the begins are at 0 and 2.
        ASSERT_EQ(layer_->touches.size(), 4u);
        expectTouch(layer_->touches[0], 'b', 0, {0, 1280});
        expectTouch(layer_->touches[2], 'b', 0, {400, 640});
        // The fractions are of the whole window, bars included. The middle of the window is also
        // the middle of the design, hence (400, 640).
        finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f); // a finger's place goes the same way
        finger(SDL_FINGERUP, 3, 0.5f, 0.5f);
        frame();
        ASSERT_EQ(layer_->touches.size(), 6u);
        expectTouch(layer_->touches[4], 'b', 1, {400, 640});
    }
}

// The wheel and a touchpad's scroll reach scroll listeners at the pointer,
// in wheel steps away from the user; a flipped wheel is turned back.
TEST_F(LoopTest, TheWheelAndTouchpadScrollAtThePointer)
{
    std::vector<std::pair<Vec2, float>> scrolls;
    auto listener = ScrollListener::create();
    // Writes into a local of the test, so no scroll may be sent to this listener once the test
    // body has ended.
    listener->onScroll = [&](Vec2 at, float amount) {
        scrolls.push_back({at, amount});
        return true;
    };
    world().events().addListenerWithSceneGraphPriority(listener, layer_.get());
    // The whole-number field loses fractions: -0.4 becomes 0 there. The loop has to read
    // `preciseY` for a touchpad's small steps to arrive at all.
    auto wheel = [&](float fx, float fy, float y, Uint32 direction, Uint32 which = 0) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.which = which;
        e.wheel.y = static_cast<Sint32>(y);
        e.wheel.preciseY = y;
        e.wheel.direction = direction;
        e.wheel.mouseX = static_cast<Sint32>(fx * size_.width);
        e.wheel.mouseY = static_cast<Sint32>(fy * size_.height);
        push(e);
    };
    wheel(0.25f, 0.25f, 1, SDL_MOUSEWHEEL_NORMAL);
    wheel(0.5f, 0.5f, -0.4f, SDL_MOUSEWHEEL_NORMAL); // a touchpad's fraction
    wheel(0.5f, 0.5f, 2, SDL_MOUSEWHEEL_FLIPPED);
    wheel(0.5f, 0.5f, 0, SDL_MOUSEWHEEL_NORMAL); // sideways only: nothing
    wheel(0.5f, 0.5f, 1, SDL_MOUSEWHEEL_NORMAL, SDL_TOUCH_MOUSEID);
    frame();
    ASSERT_EQ(scrolls.size(), 3u);
    // Five events give three scrolls. The flipped 2 comes out as -2; the one without vertical
    // movement and the one made from a finger are left out.
    const float expected[] = {1, -0.4f, -2};
    const Vec2 at[] = {{200, 960}, {400, 640}, {400, 640}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(scrolls[i].first.x, at[i].x, 2.0f);
        EXPECT_NEAR(scrolls[i].first.y, at[i].y, 2.0f);
        EXPECT_FLOAT_EQ(scrolls[i].second, expected[i]);
    }
}

TEST_F(LoopTest, EscapeAndTheAndroidBackKeyAreTheBackKey)
{
    tapKey(SDLK_ESCAPE);
    tapKey(SDLK_AC_BACK, SDL_SCANCODE_AC_BACK);
    // No key-up is sent for it, so if the repeat were taken as a press, the lists of pressed and
    // released keys would differ in the last check.
    key(SDL_KEYDOWN, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 1); // a held key repeats: not a new press
    tapKey(SDLK_F5);                                       // a key the game has no use for
    tapKey(SDLK_RETURN);
    frame();
    EXPECT_EQ(layer_->released,
              (std::vector<KeyCode>{KeyCode::Back, KeyCode::Back, KeyCode::Enter}));
    EXPECT_EQ(layer_->pressed, layer_->released);
}

TEST_F(LoopTest, TabIsTabAndWithShiftBackTabReleasedAsPressed)
{
    tapKey(SDLK_TAB);
    key(SDL_KEYDOWN, SDLK_TAB, SDL_SCANCODE_TAB, 0, KMOD_LSHIFT);
    // Worked out from this event alone the key would be a plain Tab. The release must name the key
    // that was pressed, or BackTab would stay down for good and Tab be released without a press.
    key(SDL_KEYUP, SDLK_TAB, SDL_SCANCODE_TAB, 0, 0); // Shift was let go first
    frame();
    EXPECT_EQ(layer_->pressed, (std::vector<KeyCode>{KeyCode::Tab, KeyCode::BackTab}));
    EXPECT_EQ(layer_->released, layer_->pressed);
}

TEST_F(LoopTest, F11AndAltEnterSwitchFullScreenAndTheGameNeverSeesThem)
{
    ASSERT_FALSE(window_->isFullscreen());
    // Kept for the comparison at the end: going to full screen and back must restore both place
    // and size.
    const WindowPlacement before = window_->placement();
    tapKey(SDLK_F11);
    frame();
    EXPECT_TRUE(window_->isFullscreen());
    EXPECT_EQ(world().director().getFrameSize(), window_->windowSize())
        << "the drawing is letterboxed in the new frame";
    // While in full screen, placement() still gives the size of the ordinary window, with the flag
    // set beside it. That is what lets a saved placement lead back to a window later.
    EXPECT_TRUE(window_->placement().fullscreen);
    EXPECT_EQ(window_->placement().width, before.width) << "the window's own size is kept";

    key(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN, 0, KMOD_LALT);
    // Taken as a second press, this would switch back to full screen and the check below would
    // fail.
    key(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN, 1, KMOD_LALT); // held: once
    // Alt is already up here, so the event looks like an ordinary Enter. It must still be
    // swallowed, because its press was.
    key(SDL_KEYUP, SDLK_RETURN, SDL_SCANCODE_RETURN, 0, 0);
    frame();
    EXPECT_FALSE(window_->isFullscreen());
    EXPECT_EQ(window_->placement(), before) << "back where and as big as it was";
    EXPECT_TRUE(layer_->pressed.empty());
    EXPECT_TRUE(layer_->released.empty());

    tapKey(SDLK_RETURN); // without Alt, Enter is the game's
    frame();
    EXPECT_EQ(layer_->pressed, std::vector<KeyCode>{KeyCode::Enter});
}

TEST_F(LoopTest, AControllerIsKeys)
{
    // These events name controller 7 without any such device being attached. The translation into
    // keys therefore has to work from the events alone.
    auto button = [&](Uint32 type, Uint8 b, SDL_JoystickID pad = 7) {
        SDL_Event e{};
        e.type = type;
        e.cbutton.which = pad;
        e.cbutton.button = b;
        e.cbutton.state = type == SDL_CONTROLLERBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        push(e);
    };
    auto tap = [&](Uint8 b) {
        button(SDL_CONTROLLERBUTTONDOWN, b);
        button(SDL_CONTROLLERBUTTONUP, b);
    };
    auto axis = [&](Uint8 a, Sint16 value) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERAXISMOTION;
        e.caxis.which = 7;
        e.caxis.axis = a;
        e.caxis.value = value;
        push(e);
    };
    // Nine buttons give eight keys: A and Start are both Enter, and the guide button gives none.
    for (Uint8 b : {SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_X,
                    SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
                    SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_BUTTON_DPAD_LEFT,
                    SDL_CONTROLLER_BUTTON_START, SDL_CONTROLLER_BUTTON_GUIDE})
        tap(b);
    frame();
    EXPECT_EQ(layer_->pressed,
              (std::vector<KeyCode>{KeyCode::Enter, KeyCode::Back, KeyCode::Space, KeyCode::BackTab,
                                    KeyCode::Tab, KeyCode::Up, KeyCode::Left, KeyCode::Enter}));
    EXPECT_EQ(layer_->released, layer_->pressed);

    // The stick: past half way presses, under a third lets go, between does nothing.
    layer_->pressed.clear(), layer_->released.clear();
    // An axis runs to 32767, so half is about 16384 and a third about 10922. 20000 presses Right,
    // 12000 lies between and keeps it, 30000 is no second press, 5000 lets go. -20000 then presses
    // Left, and a positive y is Down, as SDL's y axis points downwards.
    axis(SDL_CONTROLLER_AXIS_LEFTX, 20000);
    axis(SDL_CONTROLLER_AXIS_LEFTX, 12000);
    axis(SDL_CONTROLLER_AXIS_LEFTX, 30000);
    axis(SDL_CONTROLLER_AXIS_LEFTX, 5000);
    axis(SDL_CONTROLLER_AXIS_LEFTX, -20000);
    axis(SDL_CONTROLLER_AXIS_LEFTY, 32767);
    frame();
    EXPECT_EQ(layer_->pressed,
              (std::vector<KeyCode>{KeyCode::Right, KeyCode::Left, KeyCode::Down}));
    // Left and Down are still held at this point; the removal below depends on that.
    EXPECT_EQ(layer_->released, std::vector<KeyCode>{KeyCode::Right});

    // Pulled out while pushed and pressed: what it held is let go.
    button(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A);
    SDL_Event gone{};
    gone.type = SDL_CONTROLLERDEVICEREMOVED;
    // In a removal event this is the instance id, the same number the button and axis events
    // carry, not a device index.
    gone.cdevice.which = 7;
    push(gone);
    frame();
    // The list was not cleared, so the Right from before comes first. The held button is released
    // ahead of the two stick directions.
    EXPECT_EQ(layer_->released,
              (std::vector<KeyCode>{KeyCode::Right, KeyCode::Enter, KeyCode::Left, KeyCode::Down}));
}

TEST_F(LoopTest, AControllerPluggedInIsOpenedAndItsButtonsArriveAsKeys)
{
    // A virtual controller, as SDL makes one for tests. The test's window
    // has no input focus, without which SDL holds controller input back.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // Puts the hint back in its destructor because a failed ASSERT returns from the test early,
    // and the hint would otherwise carry over into later tests.
    struct HintBack {
        ~HintBack() { SDL_ResetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS); }
    } hintBack;
    const int device = SDL_JoystickAttachVirtual(
        SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(device, 0) << SDL_GetError();
    // Attaching gives a device index, which is a place in SDL's list. The instance id is what
    // finds the opened stick below.
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device);
    frame();
    ASSERT_EQ(loop_->controllers().openCount(), 1u) << "opened as it came";
    // SDL finds a stick by its instance id only while it is open, so a null here means the loop
    // did not open it.
    SDL_Joystick* stick = SDL_JoystickFromInstanceID(id);
    ASSERT_NE(stick, nullptr);
    // Setting a virtual button only changes the device's state; the event arises when SDL next
    // updates its joysticks. A press and release without a frame between them would cancel out
    // unseen.
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, SDL_PRESSED);
    frame();
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, SDL_RELEASED);
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTY, -30000);
    frame();
    EXPECT_EQ(layer_->pressed, (std::vector<KeyCode>{KeyCode::Enter, KeyCode::Up}));
    EXPECT_EQ(layer_->released, std::vector<KeyCode>{KeyCode::Enter});

    // Detaching goes by device index again, not by the instance id.
    ASSERT_EQ(SDL_JoystickDetachVirtual(device), 0) << SDL_GetError();
    frame();
    EXPECT_EQ(loop_->controllers().openCount(), 0u);
    EXPECT_EQ(layer_->released, (std::vector<KeyCode>{KeyCode::Enter, KeyCode::Up}))
        << "pulled out with the stick pushed: it lets go";
}

} // namespace

namespace eng {
// GoogleTest finds PrintTo through the namespace of the type it prints, so it has to stand in
// `eng`, outside the unnamed namespace. With it a failed comparison shows sizes and places instead
// of raw bytes.
void PrintTo(const WindowPlacement& p, std::ostream* out)
{
    *out << p.width << "x" << p.height << " at " << p.x << "," << p.y
         << (p.fullscreen ? " full screen" : "");
}
} // namespace eng

namespace {

TEST(WindowPlacement, ARememberedPlaceIsKeptOnTheDisplaysThereAre)
{
    // The second display starts at x = 1920, right of the first. A place that no display shows is
    // replaced by the middle of the first: (1920 - 600) / 2 = 660 and (1040 - 960) / 2 = 40. A
    // height of 1500 on the second is cut to its 1000 rows.
    const std::vector<SDL_Rect> displays{{0, 0, 1920, 1040}, {1920, 0, 1280, 1000}};
    const struct {
        const char* what;
        WindowPlacement remembered, expected;
    } cases[] = {
        {"on the first display", {100, 50, 600, 960}, {100, 50, 600, 960}},
        {"on the second display", {2000, 10, 600, 960}, {2000, 10, 600, 960}},
        {"partly off screen, its top still shows", {1700, 100, 600, 900}, {1700, 100, 600, 900}},
        {"on a display that is gone", {4000, 100, 600, 960}, {660, 40, 600, 960}},
        {"above every display", {100, -2000, 600, 960}, {660, 40, 600, 960}},
        {"taller than its display", {2000, 0, 600, 1500}, {2000, 0, 600, 1000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SdlWindow::keptOnDisplays(c.remembered, displays), c.expected);
    }
    EXPECT_EQ(SdlWindow::keptOnDisplays({5, 5, 10, 10, true}, {}),
              (WindowPlacement{5, 5, 10, 10, true}))
        << "nothing known of the displays: as remembered";
}

TEST_F(LoopTest, AWindowOpensWhereItWasLeft)
{
    // Sizes that fit the test display (the dummy driver's 1024 x 768).
    SdlWindow other;
    const WindowPlacement left{40, 30, 500, 700, false};
    ASSERT_TRUE(other.create("Other", Size(800, 1280), true, &left));
    EXPECT_EQ(other.placement(), left);
    ASSERT_TRUE(other.setFullscreen(true));
    // Going to full screen changes the flag alone; place and size stay those of the window.
    EXPECT_EQ(other.placement(), (WindowPlacement{40, 30, 500, 700, true}));

    SdlWindow full;
    // The place and size are those of `left`, so leaving full screen can be checked against it:
    // the window has to come back to a place it never had on screen.
    const WindowPlacement fullLeft{40, 30, 500, 700, true};
    ASSERT_TRUE(full.create("Full", Size(800, 1280), true, &fullLeft));
    EXPECT_TRUE(full.isFullscreen());
    EXPECT_EQ(full.placement(), fullLeft);
    ASSERT_TRUE(full.setFullscreen(false));
    EXPECT_EQ(full.placement(), left) << "out of full screen, the window it was left as";
}

TEST_F(LoopTest, MinimiseStopsTheFrameLoopAndRestoreStartsItAgain)
{
    // Counted instead of flagged, so that a hook called twice for one minimise would show.
    int background = 0, foreground = 0;
    loop_->setBackgroundHooks(
        [&] {
            ++background;
            director().stopAnimation();
        },
        [&] {
            ++foreground;
            director().startAnimation();
        });
    int fired = 0;
    layer_->schedule([&](float) { ++fired; }, "tick", 0);
    // No button-up follows, so a touch is still open when the window goes away.
    mouse(SDL_MOUSEBUTTONDOWN, 0.5f, 0.5f);
    frame();
    ASSERT_GT(fired, 0);

    windowEvent(SDL_WINDOWEVENT_MINIMIZED);
    windowEvent(SDL_WINDOWEVENT_HIDDEN); // the same going away, told twice
    frame();
    EXPECT_EQ(background, 1);
    EXPECT_TRUE(loop_->isInBackground());
    EXPECT_TRUE(director().isAnimationStopped());
    // The held button will not be seen to lift: its touch is cancelled.
    ASSERT_EQ(layer_->touches.size(), 2u);
    EXPECT_EQ(layer_->touches[1].phase, 'c');

    // Taken after the minimise was handled, as the level that ten more frames must not raise.
    const int frozen = fired;
    const size_t drawn = loop_->frameTimes().size();
    mouse(SDL_MOUSEBUTTONDOWN, 0.5f, 0.5f); // input while away belongs to nobody
    for (int i = 0; i < 10; ++i)
        frame();
    EXPECT_EQ(fired, frozen);
    EXPECT_EQ(loop_->frameTimes().size(), drawn); // nothing drawn either
    // Still the begin and its cancel: the press made while away was dropped, not recorded.
    EXPECT_EQ(layer_->touches.size(), 2u);

    windowEvent(SDL_WINDOWEVENT_RESTORED);
    frame();
    EXPECT_EQ(foreground, 1);
    EXPECT_FALSE(director().isAnimationStopped());
    // One frame after the restore is enough, as the timer with interval 0 fires on each update.
    EXPECT_GT(fired, frozen);
}

TEST_F(LoopTest, ByDefaultMinimiseStopsTheDirector)
{
    // No hooks are set here, unlike in the test above, so stopping and starting the director is
    // the loop's own doing.
    windowEvent(SDL_WINDOWEVENT_MINIMIZED);
    frame();
    EXPECT_TRUE(director().isAnimationStopped());
    windowEvent(SDL_WINDOWEVENT_RESTORED);
    frame();
    EXPECT_FALSE(director().isAnimationStopped());
}

class ReturnWatcher : public EditBoxDelegate {
public:
    void editBoxReturn(EditBox*) override { ++returns; }
    int returns = 0;
};

TEST_F(LoopTest, TypingGoesToTheFocusedEditBox)
{
    auto box = EditBox::create(Size(400, 60), "");
    box->setPosition(400, 640);
    // A local that the box is given by address. The box leaves the layer at the end of the test,
    // while the watcher still exists.
    ReturnWatcher watcher;
    box->setDelegate(&watcher);
    layer_->addChild(box);
    typed("lost"); // nothing focused: nowhere to go
    frame();
    EXPECT_EQ(box->getText(), "");
    // Text input is switched on by a focused box, which keeps an on-screen keyboard away while
    // nothing can be typed.
    EXPECT_FALSE(SDL_IsTextInputActive());

    box->focus();
    // The change of focus reaches SDL during a frame, so text input is not yet on straight after
    // focus().
    frame();
    EXPECT_TRUE(SDL_IsTextInputActive());
    // The é is two bytes in UTF-8. The two Backspaces take away "o" and one "l", leaving "hél"
    // with the é whole.
    typed("h\xC3\xA9llo"); // "héllo"
    key(SDL_KEYDOWN, SDLK_BACKSPACE);
    key(SDL_KEYDOWN, SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 1); // held: deletes again
    key(SDL_KEYUP, SDLK_BACKSPACE);
    // No text event comes with this tap, so the box must not gain a space from the key itself.
    tapKey(SDLK_SPACE); // typed text arrives as text, not as the space key
    frame();
    EXPECT_EQ(box->getText(), "h\xC3\xA9l");
    EXPECT_TRUE(layer_->released.empty());

    tapKey(SDLK_RETURN);
    frame();
    EXPECT_EQ(watcher.returns, 1);

    box->focus();
    frame();
    tapKey(SDLK_ESCAPE); // ends the editing; the game does not hear the back key
    frame();
    EXPECT_FALSE(box->isFocused());
    EXPECT_TRUE(layer_->released.empty());
    // The frame that handles Escape takes the focus away; text input is checked after one more.
    frame();
    EXPECT_FALSE(SDL_IsTextInputActive());

    // Tab ends the editing and is a key again, for the buttons' key focus.
    box->focus();
    frame();
    key(SDL_KEYDOWN, SDLK_TAB, SDL_SCANCODE_TAB, 0, KMOD_LSHIFT);
    key(SDL_KEYUP, SDLK_TAB, SDL_SCANCODE_TAB, 0, KMOD_LSHIFT);
    frame();
    EXPECT_FALSE(box->isFocused());
    EXPECT_EQ(world().events().keyFocus().focused(), box.get())
        << "the key focus took the BackTab: the box is the only stop";
    EXPECT_TRUE(layer_->released.empty());
    box->removeFromParent();
}

TEST_F(LoopTest, RunEndsWhenTheWindowCloses)
{
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // Queued before run() starts, because run() returns only when something ends it.
    push(quit);
    loop_->run();
    EXPECT_TRUE(loop_->quitRequested());
}

TEST_F(LoopTest, RunEndsWhenTheDirectorEnds)
{
    layer_->scheduleOnce([this](float) { director().end(); }, "end", 0.05f);
    loop_->run();
    EXPECT_TRUE(director().hasEnded());
    // The two ways to end stay apart: a director that ends does not count as the user closing the
    // window.
    EXPECT_FALSE(loop_->quitRequested());
}

TEST_F(LoopTest, FixedFramesAdvanceGameTimeByTheInterval)
{
    const double before = director().getTotalTime();
    loop_->runFixed(30);
    EXPECT_NEAR(director().getTotalTime() - before, 30 * director().getAnimationInterval(), 1e-4);
    // The 30 frames run here and the one from SetUp.
    EXPECT_EQ(loop_->frameTimes().size(), 31u);
}

TEST_F(LoopTest, ScreenshotHasTheDesignSizeWhateverTheWindow)
{
    // With a window of the design's size the test would pass even if the picture were taken at
    // window size.
    ASSERT_NE(size_, Size(800, 1280));
    auto s = Sprite::create(quadPicture());
    s->setScale(2);
    s->setPosition(600, 300);
    layer_->addChild(s);
    const std::string file = tempDir() + "/shot.png";
    ASSERT_TRUE(loop_->saveScreenshot(file));
    SurfacePtr loaded(IMG_Load(file.c_str()));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->w, 800);
    EXPECT_EQ(loaded->h, 1280);
    // The loaded file may come in another pixel layout; after the conversion the channels lie in a
    // known order. The first pixel checked is (568, 956), as picture rows count from the top: 1280
    // - 300 - 24.
    SurfacePtr rgba(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
    // The red quarter's centre: 32 x 24 left of and above the sprite's centre.
    EXPECT_EQ(pixelAt(rgba.get(), 600 - 32, 1280 - 300 - 24), (Color4B{230, 30, 30, 255}));
    EXPECT_EQ(pixelAt(rgba.get(), 100, 100), (Color4B{0, 0, 0, 255}));
    // A folder that does not exist has to be reported as false and is not created on the way.
    EXPECT_FALSE(loop_->saveScreenshot(tempDir() + "/no/such/folder/shot.png"));
}

// The window is smaller than the design, of its shape: the whole design is
// scaled down over it, a picture landing at its scaled place.
TEST_F(LoopTest, FrameIsScaledDownToAWindowOfItsShape)
{
    auto s = Sprite::create(quadPicture());
    s->setScale(4);
    s->setPosition(200, 320);
    layer_->addChild(s);
    frame();
    SurfacePtr shown = loop_->renderer().readPixels();
    ASSERT_TRUE(shown);
    ASSERT_EQ(shown->w, static_cast<int>(size_.width));
    ASSERT_EQ(shown->h, static_cast<int>(size_.height));
    // The yellow centre is design pixel (264, 1008) counted from the top. In a window of 440 x 704
    // the scale is 0.55 and it lands on (145, 554).
    const float sx = size_.width / 800, sy = size_.height / 1280;
    // The yellow quarter's centre: 64 x 48 right of and below the sprite's centre.
    const Color4B yellow = pixelAt(shown.get(), static_cast<int>((200 + 64) * sx),
                                   static_cast<int>((1280 - 320 + 48) * sy));
    EXPECT_EQ(yellow, (Color4B{240, 220, 20, 255}));
    EXPECT_EQ(pixelAt(shown.get(), static_cast<int>(700 * sx), static_cast<int>(100 * sy)),
              (Color4B{0, 0, 0, 255}));
}

TEST(FrameStats, NearestRankMedianPercentileAndMaximum)
{
    // An empty list has no value to pick a rank from, so it must be handled on its own.
    EXPECT_EQ(frameStats({}).frames, 0u);
    std::vector<double> hundred;
    // Filled from 100 down to 1, so the function has to put the values in order itself.
    for (int i = 100; i >= 1; --i)
        hundred.push_back(i);
    const FrameStats s = frameStats(hundred);
    EXPECT_EQ(s.frames, 100u);
    // Nearest rank picks a value from the list and does not average: rank 0.5 * 100 = 50 gives 50,
    // not 50.5, and rank 0.99 * 100 = 99 gives 99.
    EXPECT_EQ(s.median, 50);
    EXPECT_EQ(s.p99, 99);
    EXPECT_EQ(s.max, 100);
    // With one value each rank rounds up to 1, so the median and the percentile are both that
    // value.
    const FrameStats one = frameStats({4.5});
    EXPECT_EQ(one.median, 4.5);
    EXPECT_EQ(one.p99, 4.5);
}

} // namespace
