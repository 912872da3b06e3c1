// The value rules the browser's store shares (engine/StoredValue.h) read
// every stored value as the desktop's store reads it: for each kind of
// value a setter can leave, all five getters agree, fallbacks included.
#include "engine/KeyValueStore.h"
#include "engine/StoredValue.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>

namespace {

struct Stored {
    const char* what;
    std::function<void(eng::KeyValueStore&)> set;
    const char* type; // what the setter stores it as
};

TEST(StoredValue, ReadsEveryStoredValueAsTheStoreDoes)
{
    const Stored cases[] = {
        {"int", [](auto& s) { s.setIntegerForKey("k", -42); }, eng::stored::kInt},
        {"int min", [](auto& s) { s.setIntegerForKey("k", INT_MIN); }, eng::stored::kInt},
        {"double", [](auto& s) { s.setDoubleForKey("k", 1234.5678); }, eng::stored::kDouble},
        {"huge double", [](auto& s) { s.setDoubleForKey("k", 1e300); }, eng::stored::kDouble},
        {"tiny double", [](auto& s) { s.setDoubleForKey("k", 0.1 + 0.2); }, eng::stored::kDouble},
        {"nan", [](auto& s) { s.setDoubleForKey("k", std::nan("")); }, eng::stored::kDouble},
        {"float", [](auto& s) { s.setFloatForKey("k", 0.1f); }, eng::stored::kFloat},
        {"bool", [](auto& s) { s.setBoolForKey("k", true); }, eng::stored::kBool},
        {"false", [](auto& s) { s.setBoolForKey("k", false); }, eng::stored::kBool},
        {"text number", [](auto& s) { s.setStringForKey("k", "12"); }, eng::stored::kText},
        {"text decimal", [](auto& s) { s.setStringForKey("k", "2.75"); }, eng::stored::kText},
        {"text true", [](auto& s) { s.setStringForKey("k", "true"); }, eng::stored::kText},
        {"text words", [](auto& s) { s.setStringForKey("k", "12abc"); }, eng::stored::kText},
        {"empty text", [](auto& s) { s.setStringForKey("k", ""); }, eng::stored::kText},
        {"text too big", [](auto& s) { s.setStringForKey("k", "99999999999999999999"); },
         eng::stored::kText},
    };
    for (const Stored& c : cases) {
        SCOPED_TRACE(c.what);
        eng::KeyValueStore store;
        c.set(store);
        // The stored text: what getStringForKey gives, but for bools, which it names.
        std::string text = store.getStringForKey("k");
        if (std::string(c.type) == eng::stored::kBool) text = text == "true" ? "1" : "0";
        EXPECT_EQ(eng::stored::asInteger(c.type, text).value_or(-7),
                  store.getIntegerForKey("k", -7));
        const double d = eng::stored::asDouble(c.type, text).value_or(-7.5);
        const double expected = store.getDoubleForKey("k", -7.5);
        if (std::isnan(expected))
            EXPECT_TRUE(std::isnan(d));
        else
            EXPECT_EQ(d, expected);
        const float f = eng::stored::asFloat(c.type, text).value_or(-7.25f);
        const float expectedF = store.getFloatForKey("k", -7.25f);
        if (std::isnan(expectedF))
            EXPECT_TRUE(std::isnan(f));
        else
            EXPECT_EQ(f, expectedF);
        EXPECT_EQ(eng::stored::asBool(c.type, text).value_or(true), store.getBoolForKey("k", true));
        EXPECT_EQ(eng::stored::asBool(c.type, text).value_or(false),
                  store.getBoolForKey("k", false));
        EXPECT_EQ(eng::stored::asString(c.type, text), store.getStringForKey("k", "fallback"));
    }
}

TEST(StoredValue, NumbersAreWrittenAsTheStoreWritesThemAndReadBackExactly)
{
    for (double v : {0.0, -0.0, 1.0, 0.1 + 0.2, 1e300, 5e-324, 123456789.125,
                     std::numeric_limits<double>::max()}) {
        eng::KeyValueStore store;
        store.setDoubleForKey("k", v);
        EXPECT_EQ(eng::stored::formatNumber(v), store.getStringForKey("k"));
        EXPECT_EQ(*eng::stored::asDouble(eng::stored::kDouble, eng::stored::formatNumber(v)), v);
        // The browser's way reads back to the same value, as short.
        const std::string printed = eng::stored::formatNumberByPrintf(v);
        EXPECT_EQ(*eng::stored::asDouble(eng::stored::kDouble, printed), v) << printed;
        EXPECT_LE(printed.size(), eng::stored::formatNumber(v).size() + 4) << printed;
    }
    for (float v : {0.1f, 3.4028235e38f, 1e-45f, 16777217.0f}) {
        eng::KeyValueStore store;
        store.setFloatForKey("k", v);
        EXPECT_EQ(eng::stored::formatNumber(v), store.getStringForKey("k"));
        EXPECT_EQ(*eng::stored::asFloat(eng::stored::kFloat, eng::stored::formatNumber(v)), v);
        const std::string printed = eng::stored::formatNumberByPrintf(v);
        EXPECT_EQ(*eng::stored::asFloat(eng::stored::kFloat, printed), v) << printed;
    }
}

} // namespace
