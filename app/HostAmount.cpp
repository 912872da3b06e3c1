/*
 * Scans the text once, from left to right, as spaces, digits, spaces, and accepts it only if that
 * scan ends exactly at the end of the text.
 */
#include "app/HostAmount.h"

#include <cctype>
#include <climits>

int hostAmount(const std::optional<std::string>& text)
{
    if (!text) return 0;
    const std::string& s = *text;
    size_t i = 0;
    auto skipSpaces = [&] {
        while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i])))
            ++i;
    };
    skipSpaces();
    long long value = 0;
    size_t digits = 0;
    // Once value passes INT_MAX it stops growing, so a very long number cannot overflow long long,
    // while i still moves past its remaining digits.
    for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i, ++digits)
        if (value <= INT_MAX) value = value * 10 + (s[i] - '0');
    skipSpaces();
    if (digits == 0 || i != s.size() || value <= 0) return 0;
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}
