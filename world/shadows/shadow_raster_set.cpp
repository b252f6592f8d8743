/*
 * Builds a caster's rasters, one per level, from a single requested size and passes a darkness on
 * to those that exist.
 */
#include "world/shadows/shadow_raster_set.h"

#include <algorithm>

namespace world {

void ShadowRasterSet::setShadowDarkness(int darkness) {
    for (auto& raster : levelRasters) {
        if (raster) raster->setRasterDarkness(darkness);
    }
}

int shadowLevelSize(int size, int level) {
    // Normalising comes before halving, so a request of 100 gives 128, 64, 32 and 32.
    return std::max(normalizedShadowSize(size) >> std::clamp(level, 0, kShadowLevelCount - 1),
                    kMinShadowRasterSize);
}

std::unique_ptr<ShadowRasterSet> createShadowRasters(int size) {
    if (size < 1) return nullptr;
    auto set = std::make_unique<ShadowRasterSet>();
    for (int level = 0; level < kShadowLevelCount; ++level) {
        set->levelRasters[level] = ShadowRaster::shadowRasterCreate(shadowLevelSize(size, level));
    }
    return set;
}

}  // namespace world
