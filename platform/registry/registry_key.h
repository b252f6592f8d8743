#pragma once
// One open key of the registry, the handle the settings are stored through. Writes ignore
// nothing silently: each returns whether the value was stored. Reads copy into a field only
// a value of the field's size (a shorter one would leave a field half overwritten), and a
// text only when it ends within its field. Main thread only.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/registry/store.h"

namespace registry {

enum class Root { CurrentUser, LocalMachine };

[[nodiscard]] const char* rootName(Root root);

class RegistryKey {
public:
    explicit RegistryKey(Store& store, Root root = Root::CurrentUser) : store(store), root(root) {}
    ~RegistryKey();
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;

    // The path below the root, '\'-separated; the key is created when absent.
    [[nodiscard]] bool open(std::string_view keyPath);
    // False when the store could not keep the key's changes. Closing a closed key is harmless.
    bool close();
    [[nodiscard]] bool isOpen() const { return !path.empty(); }
    [[nodiscard]] const std::string& fullPath() const { return path; }

    bool writeText(std::string_view name, std::string_view text);  // with its terminating zero
    bool writeDword(std::string_view name, std::uint32_t value);
    bool writeBinary(std::string_view name, std::span<const std::uint8_t> bytes);
    bool writeProtected(std::string_view name, std::span<const std::uint8_t> plain);

    // Exactly bytes.size() stored bytes, whatever their type; otherwise false and `bytes`
    // unchanged.
    [[nodiscard]] bool readExact(std::string_view name, std::span<std::uint8_t> bytes) const;
    // A text stored in at most fieldBytes bytes: the bytes up to its first zero, at most
    // fieldBytes - 1 of them.
    [[nodiscard]] bool readText(std::string_view name, std::size_t fieldBytes, std::string& text) const;
    [[nodiscard]] bool readProtected(std::string_view name, std::vector<std::uint8_t>& plain) const;

private:
    Store& store;
    Root root;
    std::string path;
};

}  // namespace registry
