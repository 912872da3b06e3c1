/*
 * Turns the page's query text into start options. pageQuery copies the text out of the browser,
 * and parsePageOptions cuts it into name=value pairs, decodes both halves and keeps a known name's
 * value only if it passes its check. An option that is absent or refused stays unset.
 */
#include "web/PageOptions.h"

#include "app/StartScreens.h"
#include "engine/Log.h"
#include "engine/NumberText.h"
#include "puzzle/Gamelogic.h"

#include <emscripten/emscripten.h>

#include <cctype>
#include <cstdlib>

namespace web {
namespace {

constexpr const char* kTag = "PageOptions";

// %XX and '+' decoded; anything malformed is kept as it stands.
std::string decode(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() &&
                   std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
                   std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            // "%41" gives the character 0x41, "A"; the two digits are then skipped here and the
            // loop steps past the last of them. A "%" with fewer than two characters after it, as
            // in "100%", is copied unchanged.
            out += static_cast<char>(std::strtol(text.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

// clang-format off
EM_JS(char*, orblix_page_query, (), {
    const text = window.location.search || "";
    const size = lengthBytesUTF8(text) + 1;
    const out = _malloc(size);
    stringToUTF8(text, out, size);
    return out;
});
// clang-format on

} // namespace

PageOptions parsePageOptions(const std::string& query)
{
    PageOptions options;
    size_t start = !query.empty() && query[0] == '?' ? 1 : 0;
    while (start < query.size()) {
        size_t end = query.find('&', start);
        if (end == std::string::npos) end = query.size();
        const std::string pair = query.substr(start, end - start);
        // After the last pair this lies beyond the text, which ends the loop.
        start = end + 1;
        // Only the first "=" splits, so "a=b=c" has the value "b=c"; a pair without one is
        // skipped.
        const size_t equals = pair.find('=');
        if (equals == std::string::npos) continue;
        // Decoding comes after the splitting, so an encoded "&" or "=" (%26, %3D) stays part of
        // its value.
        const std::string name = decode(pair.substr(0, equals));
        const std::string value = decode(pair.substr(equals + 1));
        if (name == "seed") {
            // Parsed into a local first, so a bad value leaves an earlier good one in place; of
            // several good ones the last wins.
            uint64_t seed = 0;
            if (eng::parseWholeNumber(value, seed))
                options.seed = seed;
            else
                ENG_LOGW(kTag, "seed=%s is not a whole number; ignored", value.c_str());
        } else if (name == "level") {
            int level = 0;
            if (eng::parseWholeNumber(value, level) && Gamelogic::isValidLevel(level))
                options.level = level;
            else
                ENG_LOGW(kTag, "level=%s is no level index; ignored", value.c_str());
        } else if (name == "screen") {
            if (StartScreens::exists(value))
                options.screen = value;
            else
                ENG_LOGW(kTag, "screen=%s is no screen's name; ignored", value.c_str());
        }
    }
    return options;
}

std::string pageQuery()
{
    // The script allocated this text with malloc, so it is copied before being freed here.
    char* text = orblix_page_query();
    std::string out = text ? text : "";
    std::free(text);
    return out;
}

} // namespace web
