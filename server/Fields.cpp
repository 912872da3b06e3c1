/*
 * Checks texts taken from a request and makes random ids and codes with libsodium. A bad game name
 * throws BadInput, while a bad e-mail address only returns false and leaves the answer to the
 * caller.
 */
#include "server/Fields.h"

#include <sodium.h>

#include <algorithm>

namespace server {

std::string gameMember(const RequestBody& body, const char* name)
{
    const std::string game = body.text(name, TextRule{32, false});
    const bool plain = std::all_of(game.begin(), game.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '.' || c == '_' || c == '-';
    });
    if (!plain)
        throw BadInput(std::string("\"") + name + "\" may hold only letters, digits, . _ and -");
    return game;
}

bool plausibleEmail(const std::string& email)
{
    if (email.empty()) return true;
    const auto at = email.find('@');
    // "@b" fails because the sign is at 0, and "a@" because nothing follows it.
    if (at == std::string::npos || at == 0 || at + 1 >= email.size()) return false;
    if (email.find('@', at + 1) != std::string::npos) return false;
    return email.find_first_of(" \t") == std::string::npos;
}

std::string newId()
{
    unsigned char bytes[16];
    randombytes_buf(bytes, sizeof bytes);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string id;
    for (unsigned char b : bytes) {
        // The high half comes first, so the byte 0x3f becomes "3f".
        id += kHex[b >> 4];
        id += kHex[b & 15];
    }
    return id;
}

std::string newCode(int length)
{
    static constexpr char kAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnpqrstuvwxyz23456789";
    std::string code;
    // The size includes the terminating zero, hence the minus 1. randombytes_uniform gives each
    // character the same chance, which the remainder of a random byte would not.
    for (int i = 0; i < length; ++i)
        code += kAlphabet[randombytes_uniform(sizeof kAlphabet - 1)];
    return code;
}

} // namespace server
