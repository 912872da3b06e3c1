/*
 * Parses the JSON once in the constructor and then hands out members on request, where the typed
 * getters check type and bounds and throw BadInput at the first problem. They find their value
 * through required(), which turns an absent member into an error, while peekText() asks member()
 * directly and reports nothing instead. Both text getters end in textProblem(), base64Text() after
 * decoding, so encoding, control characters and length follow one set of rules. The document is
 * not altered after parsing, so getters may be called repeatedly and in any order.
 */
#include "server/RequestBody.h"

#include "host/base64.h"

#include <cmath>
#include <set>

namespace server {

namespace {

std::string quoted(const char* name)
{
    return std::string("\"") + name + "\"";
}

// Number of code points, or -1 when `text` is not valid UTF-8 (overlong
// forms, surrogates and values past U+10FFFF are invalid).
long utf8Length(std::string_view text)
{
    long count = 0;
    for (std::size_t i = 0; i < text.size(); ++count) {
        const auto c = static_cast<unsigned char>(text[i]);
        int extra;
        std::uint32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return -1;
        }
        // A sequence cut off by the end of the text is refused before its bytes are read. For C3
        // A9 at the start of a two-byte text, 0 + 1 is below 2, so it goes on.
        if (i + extra >= text.size()) return -1;
        for (int k = 1; k <= extra; ++k) {
            const auto d = static_cast<unsigned char>(text[i + k]);
            if ((d & 0xC0) != 0x80) return -1;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Indexed by the number of continuation bytes: the smallest code point that needs that
        // many. C0 AF decodes to 0x2F, below 0x80, and so is refused as overlong.
        static constexpr std::uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
        i += extra + 1;
    }
    return count;
}

// A member name for an error text: at most 32 bytes, printable ASCII.
std::string printableName(const char* name, std::size_t size)
{
    std::string out;
    // A double quote becomes '?' too, since the caller puts the name between quotes.
    for (std::size_t i = 0; i < size && out.size() < 32; ++i)
        out += (name[i] >= 0x20 && name[i] < 0x7F && name[i] != '"') ? name[i] : '?';
    return out;
}

bool strictBase64(std::string_view text)
{
    if (text.size() % 4 != 0) return false;
    std::size_t padding = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '=') {
            // "QQ==" passes, as its first '=' is at index 2 of 4; "Q===" fails at index 1.
            if (i + 2 < text.size()) return false; // only the last two may be padding
            ++padding;
            continue;
        }
        // A letter after padding, as in "QQ=A", is refused here.
        if (padding > 0) return false;
        const bool alphabet = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                              (c >= '0' && c <= '9') || c == '+' || c == '/';
        if (!alphabet) return false;
    }
    return true;
}

} // namespace

std::string textProblem(std::string_view text, TextRule rule)
{
    const long length = utf8Length(text);
    // Must come before the length test below, where -1 cast to an unsigned type would look like a
    // huge length.
    if (length < 0) return "is not UTF-8 text";
    // Going byte by byte is enough: the bytes of a multi-byte character are all 0x80 or above and
    // cannot match a control character.
    for (unsigned char c : text) {
        const bool lineBreak = c == '\n' || c == '\r' || c == '\t';
        if ((c < 0x20 && !(rule.allowLineBreaks && lineBreak)) || c == 0x7F)
            return "holds a control character";
    }
    if (!rule.allowEmpty && length == 0) return "is empty";
    if (static_cast<std::size_t>(length) > rule.maxChars)
        return "is longer than " + std::to_string(rule.maxChars) + " characters";
    return {};
}

