/*
 * Picks a decoder by the normalised encoding name and writes the plain bytes to `out`, holding
 * both the plain and the zlib path to `maxBytes`. After any result but Done, `out` may hold
 * leftovers of the attempt, so it is to be read only after Done.
 */
#include "server/BodyDecoding.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>

namespace server {

namespace {

std::string lowerTrimmed(std::string_view text)
{
    std::string out;
    for (char c : text)
        if (c != ' ' && c != '\t')
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

BodyDecoding inflateBody(std::string_view body, int windowBits, std::size_t maxBytes,
                         std::string& out)
{
    z_stream zs{};
    if (inflateInit2(&zs, windowBits) != Z_OK) return BodyDecoding::Malformed;
    // One byte more than allowed tells a body that is too large.
    out.assign(maxBytes + 1, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data()));
    zs.avail_in = static_cast<uInt>(body.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    const int result = inflate(&zs, Z_FINISH);
    // With `maxBytes` 10 the buffer has 11 bytes, and 11 produced means too large. That test
    // precedes the one for Z_STREAM_END, since a stream stopped by a full buffer would otherwise
    // be reported as malformed.
    const std::size_t produced = out.size() - zs.avail_out;
    const bool rest = zs.avail_in != 0;
    inflateEnd(&zs);
    if (produced > maxBytes) return BodyDecoding::TooLarge;
    if (result != Z_STREAM_END || rest) return BodyDecoding::Malformed;
    out.resize(produced);
    out.shrink_to_fit();
    return BodyDecoding::Done;
}

} // namespace

BodyDecoding decodeBody(std::string_view encoding, std::string_view body, std::size_t maxBytes,
                        std::string& out)
{
    const std::string name = lowerTrimmed(encoding);
    if (name.empty() || name == "identity") {
        if (body.size() > maxBytes) return BodyDecoding::TooLarge;
        out.assign(body);
        return BodyDecoding::Done;
    }
    // Adding 16 to the window bits makes zlib expect a gzip wrapper.
    if (name == "gzip" || name == "x-gzip") return inflateBody(body, 16 + MAX_WBITS, maxBytes, out);
    if (name == "deflate") return inflateBody(body, MAX_WBITS, maxBytes, out);
    return BodyDecoding::Unsupported;
}

} // namespace server
