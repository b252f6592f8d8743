/*
 * Places points by rejection: draws a candidate in a cluster circle, drops it if it breaks a rule,
 * and tries again until enough are kept or the attempts run out.
 */
#include "tools/landgen/scatter.h"

#include <cmath>
#include <numbers>

#include "engine/sys/rand15.h"

namespace landgen {

std::vector<Point2> scatter(const LandscapeDesign& design, const ScatterRules& rules) {
    std::vector<Point2> points;
    if (rules.clusters.empty()) return points;
    sys::Rand15 random(rules.seed);
    // Bounds the loop when the rules leave no room: a count of 10 gives up after 400 candidates.
    const int attempts = rules.count * 40;
    for (int i = 0; i < attempts && static_cast<int>(points.size()) < rules.count; ++i) {
        // Clusters rotate by attempt, not by accepted point, so a full cluster cannot hold up the
        // others.
        const Circle& cluster = rules.clusters[static_cast<std::size_t>(i) % rules.clusters.size()];
        // The square root spreads points evenly over the disc's area; without it they would crowd
        // the centre.
        const float r = cluster.radiusM * std::sqrt(random.unit());
        const float a = 2.0f * std::numbers::pi_v<float> * random.unit();
        const Point2 p{cluster.centre.x + r * std::cos(a), cluster.centre.z + r * std::sin(a)};
        if (std::abs(p.x) > kTerrainHalfSizeM - 40.0f || std::abs(p.z) > kTerrainHalfSizeM - 40.0f) continue;
        bool free = true;
        for (const Circle& out : rules.keepOut) free = free && distance(p, out.centre) > out.radiusM;
        for (const Point2& q : points) free = free && distance(p, q) > rules.spacingM;
        if (!free) continue;
        const GroundPoint g = groundPointAt(design, p.x, p.z);
        if (g.heightM < rules.minHeightM || g.heightM > rules.maxHeightM || g.slope > rules.maxSlope) continue;
        points.push_back(p);
    }
    return points;
}

}  // namespace landgen
