#pragma once
// Sealing of protected values (the remembered password): libsodium's secretbox, a fresh
// random nonce per value, stored as nonce then ciphertext. A value sealed under another key,
// cut short or altered does not open: it reads as no value, never as garbage.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace registry {

inline constexpr std::size_t kSealKeyBytes = 32;
using SealKey = std::array<std::uint8_t, kSealKeyBytes>;

class Sealer {
public:
    virtual ~Sealer() = default;
    [[nodiscard]] virtual bool seal(std::span<const std::uint8_t> plain, std::vector<std::uint8_t>& sealed) = 0;
    [[nodiscard]] virtual bool unseal(std::span<const std::uint8_t> sealed, std::vector<std::uint8_t>& plain) = 0;
};

// The key is held in memory only: the in-memory stores of the tests.
class MemorySealer : public Sealer {
public:
    MemorySealer();  // a random key
    explicit MemorySealer(const SealKey& key) : key(key) {}
    ~MemorySealer() override;
    MemorySealer(const MemorySealer&) = delete;
    MemorySealer& operator=(const MemorySealer&) = delete;

    bool seal(std::span<const std::uint8_t> plain, std::vector<std::uint8_t>& sealed) override;
    bool unseal(std::span<const std::uint8_t> sealed, std::vector<std::uint8_t>& plain) override;

private:
    SealKey key{};
};

// The per-user key lives in its own file of mode 0600. It is read when first needed; sealing
// creates it when it is missing or not a key (values sealed under a lost key are unreadable
// anyway). Opening never creates it: without the file nothing opens.
class KeyFileSealer : public Sealer {
public:
    explicit KeyFileSealer(std::filesystem::path keyFile) : keyFile(std::move(keyFile)) {}
    ~KeyFileSealer() override;
    KeyFileSealer(const KeyFileSealer&) = delete;
    KeyFileSealer& operator=(const KeyFileSealer&) = delete;

    bool seal(std::span<const std::uint8_t> plain, std::vector<std::uint8_t>& sealed) override;
    bool unseal(std::span<const std::uint8_t> sealed, std::vector<std::uint8_t>& plain) override;

private:
    bool loadKey();
    bool createKey();
    std::filesystem::path keyFile;
    std::optional<SealKey> key;
};

[[nodiscard]] bool sealWithKey(const SealKey& key, std::span<const std::uint8_t> plain,
                               std::vector<std::uint8_t>& sealed);
[[nodiscard]] bool unsealWithKey(const SealKey& key, std::span<const std::uint8_t> sealed,
                                 std::vector<std::uint8_t>& plain);

}  // namespace registry
