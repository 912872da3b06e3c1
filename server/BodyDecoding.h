// Request bodies sent compressed (Content-Encoding gzip or deflate) are
// inflated with a bound on the inflated size, so a small body cannot grow
// into a large one in memory.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace server {

enum class BodyDecoding {
    Done,        // `out` holds the body
    TooLarge,    // it inflates past the bound
    Malformed,   // not a whole stream of that encoding, or bytes after it
    Unsupported, // an encoding the server does not take
};

// Decodes `body` sent with the Content-Encoding `encoding` ("" and
// "identity": as it is) into `out`, of at most `maxBytes`.
BodyDecoding decodeBody(std::string_view encoding, std::string_view body, std::size_t maxBytes,
                        std::string& out);

} // namespace server
