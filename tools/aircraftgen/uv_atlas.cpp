/*
 * Finds a common scale for rectangles in metres so that they fit one square texture, and where
 * each goes. packIslands sorts the indices by height and bisects the scale, asking tryPack at each
 * step whether the shelves still fit. Places are written by original index, so the sorting never
 * shows in the result.
 */
#include "tools/aircraftgen/uv_atlas.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace aircraftgen {
namespace {

// Shelf placement at `scale`; false when the shelves overflow the texture.
bool tryPack(const std::vector<d3dx::Vector2>& sizes, const std::vector<std::size_t>& order, float scale, int size,
             int padding, std::vector<IslandPlace>& places) {
    places.assign(sizes.size(), {});
    float x = static_cast<float>(padding);
    float y = static_cast<float>(padding);
    float shelfHeight = 0.0f;
    const auto limit = static_cast<float>(size - padding);
    for (const std::size_t i : order) {
        // Rounded up to whole texels plus one spare: 1.5 m at 100 texels per metre takes 151.
        const float w = std::ceil(sizes[i].x * scale) + 1.0f;
        const float h = std::ceil(sizes[i].y * scale) + 1.0f;
        // Wider than an empty shelf, so starting a new one would not help.
        if (w > limit - static_cast<float>(padding)) return false;
        if (x + w > limit) {
            x = static_cast<float>(padding);
            // The finished shelf's tallest island sets the step down, so the next row clears it by
            // the padding.
            y += shelfHeight + static_cast<float>(padding);
            shelfHeight = 0.0f;
        }
        if (y + h > limit) return false;
        places[i] = {x, y};
        x += w + static_cast<float>(padding);
        shelfHeight = std::max(shelfHeight, h);
    }
    return true;
}

}  // namespace

AtlasLayout packIslands(const std::vector<d3dx::Vector2>& sizesM, int textureSize, int paddingTexels) {
    std::vector<std::size_t> order(sizesM.size());
    std::iota(order.begin(), order.end(), 0);
    // Stable, so islands of equal height keep their given order.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return sizesM[a].y > sizesM[b].y; });
    AtlasLayout layout;
    float low = 0.0f;
    float high = static_cast<float>(textureSize) * 1000.0f;
    std::vector<IslandPlace> places;
    // `low` is either 0 or a scale that packed, and `high` only drops to scales that failed. Forty
    // halvings shrink the interval to the limit of float precision.
    for (int step = 0; step < 40; ++step) {
        const float mid = 0.5f * (low + high);
        if (tryPack(sizesM, order, mid, textureSize, paddingTexels, places)) {
            low = mid;
        } else {
            high = mid;
        }
    }
    // Packed once more because `places` holds the last trial, which may have failed. `low` is
    // still 0 if no trial fitted; an empty island list always fits and returns a positive scale
    // with no places.
    if (low <= 0.0f || !tryPack(sizesM, order, low, textureSize, paddingTexels, places)) return layout;
    layout.texelsPerM = low;
    layout.places = std::move(places);
    return layout;
}

}  // namespace aircraftgen
