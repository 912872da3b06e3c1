/*
 * Turns bytes into padded Base64 text and reads such text back. Encoding splits 24-bit groups into
 * four indexes into base64_chars; decoding maps characters back through kDecode, a table computed
 * at compile time, and regroups their bits. Both directions therefore depend on the same 64
 * characters in the same order.
 */
#include "host/base64.h"

#include <array>

const std::string base64::base64_chars =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

namespace {

// Value of each alphabet character; -1 for every other byte.
constexpr std::array<int, 256> decodeTable()
{
    std::array<int, 256> table{};
    table.fill(-1);
    // Spelled out again because a constant expression cannot read the runtime string base64_chars;
    // the two must stay equal.
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(alphabet[i])] = i;
    return table;
}

constexpr std::array<int, 256> kDecode = decodeTable();

} // namespace

std::string base64::base64_encode(unsigned char const* bytes_to_encode, unsigned int in_len)
{
    std::string out;
    // Four characters per started group of three: 4 bytes give (4 + 2) / 3 * 4 = 8.
    out.reserve((static_cast<size_t>(in_len) + 2) / 3 * 4);
    unsigned int i = 0;
    for (; i + 3 <= in_len; i += 3) {
        // For "Man", v is 0x4D616E, which splits into 19, 22, 5 and 46: "TWFu".
        const unsigned v =
            (bytes_to_encode[i] << 16) | (bytes_to_encode[i + 1] << 8) | bytes_to_encode[i + 2];
        out += base64_chars[(v >> 18) & 63];
        out += base64_chars[(v >> 12) & 63];
        out += base64_chars[(v >> 6) & 63];
        out += base64_chars[v & 63];
    }
    const unsigned rest = in_len - i;
    if (rest > 0) {
        // Missing bytes count as zero bits: "M" gives "TQ==", "Ma" gives "TWE=".
        unsigned v = bytes_to_encode[i] << 16;
        if (rest == 2) v |= bytes_to_encode[i + 1] << 8;
        out += base64_chars[(v >> 18) & 63];
        out += base64_chars[(v >> 12) & 63];
        out += rest == 2 ? base64_chars[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string base64::base64_encode(std::string_view bytes)
{
    return base64_encode(reinterpret_cast<const unsigned char*>(bytes.data()),
                         static_cast<unsigned int>(bytes.size()));
}

std::string base64::base64_decode(std::string_view encoded_string)
{
    std::string out;
    out.reserve(encoded_string.size() / 4 * 3 + 2);
    unsigned group = 0; // bits gathered so far
    int count = 0;      // characters in the current group
    for (unsigned char c : encoded_string) {
        const int value = kDecode[c];
        if (value < 0) break; // "=", or anything outside the alphabet, ends the text
        group = (group << 6) | static_cast<unsigned>(value);
        if (++count == 4) {
            out += static_cast<char>((group >> 16) & 0xFF);
            out += static_cast<char>((group >> 8) & 0xFF);
            out += static_cast<char>(group & 0xFF);
            group = 0;
            count = 0;
        }
    }
    // Two characters hold 12 bits, of which the low 4 are filler: "TQ" gives 1232, and 1232 >> 4
    // is 77, "M".
    if (count == 2) {
        out += static_cast<char>((group >> 4) & 0xFF);
    } else if (count == 3) {
        out += static_cast<char>((group >> 10) & 0xFF);
        out += static_cast<char>((group >> 2) & 0xFF);
    }
    return out;
}
