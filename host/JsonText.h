// Reading a JSON text from outside the game (a server reply, a host call-back,
// a restored backup). The parser is iterative, so nesting cannot exhaust the
// stack, and a text nested deeper than any the game reads is refused before
// parsing, so no later walk over the document can either.
#pragma once

#include <rapidjson/document.h>

#include <string_view>

// Deeper than any reply or payload the game reads (they nest 3 levels).
constexpr int kMaxJsonDepth = 64;

// Parses `text` into `doc`; false, with `doc` null, for a text that is not
// JSON or is nested deeper than kMaxJsonDepth.
bool parseJson(rapidjson::Document& doc, std::string_view text);

// The deepest nesting of arrays and objects in `text`, strings skipped.
int jsonDepth(std::string_view text);
