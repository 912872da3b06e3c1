// Passwords are kept only as Argon2id hashes (libsodium's crypto_pwhash at
// its interactive limits). Hashing takes about 0.1 s and 64 MiB, so only a
// few run at once, whatever the number of requests waiting.
#pragma once

#include <string>
#include <string_view>

namespace server {

// Throws std::runtime_error when the memory for the hash is not there.
std::string hashPassword(std::string_view password);
bool verifyPassword(const std::string& hash, std::string_view password);
// Spends the time of one verification, for a user name that has no
// account, so that timing does not tell which names exist.
void verifyNothing(std::string_view password);

} // namespace server
