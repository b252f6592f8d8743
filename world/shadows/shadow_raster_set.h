#pragma once
// The four software shadow images of one caster, finest first, with a flag per level
// that says whether that level's texture already shows the current shadow. Owned by
// its caster; main thread only.

#include "world/shadows/shadow_raster.h"

#include <array>
#include <memory>

namespace world {

inline constexpr int kShadowLevelCount = 4;

class ShadowRasterSet {
public:
    ShadowRasterSet() = default;
    virtual ~ShadowRasterSet() = default;
    ShadowRasterSet(const ShadowRasterSet&) = delete;
    ShadowRasterSet& operator=(const ShadowRasterSet&) = delete;

    // Darkness (clamped to 0..255) of every level.
    void setShadowDarkness(int darkness);

    // Each level is non-null in a set made by createShadowRasters.
    std::array<std::unique_ptr<ShadowRaster>, kShadowLevelCount> levelRasters;
    // Set by the owner when level i's texture holds the current shadow, cleared when the
    // shadow must be drawn again.
    std::array<bool, kShadowLevelCount> levelCurrent{};
};

// Level i has the edge of the normalised size halved i times, never below 32 (256 gives
// 256, 128, 64, 32). No set for a size below 1.
[[nodiscard]] std::unique_ptr<ShadowRasterSet> createShadowRasters(int size);

// Edge of level `level` for a requested size, as both the rasters and the level textures
// have it, so every level's texture can take its raster.
[[nodiscard]] int shadowLevelSize(int size, int level);

}  // namespace world
