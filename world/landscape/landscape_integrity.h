#pragma once
// The integrity file of a landscape folder, "fsi.qxf": one decimal integer that must
// equal landscapeIntegrityValue of the size in bytes of the folder's scene file. A folder
// whose file is missing, unreadable or holds another number does not load. The content
// generator writes the file with the same function, so the two can never disagree.
//
// The value is (size x 40503 + 104729) mod 2147483647, computed on the size reduced
// modulo 2147483647 first so that no product overflows 64 bits; it always lies in
// 0 .. 2147483646.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/sys/content_path.h"

namespace world {

inline constexpr const char* kIntegrityFileName = "fsi.qxf";

[[nodiscard]] std::int64_t landscapeIntegrityValue(std::uint64_t sceneFileBytes);

// The whole text of an integrity file for a scene file of that size.
[[nodiscard]] std::string integrityFileText(std::uint64_t sceneFileBytes);

// True when the folder's "fsi.qxf" holds, as its first word, the value of the size of
// the scene file `sceneFileName` in the same folder. Otherwise false with the reason in
// `error`.
[[nodiscard]] bool checkLandscapeIntegrity(const sys::ContentFolder& landscapeFolder, std::string_view sceneFileName,
                                           std::string& error);

}  // namespace world
