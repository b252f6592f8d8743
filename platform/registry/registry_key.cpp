/*
 * Ties a root and a path to one open key in the store and converts typed values to and from stored
 * bytes. The full path doubles as the open flag: it is set only after the store has opened the
 * key, and is empty otherwise. Reads and writes check it first and fail on a closed key.
 */
#include "platform/registry/registry_key.h"

#include <algorithm>

namespace registry {

const char* rootName(Root root) { return root == Root::LocalMachine ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER"; }

// The result of close is lost here; a caller that must know whether the changes were kept has to
// call close itself.
RegistryKey::~RegistryKey() { close(); }

bool RegistryKey::open(std::string_view keyPath) {
    // The earlier key is closed first, so a failed open leaves no key open instead of the old one.
    close();
    std::string full = rootName(root);
    full += '\\';
    full += keyPath;
    if (keyPath.empty() || !store.openKey(full)) {
        return false;
    }
    path = std::move(full);
    return true;
}

bool RegistryKey::close() {
    if (path.empty()) {
        return true;
    }
    const bool kept = store.closeKey(path);
    // Cleared even when the store reports a failure, so the key counts as closed and a second
    // close returns true.
    path.clear();
    return kept;
}

bool RegistryKey::writeText(std::string_view name, std::string_view text) {
    if (!isOpen()) {
        return false;
    }
    Value value{ValueType::String, std::vector<std::uint8_t>(text.begin(), text.end())};
    value.data.push_back(0);
    store.setValue(path, name, std::move(value));
    return true;
}

bool RegistryKey::writeDword(std::string_view name, std::uint32_t v) {
    if (!isOpen()) {
        return false;
    }
    Value value{ValueType::Dword, {}};
    // Lowest byte first on every host: 0x6A is stored as 6A 00 00 00.
    for (int i = 0; i < 4; ++i) {
        value.data.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    store.setValue(path, name, std::move(value));
    return true;
}

bool RegistryKey::writeBinary(std::string_view name, std::span<const std::uint8_t> bytes) {
    if (!isOpen()) {
        return false;
    }
    store.setValue(path, name, Value{ValueType::Binary, std::vector<std::uint8_t>(bytes.begin(), bytes.end())});
    return true;
}

bool RegistryKey::writeProtected(std::string_view name, std::span<const std::uint8_t> plain) {
    return isOpen() && store.setProtectedValue(path, name, plain);
}

bool RegistryKey::readExact(std::string_view name, std::span<std::uint8_t> bytes) const {
    const Value* value = isOpen() ? store.findValue(path, name) : nullptr;
    // Sealed values are refused because their bytes are nonce and ciphertext, not the setting
    // itself.
    if (value == nullptr || value->type == ValueType::Sealed || value->data.size() != bytes.size()) {
        return false;
    }
    std::copy(value->data.begin(), value->data.end(), bytes.begin());
    return true;
}

bool RegistryKey::readText(std::string_view name, std::size_t fieldBytes, std::string& text) const {
    const Value* value = isOpen() ? store.findValue(path, name) : nullptr;
    if (value == nullptr || value->type == ValueType::Sealed || value->data.size() > fieldBytes || fieldBytes == 0) {
        return false;
    }
    const auto zero = std::find(value->data.begin(), value->data.end(), std::uint8_t{0});
    // One byte of the field is reserved for a terminator: eight stored bytes without a zero, read
    // for an eight-byte field, give seven characters. The check for a zero field size above keeps
    // the subtraction from wrapping.
    const std::size_t length = std::min<std::size_t>(static_cast<std::size_t>(zero - value->data.begin()), fieldBytes - 1);
    text.assign(value->data.begin(), value->data.begin() + static_cast<std::ptrdiff_t>(length));
    return true;
}

bool RegistryKey::readProtected(std::string_view name, std::vector<std::uint8_t>& plain) const {
    return isOpen() && store.protectedValue(path, name, plain);
}

}  // namespace registry
