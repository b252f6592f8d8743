#include "tools/landgen/landscape_design.h"

#include <cmath>

namespace landgen {

GroundPoint groundPointAt(const LandscapeDesign& design, float x, float z) {
    // Central differences over the spacing of the terrain's vertices.
    constexpr float kStep = 2.0f * kTerrainHalfSizeM / static_cast<float>(kTilesPerSide * kTileCells);
    const float h = design.heightAt(x, z);
    const float dx = (design.heightAt(x + kStep, z) - design.heightAt(x - kStep, z)) / (2.0f * kStep);
    const float dz = (design.heightAt(x, z + kStep) - design.heightAt(x, z - kStep)) / (2.0f * kStep);
    const float normalY = 1.0f / std::sqrt(1.0f + dx * dx + dz * dz);
    return {x, z, h, 1.0f - normalY};
}

}  // namespace landgen
