// The server's rules for the members the game sends, shared by the
// endpoints, and the random ids it hands out.
#pragma once

#include "server/RequestBody.h"

#include <string>

namespace server {

namespace rules {
inline constexpr TextRule kUserName{32, false};
inline constexpr TextRule kPassword{64, false};
inline constexpr TextRule kNewPassword{64, true}; // empty keeps the password
inline constexpr TextRule kEmail{254, true};
inline constexpr TextRule kDisplayName{32, true};
inline constexpr TextRule kPlace{32, true}; // city, country
inline constexpr TextRule kId{64, false};   // player, device and referral ids
inline constexpr TextRule kIdOrEmpty{64, true};
// A game that has no device id yet sends it empty: "not registered", not a
// malformed request.
inline constexpr TextRule kDeviceId{64, true};
inline constexpr TextRule kMessage{1000, false, true};
} // namespace rules

// The "game" member (or another of that kind): 1 to 32 letters, digits,
// ".", "_" or "-".
std::string gameMember(const RequestBody& body, const char* name = "game");
// A plausible e-mail address: one "@" with text on both sides and no
// blanks. The empty text passes (an account may have none).
bool plausibleEmail(const std::string& email);
// 32 hexadecimal digits from the system's cryptographic random source.
std::string newId();
// `length` characters from an alphabet without look-alike characters.
std::string newCode(int length);

} // namespace server
