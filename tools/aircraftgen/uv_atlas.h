#pragma once
// Placing an aircraft's islands in its one square texture: shelves of islands, tallest
// first, all at one common scale, the largest at which every island fits with its padding.

#include <vector>

#include "platform/d3dx/math.h"

namespace aircraftgen {

struct IslandPlace {
    float xTexel = 0.0f;  // the island's corner
    float yTexel = 0.0f;
};

struct AtlasLayout {
    float texelsPerM = 0.0f;
    std::vector<IslandPlace> places;  // one per island, in the order given
};

// Empty places when no scale fits (only when there are more islands than padded texels).
[[nodiscard]] AtlasLayout packIslands(const std::vector<d3dx::Vector2>& sizesM, int textureSize, int paddingTexels);

}  // namespace aircraftgen
