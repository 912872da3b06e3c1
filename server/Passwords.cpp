/*
 * Hashes and verifies passwords with libsodium, each call holding one slot of a process-wide
 * counter while it works. Callers beyond the limit block until a slot is given back.
 */
#include "server/Passwords.h"

#include <sodium.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace server {

namespace {

// At most as many hashes at once as there are cores, and never more than
// eight (half a GiB).
class HashSlots {
public:
    // hardware_concurrency may return 0 when the count is unknown; the clamp then gives 2 slots,
    // while 16 cores give 8.
    HashSlots() : free_(std::clamp(std::thread::hardware_concurrency(), 2u, 8u)) {}
    void take()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return free_ > 0; });
        --free_;
    }
    void give()
    {
        {
            std::lock_guard lock(mutex_);
            ++free_;
        }
        // Notifying after the lock is released spares the woken thread a second wait on the mutex.
        changed_.notify_one();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    unsigned free_;
};

HashSlots& slots()
{
    static HashSlots s;
    return s;
}

struct SlotGuard {
    SlotGuard() { slots().take(); }
    ~SlotGuard() { slots().give(); }
};

} // namespace

std::string hashPassword(std::string_view password)
{
    char out[crypto_pwhash_STRBYTES];
    // The guard gives the slot back on the throw below as well.
    SlotGuard slot;
    if (crypto_pwhash_str(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return out;
}

bool verifyPassword(const std::string& hash, std::string_view password)
{
    SlotGuard slot;
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

void verifyNothing(std::string_view password)
{
    // Hashed once, on first use. hashPassword has given its slot back before verifyPassword takes
    // one, so no thread holds two.
    static const std::string decoy = hashPassword("decoy password of no account");
    verifyPassword(decoy, password);
}

} // namespace server
