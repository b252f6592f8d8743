#pragma once
// The text form of a key tree, as the settings file holds it:
//
//   [HKEY_LOCAL_MACHINE\Software\...\General]
//   "Version"=dword:0000006a
//   "Language"=string:"English"
//   "First Use"=binary:01
//   "MLP"=sealed:9f04...
//
// Lines starting with ';' or '#' are comments. Inside a name or a text, a byte outside
// printable ASCII, '"' and ']' are written \xHH; a backslash is doubled only where it
// would otherwise start an escape. Binary data is exact (floats are stored as their bytes).

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/registry/key_tree.h"

namespace registry {

// The largest settings file read; a larger one is refused, not cut.
inline constexpr std::size_t kMaxRegistryTextBytes = 4u * 1024u * 1024u;

[[nodiscard]] std::string formatKeyTree(const KeyTree& tree);

struct ParseResult {
    bool ok = false;              // false: too large; the tree is left empty
    std::size_t skippedLines = 0; // malformed lines, left out of the tree
};

// Reads what it can: a malformed line is skipped and counted, the lines after it still count.
// A later value of the same name replaces an earlier one.
[[nodiscard]] ParseResult parseKeyTree(std::span<const std::uint8_t> text, KeyTree& tree);

}  // namespace registry
