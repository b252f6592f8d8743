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

void addApproachRoute(Placement& pickup, float outM, float aboveM) {
    const d3dx::Vector3 at = pickup.position;
    const float length = std::sqrt(at.x * at.x + at.z * at.z);
    // From the centre outward; a pickup on the centre is approached from the south.
    const float dx = length > 1.0f ? at.x / length : 0.0f;
    const float dz = length > 1.0f ? at.z / length : -1.0f;
    pickup.route = {{at.x + dx * outM, aboveM, at.z + dz * outM, 20.0f}, {at.x, at.y, at.z, 3.0f}};
}

}  // namespace landgen
