// The request writer and the reply envelope: exact output bytes.
#include "host/JSONX.h"
#include "host/ReplyEnvelope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

// Pins the exact text that the JSON writer and the reply envelope produce, and how a reply is read
// back. The writer tests build a JSONX object member by member and compare the finished string.
// The float tests cut the number out of a one-member object with floatMember, and the large sample
// takes the C library's %g text from percentG as its reference. The reply tests mostly pass the
// output of makeReplyEnvelope to ServerReply::fromEnvelope, so a body must survive being escaped
// into a JSON string and decoded again. The tests share no state, so their order doesn't matter.
std::string percentG(double value)
{
    // %g keeps six significant digits, so even a double such as -1.79769e+308 needs only 13
    // characters plus the terminator.
    char text[64];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// Relies on a single member with a one-letter name: {"v":0.1} has 9 characters, so substr(5, 3)
// leaves 0.1.
std::string floatMember(float value)
{
    JSONX json;
    json.addfloat("v", value);
    const std::string out = json.getJSON();
    return out.substr(5, out.size() - 6); // strip {"v": and }
}

TEST(JSONX, EmptyObjectIsTwoBraces)
{
    EXPECT_EQ(JSONX().getJSON(), "{}");
}

TEST(JSONX, MembersInOrderWithoutSpacesAndDuplicatesKept)
{
    JSONX json;
    json.add("uid", "player one");
    json.addInt("n", -5);
    json.add("uid", "again");
    json.addInt("big", 2147483647);
    // Written as a subtraction because 2147483648 doesn't fit an int, so negating that literal
    // would give a wider type.
    json.addInt("small", -2147483647 - 1);
    json.addfloat("f", 1234.5f);
    EXPECT_EQ(json.getJSON(), R"({"uid":"player one","n":-5,"uid":"again","big":2147483647,)"
                              R"("small":-2147483648,"f":1234.5})");
}

TEST(JSONX, EscapesOnlyQuoteBackslashAndControlBytes)
{
    struct Case {
        std::string in;
        std::string out;
    };
    // The input with a NUL byte passes its length, 3; built from the literal alone, the string
    // would end before its first byte and test nothing.
    const Case cases[] = {
        {"say \"hi\"", R"(say \"hi\")"},
        {"a\\b", R"(a\\b)"},
        {"line\nnext", R"(line\nnext)"},
        {"\b\t\f\r", R"(\b\t\f\r)"},
        {std::string("\x00\x01\x1f", 3), R"(\u0000\u0001\u001F)"},
        {"\x0b\x1b", R"(\u000B\u001B)"},
        {"a/b", "a/b"},   // the slash stays
        {"\x7f", "\x7f"}, // DEL is not a control byte here
        {"gr\xc3\xbc\xc3\x9f \xf0\x9f\x98\x80", "gr\xc3\xbc\xc3\x9f \xf0\x9f\x98\x80"},
        {"\xff\xfe raw", "\xff\xfe raw"}, // bytes above 0x7F copied as they are
    };
    for (const auto& c : cases) {
        JSONX json;
        json.add("k", c.in);
        EXPECT_EQ(json.getJSON(), "{\"k\":\"" + c.out + "\"}") << "input: " << c.in;
    }
    // Names follow the same rules.
    JSONX named;
    named.add("a\"b\n", "v");
    EXPECT_EQ(named.getJSON(), R"({"a\"b\n":"v"})");
}

TEST(JSONX, EveryControlByteHasItsEscape)
{
    for (int b = 0; b < 0x20; ++b) {
        JSONX json;
        // The count-and-character constructor keeps byte 0 as a real one-byte text.
        json.add("k", std::string(1, static_cast<char>(b)));
        const char* shortForm = nullptr;
        switch (b) {
        case 0x08:
            shortForm = "\\b";
            break;
        case 0x09:
            shortForm = "\\t";
            break;
        case 0x0A:
            shortForm = "\\n";
            break;
        case 0x0C:
            shortForm = "\\f";
            break;
        case 0x0D:
            shortForm = "\\r";
            break;
        }
        char longForm[8];
        std::snprintf(longForm, sizeof longForm, "\\u%04X", b);
        EXPECT_EQ(json.getJSON(),
                  std::string("{\"k\":\"") + (shortForm ? shortForm : longForm) + "\"}")
            << "byte " << b;
    }
}

TEST(JSONX, CopiesTheTextsItIsGiven)
{
    JSONX json;
    {
        std::string name = "email";
        std::string value = "someone@example.org";
        json.add(name, value);
        char buffer[16];
        std::strcpy(buffer, "city");
        json.add(buffer, buffer);
        name.assign(64, 'x'); // reallocates and overwrites the old texts
        value.assign(64, 'y');
        std::memset(buffer, 'z', sizeof buffer - 1);
    } // and the originals are gone
    EXPECT_EQ(json.getJSON(), R"({"email":"someone@example.org","city":"city"})");
}

TEST(JSONX, NullTextsCountAsEmpty)
{
    JSONX json;
    // The member is still written, with an empty string as its value, rather than dropped or
    // written as null.
    json.add("k", static_cast<const char*>(nullptr));
    EXPECT_EQ(json.getJSON(), R"({"k":""})");
}

