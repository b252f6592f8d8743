#pragma once
// Scattering objects over a landscape by rules: inside one of some circles, outside
// others, within a band of heights and below a slope, never closer than a spacing to one
// another. Seeded, so the same design always scatters the same.

#include <cstdint>
#include <vector>

#include "tools/landgen/landscape_design.h"
#include "tools/landgen/relief.h"

namespace landgen {

struct Circle {
    Point2 centre;
    float radiusM = 0.0f;
};

struct ScatterRules {
    std::uint32_t seed = 1;
    int count = 0;
    float minHeightM = -1e9f;
    float maxHeightM = 1e9f;
    float maxSlope = 1.0f;
    float spacingM = 14.0f;
    std::vector<Circle> keepOut;
    // Points are drawn inside these, one circle after the other.
    std::vector<Circle> clusters;
};

// At most `count` points; fewer when the rules leave too little room.
[[nodiscard]] std::vector<Point2> scatter(const LandscapeDesign& design, const ScatterRules& rules);

}  // namespace landgen
