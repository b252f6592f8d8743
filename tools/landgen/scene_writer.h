#pragma once
// The scene file of a landscape, in the layout the loader reads: the header values, the
// start lists, the thermals, the light, shadow, fog and colour values, the splat layers
// and values, the sound list, then one record per line: the terrain tiles, the sky, sun
// and clouds, the water, and every placement of the design, standing on its relief.

#include <cstddef>
#include <string>

#include "tools/landgen/landscape_design.h"

namespace landgen {

// The splat values the scene file gives.
inline constexpr float kSplatLayerDistanceM = 1500.0f;
inline constexpr float kSplatDetailMarginM = 60.0f;
inline constexpr float kSplatLayerRepeat = 32.0f;
inline constexpr float kSplatDetailRepeat = 256.0f;
inline constexpr int kSplatDetailFadeLevel = 1;
inline constexpr int kTerrainShadowMapSize = 256;

struct SceneFileCounts {
    std::size_t records = 0;
    std::size_t sounds = 0;
};

[[nodiscard]] std::string sceneFileText(const LandscapeDesign& design, SceneFileCounts* counts = nullptr);

}  // namespace landgen
