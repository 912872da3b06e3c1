// Writer of the flat JSON objects the game sends to its server (request
// bodies) and broadcasts to its screens (reply envelopes).
//
// Members keep the order in which they were added; a name added twice is
// written twice. Texts are copied when added, so the caller's buffers may
// change or go away before getJSON. Output is compact: no spaces, no line
// breaks; strings escape only the double quote, the backslash and the
// control bytes; numbers from addfloat are written the way C's "%g" writes
// them.
#pragma once

#include <rapidjson/document.h>

#include <string>
#include <string_view>

class JSONX {
public:
    JSONX();
    JSONX(const JSONX&) = delete;
    JSONX& operator=(const JSONX&) = delete;

    // A string member. A null pointer counts as the empty text.
    void add(const char* name, const char* value);
    void add(std::string_view name, std::string_view value);
    void addInt(std::string_view name, int value);
    // A number member: the float widened to double. A value that is not a
    // finite number is written as null, which keeps the body valid JSON.
    void addfloat(std::string_view name, float value);

    std::string getJSON() const;

private:
    rapidjson::Value nameValue(std::string_view name);

    rapidjson::Document doc_;
};
