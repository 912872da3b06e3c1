#include "engine/TextFormat.h"

#include <charconv>
#include <cstdio>

namespace eng {

namespace {

// Formats made of plain text and "%d" alone (every score, count and key of
// the game) are written here, as printf would write them, without its
// machinery; false for any other format, which printf then writes.
bool formatIntegersOnly(const char* format, va_list args, std::string& text)
{
    for (const char* p = format; *p; ++p)
        if (*p == '%' && p[1] != 'd' && p[1] != '%') return false;
    text.clear();
    for (const char* p = format; *p; ++p) {
        if (*p != '%') {
            text.push_back(*p);
        } else if (*++p == '%') {
            text.push_back('%');
        } else {
            char digits[16];
            const auto written = std::to_chars(digits, digits + sizeof digits, va_arg(args, int));
            text.append(digits, written.ptr);
        }
    }
    return true;
}

} // namespace

std::string textFormatV(const char* format, va_list args)
{
    std::string text;
    {
        va_list mine;
        va_copy(mine, args);
        const bool done = formatIntegersOnly(format, mine, text);
        va_end(mine);
        if (done) return text;
    }
    // Most texts fit the stack buffer; a longer one is formatted again in full.
    char buffer[256];
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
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
