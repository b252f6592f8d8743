#pragma once
// Signing the program's updates: libsodium's Ed25519 in its combined form (the 64-byte
// signature, then the payload), which the program opens under its "Update Key" setting
// before it starts anything. The secret key is kept as hexadecimal text in a file of its
// own; it never belongs in the repository.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace signing {

inline constexpr std::size_t kSecretKeyBytes = 64;
inline constexpr std::size_t kPublicKeyBytes = 32;
using SecretKey = std::array<std::uint8_t, kSecretKeyBytes>;

// A new key pair's secret half, from the system's random source.
[[nodiscard]] SecretKey newSecretKey();
// Exactly 128 hexadecimal digits, with blanks and line ends around them; none otherwise.
[[nodiscard]] std::optional<SecretKey> parseSecretKey(std::string_view text);
// The 128 digits and a line end, as a key file holds them.
[[nodiscard]] std::string secretKeyText(const SecretKey& key);
// The public half in hexadecimal, as the "Update Key" setting takes it.
[[nodiscard]] std::string publicKeyHex(const SecretKey& key);
// The update file: the signature of the payload, then the payload.
[[nodiscard]] std::vector<std::uint8_t> signUpdate(std::span<const std::uint8_t> payload, const SecretKey& key);

}  // namespace signing
