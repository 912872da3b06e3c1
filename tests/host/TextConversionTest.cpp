// Texts crossing the boundary: UTF-8 byte strings on the game's side, host
// strings on the other. Malformed input on either side must not crash and
// must come out as U+FFFD, never as bytes that break the text around it.
#include "HostTestSupport.h"

#include "host/HostVM.h"
#include "host/javaInvoke.h"

#include <thread>

namespace {

using eng::utf16ToUtf8;
using eng::utf8ToUtf16;

TEST(Utf8ToUtf16, WellFormedTextIsExact)
{
    const struct {
        std::string utf8;
        std::u16string utf16;
    } cases[] = {
        {"", u""},
        {"plain", u"plain"},
        {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        {"\xc3\xa9\xe2\x82\xac", u"\u00e9\u20ac"},
        {"\xf0\x9f\x98\x80", u"\U0001F600"},
        {"\xf4\x8f\xbf\xbf", u"\U0010FFFF"},
        {"\xef\xbb\xbf\xef\xbf\xbe", u"\uFEFF\uFFFE"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf8ToUtf16(c.utf8), c.utf16) << c.utf8;
        EXPECT_EQ(utf16ToUtf8(c.utf16), c.utf8) << c.utf8;
    }
}

TEST(Utf8ToUtf16, EachMalformedSequenceBecomesOneReplacement)
{
    const struct {
        std::string bytes;
        std::u16string out;
        const char* why;
    } cases[] = {
        {"\xff", u"\uFFFD", "byte that never starts a sequence"},
        {"\x80z", u"\uFFFDz", "stray continuation byte"},
        {"\xc3", u"\uFFFD", "truncated at the end"},
        {"\xe2\x82z", u"\uFFFDz", "truncated before a letter"},
        {"\xc0\x80", u"\uFFFD\uFFFD", "modified UTF-8 NUL is overlong here"},
        {"\xe0\x80\xaf", u"\uFFFD\uFFFD\uFFFD", "overlong three-byte form"},
        {"\xed\xa0\x80", u"\uFFFD\uFFFD\uFFFD", "encoded surrogate (CESU)"},
        {"\xed\xa0\xbd\xed\xb8\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD", "surrogate pair"},
        {"\xf4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD", "above U+10FFFF"},
        {"\xf0\x9f\x98", u"\uFFFD", "truncated four-byte form"},
        {"a\xf0\x9f\x98\xc3\xa9", u"a\uFFFD\u00e9", "truncated, then valid"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(utf8ToUtf16(c.bytes), c.out) << c.why;
}

TEST(Utf16ToUtf8, UnpairedSurrogatesBecomeReplacements)
{
    EXPECT_EQ(utf16ToUtf8(u"\xD800"), "\xef\xbf\xbd");
    EXPECT_EQ(utf16ToUtf8(u"a\xDC00z"), "a\xef\xbf\xbdz");
    EXPECT_EQ(utf16ToUtf8(std::u16string(u"\xDC00\xD800", 2)), "\xef\xbf\xbd\xef\xbf\xbd");
    EXPECT_EQ(utf16ToUtf8(std::u16string(u"\xD83D", 1) + u"\U0001F600"),
              "\xef\xbf\xbd\xf0\x9f\x98\x80");
}

TEST(Utf8ToUtf16, EveryTwoByteStringSurvivesTheRoundTrip)
{
    // Whatever comes in, what goes back out is valid UTF-8 that decodes to
    // the same units: no byte pattern trips the converters.
    for (int a = 0; a < 256; ++a) {
        for (int b = 0; b < 256; ++b) {
            const std::string bytes{static_cast<char>(a), static_cast<char>(b), '\xe2', '\x82'};
            const std::u16string units = utf8ToUtf16(bytes);
            const std::string back = utf16ToUtf8(units);
            ASSERT_EQ(utf8ToUtf16(back), units);
            ASSERT_EQ(utf16ToUtf8(utf8ToUtf16(back)), back);
        }
    }
}

class HostTextTest : public hosttest::HostFixture {};

TEST_F(HostTextTest, TextArgumentsReachTheHostIntact)
{
    const struct {
        std::string bytes;
        std::string seenByHost; // UTF-8 as Java encodes the string it got
    } cases[] = {
        {"{\"name\":\"J\xc3\xbcrgen \xf0\x9f\x98\x80\"}",
         "{\"name\":\"J\xc3\xbcrgen \xf0\x9f\x98\x80\"}"},
        {std::string("nul\0inside", 10), std::string("nul\0inside", 10)},
        {"bad \xff\xfe end", "bad \xef\xbf\xbd\xef\xbf\xbd end"},
        {"cesu \xed\xa0\x80", "cesu \xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
        {"", ""},
    };
    for (const auto& c : cases) {
        javaInvoke::executeHTTPRequest("cmd", "/p", c.bytes);
        EXPECT_EQ(hosttest::lastArgUtf8(1), c.seenByHost);
    }
    javaInvoke::executeHTTPRequest("cmd", "/p", "\xf0\x9f\x98\x80");
    EXPECT_EQ(hosttest::lastArgUnits(1), u"\U0001F600"); // one pair, not modified UTF-8 halves
}

TEST_F(HostTextTest, HostTextsReachTheGameIntact)
{
    hosttest::setHostString("fileDir", "/data/\xc3\xa9t\xc3\xa9/\xf0\x9f\x98\x80");
    EXPECT_EQ(javaInvoke::getFileDir(), "/data/\xc3\xa9t\xc3\xa9/\xf0\x9f\x98\x80");
    hosttest::setHostString("price", std::string("1\0002", 3));
    EXPECT_EQ(javaInvoke::getPrice(), std::string("1\0002", 3));
}

TEST_F(HostTextTest, MalformedHostTextsCannotCrashTheBridge)
{
    JNIEnv* env = hosttest::env();
    // Lone surrogates: legal in a host string, not representable in UTF-8.
    jstring lone = hosttest::javaString(std::u16string(u"r\xD800k/\xDFFF", 5));
    hosttest::callBack("ApiRankUpdate", lone);
    env->DeleteLocalRef(lone);
    ASSERT_EQ(posted_.size(), 1u);
    EXPECT_EQ(posted_[0].object, "r\xef\xbf\xbdk/\xef\xbf\xbd");

    // Strings made from bytes that are not modified UTF-8 at all.
    const char* garbage[] = {"\xff\xfe\xfd", "\xc0", "\xed\xa0\x80", "\xf8\x88\x80\x80\x80",
                             "ok\xe2\x82"};
    for (const char* bytes : garbage) {
        posted_.clear();
        jstring made = env->NewStringUTF(bytes);
        if (!made) {
            env->ExceptionClear();
            continue; // the machine refused it; nothing reaches the bridge
        }
        hosttest::callBack("ApiResponse", made);
        env->DeleteLocalRef(made);
        ASSERT_EQ(posted_.size(), 1u);
        const std::string text = posted_[0].object.value_or("");
        EXPECT_EQ(utf16ToUtf8(utf8ToUtf16(text)), text) << "posted text is valid UTF-8";
    }

    // A null host string is the empty text.
    posted_.clear();
    hosttest::callBack("ApiRankUpdate", static_cast<jstring>(nullptr));
    ASSERT_EQ(posted_.size(), 1u);
    EXPECT_EQ(posted_[0].object, "");
}

TEST_F(HostTextTest, AnotherThreadIsAttachedAndStaysAttached)
{
    bool attachedAfter = false;
    std::thread worker([&] {
        javaInvoke::showGames(7);
        JNIEnv* env = nullptr;
        attachedAfter =
            hosttest::vm()->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_4) == JNI_OK;
        // The bridge never detaches; the test's own thread cleans up.
        hosttest::vm()->DetachCurrentThread();
    });
    worker.join();
    EXPECT_TRUE(attachedAfter);
    EXPECT_EQ(hosttest::takeCalls(), std::vector<std::string>{"showGames(7)"});
}

} // namespace
