/*
 * Keeps keys and their values in nested ordered maps that share one case-blind comparison, so
 * lookup, creation and listing order agree on which names are equal.
 */
#include "platform/registry/key_tree.h"

#include <algorithm>

namespace registry {

namespace {
// Works on unsigned bytes and ignores the locale: 'S' becomes 's', while bytes above 0x7F stay as
// they are and sort after ASCII.
unsigned char lower(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'A' && u <= 'Z') ? static_cast<unsigned char>(u - 'A' + 'a') : u;
}
}  // namespace

bool NoCaseLess::operator()(std::string_view a, std::string_view b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return lower(x) < lower(y); });
}

ValueMap& KeyTree::createKey(std::string_view path) {
    // Looking up first keeps the spelling of an existing key and builds a string only for a new
    // one. Map nodes do not move, so the returned reference survives later insertions.
    auto it = tree.find(path);
    if (it == tree.end()) {
        it = tree.emplace(std::string(path), ValueMap{}).first;
    }
    return it->second;
}

const ValueMap* KeyTree::findKey(std::string_view path) const {
    const auto it = tree.find(path);
    return it == tree.end() ? nullptr : &it->second;
}

const Value* KeyTree::findValue(std::string_view path, std::string_view name) const {
    const ValueMap* key = findKey(path);
    if (key == nullptr) {
        return nullptr;
    }
    const auto it = key->find(name);
    return it == key->end() ? nullptr : &it->second;
}

void KeyTree::setValue(std::string_view path, std::string_view name, Value value) {
    ValueMap& key = createKey(path);
    const auto it = key.find(name);
    if (it == key.end()) {
        key.emplace(std::string(name), std::move(value));
    } else {
        it->second = std::move(value);
    }
}

}  // namespace registry
