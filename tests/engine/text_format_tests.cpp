// The text-format helper writes what printf writes, whichever way it takes:
// the integer-only formats of scores and keys, and every other one.
#include "engine/TextFormat.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>

using eng::textFormat;

namespace {

// The reference result. Both numbers are passed whatever the format uses, because printf ignores
// arguments left over once the format is exhausted, so "plain" and "%d" can share one helper.
std::string printfOf(const char* format, int a, int b)
{
    char out[512];
    std::snprintf(out, sizeof out, format, a, b);
    return out;
}

TEST(TextFormat, IntegerFormatsAreWrittenAsPrintfWritesThem)
{
    // "%%d %d" must give "%d 7" for 7: the doubled sign is a literal and takes no argument.
    const char* const formats[] = {"%d",    "X %d",   "%d/%d", "+%d",   "level%d",
                                   "100%%", "%%d %d", "%d%%",  "plain", ""};
    // INT_MIN has no positive counterpart in an int, so a digit writer that simply negates would
    // overflow.
    const int values[][2] = {{0, 0}, {7, -3}, {INT_MAX, INT_MIN}, {-1, 1000000}};
    for (const char* format : formats) {
        for (const auto& v : values) {
            SCOPED_TRACE(std::string(format) + " with " + std::to_string(v[0]));
            EXPECT_EQ(textFormat(format, v[0], v[1]), printfOf(format, v[0], v[1]));
        }
    }
}

TEST(TextFormat, OtherFormatsAndLongTextsGoThroughPrintf)
{
    // An exact tie rounds to the even digit, hence "2" and not "3".
    EXPECT_EQ(textFormat("%.0f", 2.5), "2");
    EXPECT_EQ(textFormat("%5d|%-3d|%x", 42, 7, 255), "   42|7  |ff");
    EXPECT_EQ(textFormat("%s scored %d", "Ann", 12), "Ann scored 12");
    const std::string longText(300, 'a');
    EXPECT_EQ(textFormat("%s%d", longText.c_str(), 9), longText + "9");
}

} // namespace
