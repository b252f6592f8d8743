/*
 * Encrypts and authenticates small values with libsodium's secretbox under one symmetric key. The
 * two free functions do the work; the sealers differ only in where the key comes from: one
 * generates it in memory and loses it on destruction, the other keeps it in a file and loads it on
 * first use. Sealed data is the nonce, then the authentication tag and the ciphertext. Outputs are
 * assigned only on success.
 */
#include "platform/registry/sealer.h"

#include <sodium.h>

#include <algorithm>

#include "platform/base/log.h"
#include "platform/base/atomic_file.h"

using files::makePrivateFolder;
using files::readWholeFile;
using files::ReadResult;
using files::writeFileAtomically;

namespace registry {

namespace {

static_assert(kSealKeyBytes == crypto_secretbox_KEYBYTES);

bool sodiumReady() {
    // Runs once and remembers the outcome, a failure included. A result of 1 means the library was
    // already initialised, so only negative values count as failure.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

void wipe(SealKey& key) { sodium_memzero(key.data(), key.size()); }

}  // namespace

bool sealWithKey(const SealKey& key, std::span<const std::uint8_t> plain, std::vector<std::uint8_t>& sealed) {
    if (!sodiumReady()) {
        return false;
    }
    // The nonce takes 24 bytes and the tag 16, so five plain bytes become 45. A fresh random nonce
    // is drawn for each call, because reusing one under the same key would break the encryption;
    // it is stored in front since unsealing needs it.
    std::vector<std::uint8_t> out(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size());
    randombytes_buf(out.data(), crypto_secretbox_NONCEBYTES);
    if (crypto_secretbox_easy(out.data() + crypto_secretbox_NONCEBYTES, plain.data(), plain.size(), out.data(),
                              key.data()) != 0) {
        return false;
    }
    sealed = std::move(out);
    return true;
}

bool unsealWithKey(const SealKey& key, std::span<const std::uint8_t> sealed, std::vector<std::uint8_t>& plain) {
    constexpr std::size_t overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    // Checked before the subtraction below, which would wrap for shorter input. Exactly 40 bytes
    // is valid and gives an empty plain value.
    if (!sodiumReady() || sealed.size() < overhead) {
        return false;
    }
    std::vector<std::uint8_t> out(sealed.size() - overhead);
    // Fails when the key is wrong or any byte was altered, so no unauthenticated data reaches the
    // caller.
    if (crypto_secretbox_open_easy(out.data(), sealed.data() + crypto_secretbox_NONCEBYTES,
                                   sealed.size() - crypto_secretbox_NONCEBYTES, sealed.data(), key.data()) != 0) {
        return false;
    }
    plain = std::move(out);
    return true;
}

MemorySealer::MemorySealer() {
    if (sodiumReady()) {
        crypto_secretbox_keygen(key.data());
    }
}

MemorySealer::~MemorySealer() { wipe(key); }

bool MemorySealer::seal(std::span<const std::uint8_t> plain, std::vector<std::uint8_t>& sealed) {
    return sealWithKey(key, plain, sealed);
}

bool MemorySealer::unseal(std::span<const std::uint8_t> sealed, std::vector<std::uint8_t>& plain) {
    return unsealWithKey(key, sealed, plain);
}

KeyFileSealer::~KeyFileSealer() {
    if (key) {
        wipe(*key);
    }
}

bool KeyFileSealer::loadKey() {
    // Once loaded, the key is kept for the life of the object; later changes to the file are not
    // noticed.
    if (key) {
        return true;
    }
    std::vector<std::uint8_t> bytes;
    if (readWholeFile(keyFile, kSealKeyBytes, bytes) != ReadResult::Ok || bytes.size() != kSealKeyBytes) {
        sodium_memzero(bytes.data(), bytes.size());
        return false;
    }
    SealKey loaded{};
    std::copy(bytes.begin(), bytes.end(), loaded.begin());
    // The temporary copies are wiped as soon as the key is in place, here and in createKey,
    // leaving the member as the copy to clear on destruction.
    sodium_memzero(bytes.data(), bytes.size());
    key = loaded;
    wipe(loaded);
    return true;
}

bool KeyFileSealer::createKey() {
    if (!sodiumReady()) {
        return false;
    }
    SealKey fresh{};
    crypto_secretbox_keygen(fresh.data());
    // The file is written before the key is adopted, so nothing is sealed under a key that could
    // not be saved.
    if (!makePrivateFolder(keyFile.parent_path()) || !writeFileAtomically(keyFile, fresh, 0600)) {
        wipe(fresh);
        qxlog::write(qxlog::Level::Warning, "registry", "the key file for protected settings cannot be written");
        return false;
    }
    key = fresh;
    wipe(fresh);
    return true;
}

bool KeyFileSealer::seal(std::span<const std::uint8_t> plain, std::vector<std::uint8_t>& sealed) {
    if (!loadKey() && !createKey()) {
        return false;
    }
    return sealWithKey(*key, plain, sealed);
}

bool KeyFileSealer::unseal(std::span<const std::uint8_t> sealed, std::vector<std::uint8_t>& plain) {
    // Creates no key when none can be loaded: a new one could not open data sealed earlier.
    return loadKey() && unsealWithKey(*key, sealed, plain);
}

}  // namespace registry
