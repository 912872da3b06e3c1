/*
 * Turns numbers into texts and stored (type, text) pairs back into values. The numeric and bool
 * getters rest on numberOf, which settles bools and the texts "true" and "false" before parsing
 * anything else as a number. asInteger, asFloat and asBool then narrow that double, and an empty
 * result passes up as it is.
 */
#include "engine/StoredValue.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace eng::stored {
namespace {

// The fewest "%g" digits that read back to the same value.
template <class T> std::string shortestByPrintf(T v)
{
    char buf[64];
    if (!std::isfinite(v)) {
        std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
        return buf;
    }
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(v));
        // Compared after narrowing to T: 0.1f widens to 0.10000000149..., yet "0.1" already
        // narrows back to the same float, so one digit is enough.
        if (static_cast<T>(std::strtod(buf, nullptr)) == v) break;
    }
    return buf;
}

template <class T> std::string shortest(T v)
{
#if defined(__cpp_lib_to_chars)
    char buf[64];
    const auto result = std::to_chars(buf, buf + sizeof buf, v);
    // to_chars writes no terminating zero, so the end pointer it returns sets the length.
    return std::string(buf, result.ptr);
#else
    return shortestByPrintf(v);
#endif
}

// The whole text as a number, or nothing ("12abc" and "" are not numbers).
std::optional<double> parseNumber(const std::string& text)
{
    if (text.empty()) return std::nullopt;
    const char* begin = text.c_str();
    char* end = nullptr;
    double v = std::strtod(begin, &end);
    if (end == begin || *end != '\0') return std::nullopt;
    return v;
}

std::optional<long long> parseInteger(const std::string& text)
{
    if (text.empty()) return std::nullopt;
    const char* begin = text.c_str();
    char* end = nullptr;
    // strtoll sets errno on overflow but never clears it, so an older ERANGE would reject a good
    // number.
    errno = 0;
    long long v = std::strtoll(begin, &end, 10);
    if (end == begin || *end != '\0' || errno == ERANGE) return std::nullopt;
    return v;
}

// Saturates instead of overflowing; NaN has no integer value.
std::optional<int> toInt(double v)
{
    if (std::isnan(v)) return std::nullopt;
    // The limits come before the cast, which is undefined for a double outside int's range;
    // infinities stop here too. What remains is cut towards zero, so -2.9 gives -2.
    if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(v);
}

// The stored value read as a number, whatever type it was stored as.
std::optional<double> numberOf(const std::string& type, const std::string& text)
{
    if (type == kBool) return text == "1" ? 1.0 : 0.0;
    if (type == kText) {
        if (text == "true") return 1.0;
        if (text == "false") return 0.0;
    }
    return parseNumber(text);
}

} // namespace

std::string formatNumber(double v)
{
    return shortest(v);
}

std::string formatNumber(float v)
{
    return shortest(v);
}

std::string formatNumberByPrintf(double v)
{
    return shortestByPrintf(v);
}

std::string formatNumberByPrintf(float v)
{
    return shortestByPrintf(v);
}

std::optional<int> asInteger(const std::string& type, const std::string& text)
{
    if (type == kInt || type == kText) {
        // "3000000000" parses here and saturates to INT_MAX. "12.7" fails as an integer and falls
        // through to numberOf, which gives 12.
        if (auto v = parseInteger(text)) return *toInt(static_cast<double>(*v));
    }
    auto v = numberOf(type, text);
    return v ? toInt(*v) : std::nullopt;
}

std::optional<double> asDouble(const std::string& type, const std::string& text)
{
    return numberOf(type, text);
}

std::optional<float> asFloat(const std::string& type, const std::string& text)
{
    auto v = numberOf(type, text);
    if (!v) return std::nullopt;
    return static_cast<float>(*v);
}

std::optional<bool> asBool(const std::string& type, const std::string& text)
{
    auto v = numberOf(type, text);
    // NaN differs from 0 and would otherwise read as true.
    if (!v || std::isnan(*v)) return std::nullopt;
    return *v != 0;
}

std::string asString(const std::string& type, const std::string& text)
{
    if (type == kBool) return text == "1" ? "true" : "false";
    return text;
}

} // namespace eng::stored