RequestBody::RequestBody(std::string_view json)
{
    // The iterative parser keeps its nesting on the heap, so deeply nested input cannot exhaust
    // the call stack.
    doc_.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag>(json.data(),
                                                                                       json.size());
    // The parser would stop at a NUL and take it as the end: bytes after
    // one would pass unread.
    if (doc_.HasParseError() || json.find('\0') != std::string_view::npos)
        throw BadInput("the request body is not valid JSON");
    if (!doc_.IsObject()) throw BadInput("the request body is not a JSON object");
    // A member given twice could be read one way here and another way
    // elsewhere.
    std::set<std::string_view> names;
    // The views point into doc_, which stays unchanged during the loop. Only members of the root
    // object are compared, not those of nested objects.
    for (const auto& m : doc_.GetObject())
        if (!names.insert({m.name.GetString(), m.name.GetStringLength()}).second)
            throw BadInput("the request body has the member \"" +
                           printableName(m.name.GetString(), m.name.GetStringLength()) +
                           "\" twice");
}

const rapidjson::Value* RequestBody::member(const char* name) const
{
    // The pointer leads into doc_ and lives as long as this body. A member holding JSON null is
    // found, so it counts as present and fails later on its type.
    auto it = doc_.FindMember(name);
    return it == doc_.MemberEnd() ? nullptr : &it->value;
}

const rapidjson::Value& RequestBody::required(const char* name) const
{
    const rapidjson::Value* v = member(name);
    if (!v) throw BadInput(quoted(name) + " is missing");
    return *v;
}

std::optional<std::string> RequestBody::peekText(const char* name) const
{
    const rapidjson::Value* v = member(name);
    if (!v || !v->IsString()) return std::nullopt;
    return std::string(v->GetString(), v->GetStringLength());
}

std::string RequestBody::text(const char* name, TextRule rule) const
{
    const rapidjson::Value& v = required(name);
    if (!v.IsString()) throw BadInput(quoted(name) + " must be a text");
    // Copied by length, so an escaped NUL inside the string does not cut it short and
    // textProblem() gets to refuse it.
    std::string value(v.GetString(), v.GetStringLength());
    if (const std::string problem = textProblem(value, rule); !problem.empty())
        throw BadInput(quoted(name) + " " + problem);
    return value;
}

std::string RequestBody::base64Text(const char* name, TextRule rule) const
{
    const rapidjson::Value& v = required(name);
    if (!v.IsString()) throw BadInput(quoted(name) + " must be a text");
    // For a rule of 16 characters the limit below is (64 + 2) / 3 * 4 + 4 = 92 encoded characters:
    // 88 for 64 bytes, plus one spare group of four.
    const std::string_view encoded(v.GetString(), v.GetStringLength());
    // Bounded before decoding: four characters carry at most three bytes,
    // and a character takes at most four bytes.
    if (encoded.size() > (rule.maxChars * 4 + 2) / 3 * 4 + 4 || !strictBase64(encoded))
        throw BadInput(quoted(name) + " is not Base64 of a short text");
    const std::string value = base64::base64_decode(encoded);
    if (const std::string problem = textProblem(value, rule); !problem.empty())
        throw BadInput(quoted(name) + " " + problem);
    return value;
}

std::int64_t RequestBody::integer(const char* name, std::int64_t min, std::int64_t max) const
{
    const rapidjson::Value& v = required(name);
    // Tests how the number was written, not just its value: 5 passes, while 5.0 is parsed as a
    // double and refused, as is anything beyond 64 signed bits.
    if (!v.IsInt64()) throw BadInput(quoted(name) + " must be a whole number");
    const std::int64_t value = v.GetInt64();
    if (value < min || value > max)
        throw BadInput(quoted(name) + " must be from " + std::to_string(min) + " to " +
                       std::to_string(max));
    return value;
}

double RequestBody::number(const char* name, double min, double max) const
{
    const rapidjson::Value& v = required(name);
    if (!v.IsNumber()) throw BadInput(quoted(name) + " must be a number");
    const double value = v.GetDouble();
    // The finite test is needed on its own, because NaN would pass both comparisons.
    if (!std::isfinite(value) || value < min || value > max)
        throw BadInput(quoted(name) + " is out of range");
    return value;
}

} // namespace server
