#include "host/JSONX.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

// The compact writer, except that doubles (only addfloat makes them) are
// written as C's "%g" writes them: six significant digits, no trailing
// zeros, exponent form below 1e-4 and from 1e6 on. to_chars with the
// general format and precision 6 is exactly that, without depending on the
// locale's decimal point.
class FrameWriter : public rapidjson::Writer<rapidjson::StringBuffer> {
public:
    explicit FrameWriter(rapidjson::StringBuffer& out) : Writer(out) {}

    bool Double(double d)
    {
        if (!std::isfinite(d)) return Null(); // JSON has no NaN or infinity
        char text[32];
#if defined(__cpp_lib_to_chars)
        const auto end = std::to_chars(text, text + sizeof text, d, std::chars_format::general, 6);
        const auto length = static_cast<size_t>(end.ptr - text);
#else
        // A C++ library without floating-point to_chars (the browser
        // build's) has only the "C" locale: "%g" writes the same text.
        const int written = std::snprintf(text, sizeof text, "%g", d);
        const auto length = static_cast<size_t>(written > 0 ? written : 0);
#endif
        return RawValue(text, length, rapidjson::kNumberType);
    }
};

std::string_view orEmpty(const char* text)
{
    return text ? std::string_view(text) : "";
}

} // namespace

JSONX::JSONX()
{
    doc_.SetObject();
}

rapidjson::Value JSONX::nameValue(std::string_view name)
{
    // Copied into the document's pool: the caller's text may change or go
    // away before getJSON.
    return rapidjson::Value(name.data(), static_cast<rapidjson::SizeType>(name.size()),
                            doc_.GetAllocator());
}

void JSONX::add(const char* name, const char* value)
{
    add(orEmpty(name), orEmpty(value));
}

void JSONX::add(std::string_view name, std::string_view value)
{
    rapidjson::Value text(value.data(), static_cast<rapidjson::SizeType>(value.size()),
                          doc_.GetAllocator());
    doc_.AddMember(nameValue(name), text, doc_.GetAllocator());
}

void JSONX::addInt(std::string_view name, int value)
{
    doc_.AddMember(nameValue(name), rapidjson::Value(value), doc_.GetAllocator());
}

void JSONX::addfloat(std::string_view name, float value)
{
    doc_.AddMember(nameValue(name), rapidjson::Value(static_cast<double>(value)),
                   doc_.GetAllocator());
}

std::string JSONX::getJSON() const
{
    rapidjson::StringBuffer out;
    FrameWriter writer(out);
    doc_.Accept(writer);
    return std::string(out.GetString(), out.GetSize());
}
