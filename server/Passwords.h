// Passwords are kept only as Argon2id hashes in the standard "$argon2id$"
// text form. Hashing runs on a pool of its own threads, one per core by
// default, each reusing its hashing memory from one hash to the next. A
// bounded number of hashes may wait; when that many already wait, a
// request is refused at once (PasswordsBusy) instead of queueing behind a
// flood of sign-ups and logins.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace server {

struct PasswordSettings {
    int threads = 0;                 // 0 = one per core
    int queue = 0;                   // hashes that may wait; 0 = four per thread
    std::uint32_t memoryKib = 19456; // 19 MiB
    std::uint32_t passes = 2;
};

class PasswordsBusy : public std::runtime_error {
public:
    PasswordsBusy() : std::runtime_error("every password hasher is busy") {}
};

// Settles the pool's settings; before the first hash, else the defaults hold.
void configurePasswords(const PasswordSettings& settings);

// Throws PasswordsBusy when the queue is full, std::runtime_error when the
// memory for the hash is not there.
std::string hashPassword(std::string_view password);
// Also checks hashes made with other Argon2id settings (as older servers
// wrote them).
bool verifyPassword(const std::string& hash, std::string_view password);
// Spends the time of one verification, for a user name that has no
// account, so that timing does not tell which names exist.
void verifyNothing(std::string_view password);

} // namespace server
