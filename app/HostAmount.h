// The amount in a text the host reports (coins bought, a video's reward):
// a positive whole number, digits only with spaces around allowed, capped
// at the largest int. Anything else ("", "abc", "0", "-5", "12abc", "2.5")
// is no amount and reads as 0, so that it is neither credited nor shown.
#pragma once

#include <optional>
#include <string>

int hostAmount(const std::optional<std::string>& text);
