#pragma once
// The environment picture that aircraft parts mirror in the aircraft choice's preview: a
// sphere map as the parts look it up by their camera-space normals (the middle faces the
// viewer, the rim lies sideways), a bright sky with a soft studio light above the horizon
// and a darker ground below it, so that a turning aircraft's skin catches a light that
// moves across it.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "tools/picgen/canvas.h"

namespace picgen {

inline constexpr const char* kEnvironmentMapName = "envmap.bmp";
inline constexpr int kEnvironmentMapSide = 256;

[[nodiscard]] Canvas drawEnvironmentMap();
// The picture as a 24-bit BMP.
[[nodiscard]] std::vector<std::uint8_t> encodeEnvironmentMap();
// Into `folder` atomically; false when it cannot be written.
[[nodiscard]] bool writeEnvironmentMap(const std::filesystem::path& folder);

}  // namespace picgen
