// The members of one request body, each checked for type and length
// before use. A body that is not a JSON object, a missing member, a member
// of the wrong type or out of bounds throws BadInput with a sentence that
// names the member; the request then changes nothing.
#pragma once

#include <rapidjson/document.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace server {

class BadInput : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TextRule {
    std::size_t maxChars; // in characters (code points)
    bool allowEmpty = true;
    bool allowLineBreaks = false; // messages may hold line breaks and tabs
};

class RequestBody {
public:
    // Bodies are valid UTF-8 JSON whose root is an object.
    explicit RequestBody(std::string_view json);

    bool has(const char* name) const { return member(name) != nullptr; }
    // A string member as it is, unchecked; nothing when it is missing or
    // not a string.
    std::optional<std::string> peekText(const char* name) const;
    // A string member checked against the rule.
    std::string text(const char* name, TextRule rule) const;
    // A string member holding Base64 (standard alphabet, padded); the
    // decoded text is checked against the rule.
    std::string base64Text(const char* name, TextRule rule) const;
    // A whole-number member within [min, max].
    std::int64_t integer(const char* name, std::int64_t min, std::int64_t max) const;
    // A finite number within [min, max].
    double number(const char* name, double min, double max) const;

private:
    const rapidjson::Value* member(const char* name) const;
    const rapidjson::Value& required(const char* name) const;
    rapidjson::Document doc_;
};

// Checks a decoded or raw text: valid UTF-8, no control characters (line
// breaks and tabs when the rule allows them), length within the rule.
// Returns "" when it passes, else what is wrong ("holds a control character").
std::string textProblem(std::string_view text, TextRule rule);

} // namespace server
