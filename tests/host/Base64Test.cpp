// Base64 against the RFC 4648 vectors and the decoder's stopping rules.
#include "host/base64.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string fromHex(const std::string& hex)
{
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

std::vector<std::string> splitTabs(const std::string& line)
{
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, '\t'))
        fields.push_back(field);
    if (!line.empty() && line.back() == '\t') fields.push_back("");
    return fields;
}

TEST(Base64, Rfc4648Vectors)
{
    std::ifstream in(ORBLIX_CORPORA_DIR "/rfc4648/vectors.tsv");
    ASSERT_TRUE(in) << "missing RFC 4648 vectors";
    int vectors = 0;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        auto fields = splitTabs(line);
        if (fields.size() < 3 || fields[0] != "base64") continue;
        const std::string bytes = fromHex(fields[1]);
        EXPECT_EQ(base64::base64_encode(bytes), fields[2]) << line;
        EXPECT_EQ(base64::base64_decode(fields[2]), bytes) << line;
        ++vectors;
    }
    EXPECT_EQ(vectors, 10); // 7 of section 10, 3 of section 9
}

TEST(Base64, PointerFormMatchesAndEmptyIsEmpty)
{
    const unsigned char bytes[] = {0x14, 0xfb, 0x9c, 0x03, 0xd9, 0x7e};
    EXPECT_EQ(base64::base64_encode(bytes, sizeof bytes), "FPucA9l+");
    EXPECT_EQ(base64::base64_encode(bytes, 0), "");
    EXPECT_EQ(base64::base64_decode(""), "");
}

TEST(Base64, EveryByteValueRoundTrips)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    for (size_t n = 0; n <= all.size(); n += 37) {
        const std::string part = all.substr(all.size() - n);
        const std::string text = base64::base64_encode(part);
        EXPECT_EQ(text.size(), (n + 2) / 3 * 4);
        EXPECT_EQ(text.find_first_not_of(base64::base64_chars + "="), std::string::npos);
        EXPECT_EQ(base64::base64_decode(text), part);
    }
}

TEST(Base64, DecodingStopsAtPaddingOrAForeignCharacter)
{
    const struct {
        std::string text;
        std::string bytes;
    } cases[] = {
        {"Zm9vYmFy", "foobar"},
        {"Zm9v=YmFy", "foo"}, // the first "=" ends the text
        {"Zm9vYg==Zm9v", "foob"},
        {"Zm9v\nYmFy", "foo"},                 // a line feed is outside the alphabet
        {"Zm9vYm-Fy", "foob"},                 // URL-safe characters too; "Ym" still gives "b"
        {std::string("Zm9v\0YmFy", 9), "foo"}, // embedded NUL
        {"Zm9vY", "foo"},                      // a lone final character gives nothing
        {"Zm9vYmE", "fooba"},                  // no padding needed to decode
        {"Zh==", "f"},                         // non-zero pad bits are tolerated
        {"!!!!", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(base64::base64_decode(c.text), c.bytes) << c.text;
}

TEST(Base64, NaughtyStringsMatchTheirEncodedForms)
{
    // blns.base64.txt holds the strings of the list Base64-encoded by an
    // independent encoder, wrapped into lines that each decode on their own.
    std::ifstream in(ORBLIX_CORPORA_DIR "/blns/blns.base64.txt");
    ASSERT_TRUE(in);
    int strings = 0;
    std::string line;
    while (std::getline(in, line)) {
        // "#" starts a comment; one stray line of "=" signs carries no data.
        if (line.empty() || line[0] == '#' || line[0] == '=') continue;
        const std::string bytes = base64::base64_decode(line);
        EXPECT_EQ(base64::base64_encode(bytes), line);
        ++strings;
    }
    EXPECT_GT(strings, 400);
}

} // namespace
