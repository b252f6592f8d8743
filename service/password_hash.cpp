/*
 * Wraps libsodium's password hashing, with one process-wide semaphore limiting how many hashes and
 * checks run together.
 */
#include "service/password_hash.h"

#include <sodium.h>

#include <semaphore>

namespace service {

namespace {

// Shared by every PasswordHasher; a local static is built once, even when threads race to the
// first call.
std::counting_semaphore<PasswordHasher::kMaxConcurrentHashes>& hashSlots() {
    static std::counting_semaphore<PasswordHasher::kMaxConcurrentHashes> slots(PasswordHasher::kMaxConcurrentHashes);
    return slots;
}

// Holds one slot for its lifetime, blocking until one is free; the destructor gives it back on
// every return path.
class HashSlot {
public:
    HashSlot() { hashSlots().acquire(); }
    ~HashSlot() { hashSlots().release(); }
    HashSlot(const HashSlot&) = delete;
    HashSlot& operator=(const HashSlot&) = delete;
};

}  // namespace

PasswordHasher::PasswordHasher(HashCost cost) {
    switch (cost) {
        case HashCost::Minimum:
            opsLimit = crypto_pwhash_OPSLIMIT_MIN;
            memLimit = crypto_pwhash_MEMLIMIT_MIN;
            break;
        case HashCost::Interactive:
            opsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
            memLimit = crypto_pwhash_MEMLIMIT_INTERACTIVE;
            break;
        case HashCost::Moderate:
            opsLimit = crypto_pwhash_OPSLIMIT_MODERATE;
            memLimit = crypto_pwhash_MEMLIMIT_MODERATE;
            break;
        case HashCost::Sensitive:
            opsLimit = crypto_pwhash_OPSLIMIT_SENSITIVE;
            memLimit = crypto_pwhash_MEMLIMIT_SENSITIVE;
            break;
    }
}

std::optional<std::string> PasswordHasher::hash(std::string_view password) const {
    char out[crypto_pwhash_STRBYTES];
    const HashSlot slot;
    if (crypto_pwhash_str(out, password.data(), password.size(), opsLimit, memLimit) != 0) {
        return std::nullopt;
    }
    // crypto_pwhash_str ends its output with a NUL, so the length need not be passed.
    return std::string(out);
}

bool PasswordHasher::verify(std::string_view storedHash, std::string_view password) const {
    // Leaves room for the terminator that the zero-filled buffer supplies; libsodium reads a C
    // string.
    if (storedHash.size() >= crypto_pwhash_STRBYTES) {
        return false;
    }
    char stored[crypto_pwhash_STRBYTES] = {};
    storedHash.copy(stored, storedHash.size());
    const HashSlot slot;
    // The cost is read from the stored string, so opsLimit and memLimit play no part.
    return crypto_pwhash_str_verify(stored, password.data(), password.size()) == 0;
}

}  // namespace service
