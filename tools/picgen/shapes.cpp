/*
 * Measures how far a point lies from a shape's edge, so that painters can join shapes with min,
 * cut them with max and turn the result into opacity through coverage. The functions keep no state
 * and do not call each other. They can therefore run in any order for each pixel.
 */
#include "tools/picgen/shapes.h"

#include <algorithm>
#include <cmath>

namespace picgen {

// The ramp is one pixel wide and centred on the edge: distance 0 gives 0.5 and -0.25 gives 0.75.
float coverage(float distancePx) { return std::clamp(0.5f - distancePx, 0.0f, 1.0f); }

float smoothstep(float edge0, float edge1, float x) {
    // The two edges must differ, since their gap is the divisor.
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

float roundedBoxDistance(Point p, Point c, float hx, float hy, float radius) {
    const float qx = std::abs(p.x - c.x) - (hx - radius);
    const float qy = std::abs(p.y - c.y) - (hy - radius);
    const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

float circleDistance(Point p, Point c, float radius) { return std::hypot(p.x - c.x, p.y - c.y) - radius; }

float segmentDistance(Point p, Point a, Point b, float halfWidth) {
    const float abx = b.x - a.x;
    const float aby = b.y - a.y;
    const float lengthSq = abx * abx + aby * aby;
    const float t = lengthSq > 0.0f ? std::clamp(((p.x - a.x) * abx + (p.y - a.y) * aby) / lengthSq, 0.0f, 1.0f) : 0.0f;
    return std::hypot(p.x - (a.x + abx * t), p.y - (a.y + aby * t)) - halfWidth;
}

float polygonDistance(Point p, const std::vector<Point>& corners) {
    // Too few corners count as far outside, so coverage gives 0.
    if (corners.size() < 3) return 1e9f;
    float nearestSq = 1e18f;
    bool inside = false;
    for (std::size_t i = 0, j = corners.size() - 1; i < corners.size(); j = i++) {
        const Point a = corners[j];
        const Point b = corners[i];
        const float ex = b.x - a.x;
        const float ey = b.y - a.y;
        const float lengthSq = ex * ex + ey * ey;
        const float t =
            lengthSq > 0.0f ? std::clamp(((p.x - a.x) * ex + (p.y - a.y) * ey) / lengthSq, 0.0f, 1.0f) : 0.0f;
        const float dx = p.x - (a.x + ex * t);
        const float dy = p.y - (a.y + ey * t);
        nearestSq = std::min(nearestSq, dx * dx + dy * dy);
        // The strict comparisons on both ends count a shared corner once and skip level edges, so
        // ey is never 0 in the division.
        if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * ex / ey) inside = !inside;
    }
    const float nearest = std::sqrt(nearestSq);
    return inside ? -nearest : nearest;
}

Point rotated(Point p, float angleRad) {
    const float c = std::cos(angleRad);
    const float s = std::sin(angleRad);
    return {p.x * c - p.y * s, p.x * s + p.y * c};
}

}  // namespace picgen
