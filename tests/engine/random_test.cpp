// The random source: a seeded stream fixed across builds and platforms,
// the system source, and the observer that sees every draw.
#include "engine/Random.h"
#include "tests/support/WorldTest.h"

#include <gmock/gmock.h>

#include <set>

using namespace eng;

namespace {

class RandomTest : public WorldTest {};

TEST_F(RandomTest, SeededStreamIsFixed)
{
    // SplitMix64 from seed 1, high halves (computed independently). A change
    // here changes every recorded game.
    auto r = makeSeededRandom(1);
    std::vector<uint32_t> got;
    for (int i = 0; i < 4; ++i)
        got.push_back(r->next());
    EXPECT_THAT(got, ::testing::ElementsAre(0x910a2dec, 0xbeeb8da1, 0xf893a2ee, 0x71c18690));
    auto again = makeSeededRandom(1);
    EXPECT_EQ(again->next(), got[0]);
    EXPECT_NE(makeSeededRandom(2)->next(), got[0]);
}

TEST_F(RandomTest, WorldSeedDrivesRandomU32AndTheObserverSeesEachDraw)
{
    auto expected = makeSeededRandom(1); // the fixture's seed
    std::vector<uint32_t> seen;
    setRandomObserver([&](uint32_t v) { seen.push_back(v); });
    const uint32_t a = randomU32(), b = randomU32();
    EXPECT_EQ(a, expected->next());
    EXPECT_EQ(b, expected->next());
    EXPECT_THAT(seen, ::testing::ElementsAre(a, b));
    setRandomObserver({});
    randomU32();
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(RandomTest, ReplacedSourceTakesOverAndANewWorldStartsAfresh)
{
    setRandomSource(makeSeededRandom(99));
    const uint32_t v = randomU32();
    EXPECT_EQ(v, makeSeededRandom(99)->next());
    setRandomObserver([](uint32_t) { FAIL() << "observer leaked into a new world"; });
    reopen(defaultOptions());
    EXPECT_EQ(randomU32(), makeSeededRandom(1)->next());
}

TEST_F(RandomTest, SystemSourceVaries)
{
    auto r = makeSystemRandom();
    std::set<uint32_t> values;
    for (int i = 0; i < 200; ++i)
        values.insert(r->next()); // crosses a refill
    EXPECT_GT(values.size(), 190u);
}

} // namespace
