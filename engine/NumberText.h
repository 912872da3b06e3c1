// Numbers read from text that a person typed (command lines, settings):
// the whole text must be the number. No spaces around it, no '+', no
// words after it ("1x"), within the type's range; a '-' only where the
// type is signed. Decimals are plain ("2", "0.5", "1e-3"): never "inf",
// "nan" or hexadecimal.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <system_error>

namespace eng {

template <class T> bool parseWholeNumber(const std::string& text, T& out)
{
    if (text.empty() || text[0] == '+') return false;
    const char* end = text.data() + text.size();
    T v{};
    const auto [ptr, ec] = std::from_chars(text.data(), end, v);
    if (ec != std::errc() || ptr != end) return false;
    out = v;
    return true;
}

inline bool parseDecimal(const std::string& text, double& out)
{
    if (text.empty() || text.find_first_not_of("0123456789.eE-") != std::string::npos) return false;
    const char* end = text.data() + text.size();
    double v = 0;
#if defined(__cpp_lib_to_chars)
    const auto [ptr, ec] = std::from_chars(text.data(), end, v);
    if (ec != std::errc() || ptr != end || !std::isfinite(v)) return false;
#else
    // A C++ library without floating-point from_chars (the browser
    // build's): strtod reads the same plain decimals in the "C" locale, the
    // only one such a program has.
    char* stop = nullptr;
    v = std::strtod(text.c_str(), &stop);
    if (stop != end || !std::isfinite(v)) return false;
#endif
    out = v;
    return true;
}

} // namespace eng
