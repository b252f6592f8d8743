/*
 * Creates Ed25519 keys, converts them between raw bytes and hexadecimal text, and signs payloads
 * with them through libsodium. The functions share no state of their own, and those that generate,
 * derive or sign call sodium_init first, which may be repeated, so no set-up call is needed. An
 * empty result from publicKeyHex or signUpdate means failure.
 */
#include "tools/signupdate/update_signing.h"

#include <sodium.h>

#include <cctype>

namespace signing {

namespace {

std::string hexOf(const std::uint8_t* bytes, std::size_t size) {
    // sodium_bin2hex also writes a terminating zero: 64 bytes need 129 characters, and pop_back
    // then leaves the 128 digits.
    std::string hex(size * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), bytes, size);
    hex.pop_back();
    return hex;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())) != 0) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())) != 0) text.remove_suffix(1);
    return text;
}

}  // namespace

SecretKey newSecretKey() {
    SecretKey secret{};
    std::array<std::uint8_t, kPublicKeyBytes> pub{};
    if (sodium_init() >= 0) crypto_sign_keypair(pub.data(), secret.data());
    return secret;
}

std::optional<SecretKey> parseSecretKey(std::string_view text) {
    text = trimmed(text);
    if (text.size() != kSecretKeyBytes * 2) return std::nullopt;
    SecretKey key{};
    std::size_t length = 0;
    // With no ignore list, a blank between digits is refused too. A failed decode may already have
    // stored part of the key, hence the wipe.
    if (sodium_hex2bin(key.data(), key.size(), text.data(), text.size(), nullptr, &length, nullptr) != 0 ||
        length != key.size()) {
        sodium_memzero(key.data(), key.size());
        return std::nullopt;
    }
    return key;
}

std::string secretKeyText(const SecretKey& key) { return hexOf(key.data(), key.size()) + "\n"; }

std::string publicKeyHex(const SecretKey& key) {
    std::array<std::uint8_t, kPublicKeyBytes> pub{};
    if (sodium_init() < 0 || crypto_sign_ed25519_sk_to_pk(pub.data(), key.data()) != 0) return {};
    return hexOf(pub.data(), pub.size());
}

std::vector<std::uint8_t> signUpdate(std::span<const std::uint8_t> payload, const SecretKey& key) {
    // The signature goes in front, so a 10-byte payload needs 74 bytes.
    std::vector<std::uint8_t> signedBytes(payload.size() + crypto_sign_BYTES);
    unsigned long long length = 0;
    if (sodium_init() < 0 ||
        crypto_sign(signedBytes.data(), &length, payload.data(), payload.size(), key.data()) != 0) {
        return {};
    }
    signedBytes.resize(static_cast<std::size_t>(length));
    return signedBytes;
}

}  // namespace signing
