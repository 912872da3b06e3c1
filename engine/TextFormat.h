// printf-style text into a std::string, of any length: the one helper for
// the labels, keys and messages that numbers are written into.
#pragma once

#include <cstdarg>
#include <string>

namespace eng {

// A broken format gives the format itself.
std::string textFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string textFormatV(const char* format, va_list args);

} // namespace eng
