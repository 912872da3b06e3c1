// Reference counting, weak references, the log and the affine helpers.
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/NotificationCenter.h"
#include "engine/Ref.h"
#include "engine/Types.h"
#include "tests/support/WorldTest.h"

#include <cmath>

using namespace eng;

namespace {

class CoreBasicsTest : public WorldTest {};

// Adds one to the caller's counter when destroyed, which makes deletion visible from outside. The
// counter is held by pointer and must outlive the object.
struct Counted : Ref {
    int* deaths;
    explicit Counted(int* d) : deaths(d) {}
    ~Counted() override { ++*deaths; }
};
struct Derived : Counted {
    using Counted::Counted;
};

TEST_F(CoreBasicsTest, HandlesShareOneCountAndTheLastOneDeletes)
{
    int deaths = 0;
    WeakPtr<Counted> weak;
    {
        RefPtr<Counted> a = makeRef<Derived>(&deaths);
        RefPtr<Counted> b = a;
        // Were the count kept outside the object, this handle would start a second one and the
        // object would be deleted twice.
        RefPtr<Counted> c(a.get()); // from a raw pointer: same intrusive count
        EXPECT_EQ(a->referenceCount(), 3);
        weak = WeakPtr<Counted>(a);
        // The cast returns a temporary handle that is gone at the end of this statement, so it
        // does not keep the object alive later.
        EXPECT_TRUE(dynamicRefCast<Derived>(a));
        // After this and the next line c is the only strong handle left, so the object must
        // survive until the block closes.
        a.reset();
        b = nullptr;
        EXPECT_EQ(deaths, 0);
        EXPECT_EQ(weak.get(), c.get());
    }
    EXPECT_EQ(deaths, 1);
    EXPECT_TRUE(weak.expired());
    EXPECT_FALSE(weak.lock());
}

TEST_F(CoreBasicsTest, LogKeepsLinesBelowTheLevelOutAndLongLinesWhole)
{
    clearLog();
    ENG_LOGD("Test", "hidden %d", 1);
    ENG_LOGW("Test", "shown %s", "warn");
    // Long enough to show that a message is not cut to a small fixed buffer.
    const std::string longText(3000, 'x');
    ENG_LOGE("Test", "%s!", longText.c_str());
    ASSERT_EQ(logLines().size(), 2u);
    EXPECT_EQ(logLines()[0].tag, "Test");
    EXPECT_EQ(logLines()[0].message, "shown warn");
    EXPECT_EQ(logLines()[1].level, LogLevel::Error);
    EXPECT_EQ(logLines()[1].message, longText + "!");
    setLogLevel(LogLevel::Debug);
    ENG_LOGD("Test", "now shown");
    EXPECT_EQ(logCount("now shown"), 1u);
}

TEST_F(CoreBasicsTest, AffineConcatAndInverseRoundTrip)
{
    const float c = std::cos(0.7f), s = std::sin(0.7f);
    // A rotation with scales 2 and 3 and an offset. Its determinant is 6, so the inverse used
    // below exists.
    const Affine rot{c * 2, -s * 2, s * 3, c * 3, 40, -9};
    const Affine move = Affine::translation(5, 6);
    const Vec2 p(3, -4);
    const Vec2 both = rot.concat(move).apply(p);
    // The argument of concat is applied first: move takes (3, -4) to (8, 2), and rot then maps
    // that point.
    EXPECT_NEAR(both.x, rot.apply(move.apply(p)).x, 1e-4);
    EXPECT_NEAR(both.y, rot.apply(move.apply(p)).y, 1e-4);
    const Vec2 back = rot.inverse().apply(rot.apply(p));
    EXPECT_NEAR(back.x, p.x, 1e-4);
    EXPECT_NEAR(back.y, p.y, 1e-4);
    // All four linear terms are 0, so there is no inverse; the result is NaN rather than a
    // plausible point.
    const Affine flat{0, 0, 0, 0, 1, 1};
    EXPECT_TRUE(std::isnan(flat.inverse().apply(p).x));
    const Affine scale{2, 0, 0, 3, 1, 1};
    // The corner (0, 0) moves to (1, 1), and the size 10 by 10 grows to 20 by 30.
    EXPECT_EQ(scale.applyRect(Rect(0, 0, 10, 10)), Rect(1, 1, 20, 30));
}

TEST_F(CoreBasicsTest, ServicesAreTheCurrentWorldsAndNothingCarriesOver)
{
    EXPECT_EQ(Director::getInstance(), &world().director());
    int deaths = 0;
    auto watcher = makeRef<Counted>(&deaths);
    world().notifications().addObserver(
        watcher.get(), [](const auto&) {}, "n");
    {
        // Constructing a World makes it the current one, and its destruction at the end of the
        // block brings the previous one back.
        World inner;
        EXPECT_EQ(World::current(), &inner);
        EXPECT_EQ(Director::getInstance(), &inner.director());
        EXPECT_EQ(inner.notifications().observerCount("n"), 0u);
    }
    EXPECT_EQ(World::current(), &world());
    reopen(defaultOptions());
    EXPECT_EQ(world().notifications().observerCount("n"), 0u);
}

} // namespace
