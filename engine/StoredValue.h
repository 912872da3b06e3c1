// How the key-value store writes and reads its values, whatever keeps them
// (a database file on the desktop, the browser's storage on the web): each
// value is a type name and a text, and a getter of another type reads it
// as the nearest thing that makes sense (an int stored as "12" reads as a
// double 12; a bool reads as 1 or 0; "true" and "false" texts read as
// bools). Anything that does not read gives the caller's fallback.
#pragma once

#include <optional>
#include <string>

namespace eng::stored {

// Type names stored beside each value.
inline constexpr const char* kInt = "int";
inline constexpr const char* kDouble = "double";
inline constexpr const char* kFloat = "float";
inline constexpr const char* kBool = "bool";
inline constexpr const char* kText = "text";

// The shortest text that reads back to the same value, bit for bit.
std::string formatNumber(double v);
std::string formatNumber(float v);
// The same text found with printf's "%g" alone, for a C++ library without
// floating-point to_chars (the browser build's).
std::string formatNumberByPrintf(double v);
std::string formatNumberByPrintf(float v);

// A stored (type, text) read as each getter's type; nullopt: the fallback.
std::optional<int> asInteger(const std::string& type, const std::string& text);
std::optional<double> asDouble(const std::string& type, const std::string& text);
std::optional<float> asFloat(const std::string& type, const std::string& text);
std::optional<bool> asBool(const std::string& type, const std::string& text);
std::string asString(const std::string& type, const std::string& text);

} // namespace eng::stored
