#include "engine/TextFormat.h"

#include <cstdio>

namespace eng {

std::string textFormatV(const char* format, va_list args)
{
    // Most texts fit the stack buffer; a longer one is formatted again in full.
    char buffer[256];
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    std::string text;
    if (n < 0) {
        text = format;
    } else if (static_cast<size_t>(n) < sizeof buffer) {
        text.assign(buffer, static_cast<size_t>(n));
    } else {
        text.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(text.data(), text.size(), format, again);
        text.resize(static_cast<size_t>(n));
    }
    va_end(again);
    return text;
}

std::string textFormat(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = textFormatV(format, args);
    va_end(args);
    return text;
}

} // namespace eng
