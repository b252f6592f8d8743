#pragma once
// Passwords are kept only as libsodium password hashes. Hashing and checking are slow on
// purpose (and take memory at the higher costs), so they run outside the store's lock and
// at most kMaxConcurrentHashes at a time. Any thread; sodium_init must have succeeded.

#include <optional>
#include <string>
#include <string_view>

#include "service/options.h"

namespace service {

class PasswordHasher {
public:
    static constexpr int kMaxConcurrentHashes = 4;

    explicit PasswordHasher(HashCost cost);

    // The hash string, which names its own cost; none when the system is out of memory.
    [[nodiscard]] std::optional<std::string> hash(std::string_view password) const;
    // True when the password matches a hash made by hash(), at whatever cost it was made.
    [[nodiscard]] bool verify(std::string_view storedHash, std::string_view password) const;

private:
    unsigned long long opsLimit = 0;
    std::size_t memLimit = 0;
};

}  // namespace service
