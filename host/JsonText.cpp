/*
 * Measures nesting in one pass over the raw text, so that parseJson builds a document only when
 * the depth is within the limit.
 */
#include "host/JsonText.h"

#include <algorithm>

int jsonDepth(std::string_view text)
{
    int depth = 0, deepest = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i; // the escaped character, a quote included
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            // Floored at 0 so that stray closers cannot offset later nesting: "]][[" still counts
            // 2.
            depth = std::max(0, depth - 1);
        }
    }
    return deepest;
}

bool parseJson(rapidjson::Document& doc, std::string_view text)
{
    if (jsonDepth(text) > kMaxJsonDepth) {
        doc.SetNull();
        return false;
    }
    // The length is passed along because a string_view need not end in NUL.
    doc.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
    if (!doc.HasParseError()) return true;
    doc.SetNull();
    return false;
}