TEST(JSONX, AddfloatWritesLikePercentG)
{
    // The rows sit on both sides of the points where %g changes form: 999999 and 0.0001 stay
    // plain, while 1000000 and 0.00001 take an exponent. 1234567 shows the rounding to six digits,
    // and 1.4e-45f is the smallest subnormal float.
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {0.0f, "0"},
        {-0.0f, "-0"},
        {1234.5f, "1234.5"},
        {1234567.0f, "1.23457e+06"},
        {1000000.0f, "1e+06"},
        {999999.0f, "999999"},
        {0.0001f, "0.0001"},
        {0.00001f, "1e-05"},
        {-2.5f, "-2.5"},
        {0.1f, "0.1"},
        {100.0f, "100"},
        {3.4028235e38f, "3.40282e+38"},
        {1.4e-45f, "1.4013e-45"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(floatMember(c.value), c.text) << c.text;
}

TEST(JSONX, AddfloatMatchesPrintfOnALargeSample)
{
    // Random bit patterns cover every exponent, including subnormals;
    // together with negated values and decimal-looking values near the
    // switch to exponent form.
    std::mt19937 rng(20240601);
    int checked = 0;
    for (int i = 0; i < 200000; ++i) {
        uint32_t bits = rng();
        float value;
        std::memcpy(&value, &bits, sizeof value);
        // One pattern in 256 has the exponent of an infinity or NaN, and addfloat writes those as
        // null, unlike printf.
        if (!std::isfinite(value)) continue;
        ASSERT_EQ(floatMember(value), percentG(value)) << "bits " << std::hex << bits;
        ++checked;
    }
    // This range crosses one million, where %g switches to an exponent; scaled by 1e-10 it reaches
    // 2e-4 and so crosses the lower switch at 1e-4.
    std::uniform_real_distribution<float> near(-2e6f, 2e6f);
    for (int i = 0; i < 50000; ++i) {
        const float value = near(rng);
        ASSERT_EQ(floatMember(value), percentG(value));
        const float tiny = value * 1e-10f;
        ASSERT_EQ(floatMember(tiny), percentG(tiny));
    }
    // About 199200 of the 200000 patterns should be finite, so a lower count would mean that the
    // loop skipped values it should compare.
    EXPECT_GT(checked, 190000);
}

TEST(JSONX, NonFiniteFloatsKeepTheBodyValidJson)
{
    // JSON has no spelling for NaN or infinity. The integer that follows shows that the separators
    // stay right after a null.
    JSONX json;
    json.addfloat("nan", std::numeric_limits<float>::quiet_NaN());
    json.addfloat("inf", std::numeric_limits<float>::infinity());
    json.addInt("after", 1);
    EXPECT_EQ(json.getJSON(), R"({"nan":null,"inf":null,"after":1})");
}

TEST(ReplyEnvelope, HoldsCommandThenDataAsAJsonString)
{
    // The data member is a string, not a nested object: each quote in the body gains a backslash,
    // and the single backslash in a\b is doubled.
    EXPECT_EQ(makeReplyEnvelope("login", R"({"status":"success","note":"a\b"})"),
              R"({"command":"login","data":"{\"status\":\"success\",\"note\":\"a\\b\"}"})");
}

TEST(ReplyEnvelope, ReceiverReadsBodyBackUnchanged)
{
    // The body has escapes of its own as well as raw control bytes after its closing brace.
    // Decoding must remove just the layer that the envelope added, or the inner \" would lose its
    // backslash.
    const std::string body = "{\"status\":\"success\",\"x\":\"\\\"q\\\" \\\\ \"}\n\t\x01";
    const ServerReply reply = ServerReply::fromEnvelope(makeReplyEnvelope("profile", body));
    EXPECT_EQ(reply.command, "profile");
    EXPECT_EQ(reply.data, body);
}

TEST(ServerReply, StatusAndErrorOfTheBody)
{
    // Success depends on the body alone: the last row has no command and still succeeds. A status
    // that isn't a string, a body that isn't an object and an unreadable envelope all leave the
    // status empty instead of failing the call.
    const struct {
        std::string envelope;
        std::string command, status, error;
        bool success;
    } cases[] = {
        {makeReplyEnvelope("login", R"({"status":"success"})"), "login", "success", "", true},
        {makeReplyEnvelope("login", R"({"status":"failed","error":"bad pwd"})"), "login", "failed",
         "bad pwd", false},
        {makeReplyEnvelope("login", "not json"), "login", "", "", false},
        {makeReplyEnvelope("login", R"({"status":1})"), "login", "", "", false},
        {makeReplyEnvelope("login", R"(["success"])"), "login", "", "", false},
        {"garbage", "", "", "", false},
        {R"({"data":"{\"status\":\"success\"}"})", "", "success", "", true},
    };
    for (const auto& c : cases) {
        const ServerReply reply = ServerReply::fromEnvelope(c.envelope);
        EXPECT_EQ(reply.command, c.command) << c.envelope;
        EXPECT_EQ(reply.status, c.status) << c.envelope;
        EXPECT_EQ(reply.error, c.error) << c.envelope;
        EXPECT_EQ(reply.succeeded(), c.success) << c.envelope;
    }
}

TEST(ServerReply, DeeplyNestedBodiesDoNotExhaustTheStack)
{
    // A parser that recursed once per bracket would need 500000 nested calls here. The body must
    // still be handed over whole in data.
    const std::string deep = std::string(500000, '[') + std::string(500000, ']');
    const ServerReply arrays = ServerReply::fromEnvelope(makeReplyEnvelope("topscores", deep));
    EXPECT_EQ(arrays.data, deep);
    EXPECT_FALSE(arrays.succeeded());
    std::string objects;
    for (int i = 0; i < 200000; ++i)
        objects += "{\"a\":";
    // These 200000 objects are never closed, so the text is both deep and incomplete, and no
    // status can be read from it.
    const ServerReply open = ServerReply::fromEnvelope(makeReplyEnvelope("topscores", objects));
    EXPECT_EQ(open.status, "");
}

} // namespace
