// Standard Base64 (RFC 4648 alphabet, "=" padding) for the account fields
// and the score backup sent to the game server.
#pragma once

#include <string>
#include <string_view>

class base64 {
public:
    static const std::string base64_chars;

    // The padded Base64 text of `in_len` bytes; the empty input gives "".
    static std::string base64_encode(unsigned char const* bytes_to_encode, unsigned int in_len);
    static std::string base64_encode(std::string_view bytes);
    // Reads from the start up to the end, the first "=" or the first
    // character outside the alphabet, whichever comes first; what was read
    // is decoded (a final group of 2 or 3 characters gives 1 or 2 bytes, a
    // lone final character gives nothing).
    static std::string base64_decode(std::string_view encoded_string);
};
