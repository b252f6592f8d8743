#pragma once
// The registry's key tree in memory: keys named by their full path, root name first
// ("HKEY_CURRENT_USER\Software\..."), each holding named values. Key paths and value
// names are matched without regard to ASCII case, as the registry the settings were
// designed for matches them, and keep the spelling they were first written with.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace registry {

enum class ValueType : std::uint32_t {
    String = 1,   // text bytes and a terminating zero
    Binary = 3,
    Dword = 4,    // 4 bytes, little-endian
    Sealed = 0x5EA1,  // a protected value: nonce and ciphertext, see Sealer
};

struct Value {
    ValueType type = ValueType::Binary;
    std::vector<std::uint8_t> data;
    bool operator==(const Value&) const = default;
};

struct NoCaseLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
};

using ValueMap = std::map<std::string, Value, NoCaseLess>;
using KeyMap = std::map<std::string, ValueMap, NoCaseLess>;

class KeyTree {
public:
    // Creates the key when absent; returns its values.
    ValueMap& createKey(std::string_view path);
    [[nodiscard]] const ValueMap* findKey(std::string_view path) const;
    [[nodiscard]] const Value* findValue(std::string_view path, std::string_view name) const;
    // Creates the key when absent.
    void setValue(std::string_view path, std::string_view name, Value value);

    [[nodiscard]] const KeyMap& keys() const { return tree; }
    bool operator==(const KeyTree&) const = default;

private:
    KeyMap tree;
};

}  // namespace registry
