// Reading JSON from outside: nesting deeper than the game reads is refused
// before parsing; brackets inside strings are text, not nesting.
#include "host/JsonText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string nested(int depth)
{
    return std::string(static_cast<size_t>(depth), '[') +
           std::string(static_cast<size_t>(depth), ']');
}

TEST(JsonText, NestingBeyondTheLimitIsRefusedAndStringsDoNotCount)
{
    const struct {
        const char* what;
        std::string text;
        bool parsed;
    } cases[] = {
        {"a flat reply", R"({"status":"success","list":[{"name":"A"}]})", true},
        {"at the limit", nested(kMaxJsonDepth), true},
        {"one past it", nested(kMaxJsonDepth + 1), false},
        {"300000 deep", nested(300000), false},
        {"brackets in a string", R"({"name":"[[[[\"[[[{{{{"})" + std::string(), true},
        {"not JSON", "{\"a\":", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        rapidjson::Document doc;
        EXPECT_EQ(parseJson(doc, c.text), c.parsed);
        if (!c.parsed) {
            EXPECT_TRUE(doc.IsNull());
        }
    }
    EXPECT_EQ(jsonDepth(R"({"a":"]]]","b":[{"c":"[\"[["}]})"), 3);
}

} // namespace
