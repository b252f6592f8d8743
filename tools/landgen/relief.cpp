/*
 * Builds relief from pure functions of a point on the x-z plane, keeping no state between calls.
 * Pads, troughs, crater bowls and mesas turn the point into a distance and pass it through
 * smoothstep, while hills and crater rims fall off exponentially. Dips come out negative, so
 * results can simply be added.
 */
#include "tools/landgen/relief.h"

#include <algorithm>
#include <cmath>

namespace landgen {

float smoothstep(float edge0, float edge1, float x) {
    // Equal edges would divide by zero, so they give a hard step: a mesa with sideM 0 gets
    // vertical walls.
    if (edge0 == edge1) return x < edge0 ? 0.0f : 1.0f;
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

float lerp(float a, float b, float t) { return a + (b - a) * t; }

float distance(Point2 a, Point2 b) { return std::hypot(a.x - b.x, a.z - b.z); }

float distanceToSegment(Point2 p, Point2 a, Point2 b) {
    const float dx = b.x - a.x;
    const float dz = b.z - a.z;
    const float lengthSq = dx * dx + dz * dz;
    // Coinciding ends leave no direction to project on, so the segment is treated as the point a.
    float t = lengthSq > 0.0f ? ((p.x - a.x) * dx + (p.z - a.z) * dz) / lengthSq : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    return distance(p, {a.x + t * dx, a.z + t * dz});
}

float hill(Point2 p, Point2 centre, float radiusM, float heightM) {
    const float d = distance(p, centre) / radiusM;
    return heightM * std::exp(-d * d);
}

float padWeight(Point2 p, Point2 centre, float halfLengthM, float halfWidthM, float headingRad, float edgeM) {
    const float dx = p.x - centre.x;
    const float dz = p.z - centre.z;
    const float c = std::cos(headingRad);
    const float s = std::sin(headingRad);
    // Along the heading (x' forward) and across it.
    const float along = std::abs(dx * s + dz * c) - halfLengthM;
    const float across = std::abs(dx * c - dz * s) - halfWidthM;
    // Inside counts as 0, and corners are rounded: 3 m past one side and 4 m past the other is 5 m
    // outside.
    const float outside = std::hypot(std::max(along, 0.0f), std::max(across, 0.0f));
    return 1.0f - smoothstep(0.0f, edgeM, outside);
}

float trough(Point2 p, Point2 a, Point2 b, float halfWidthM, float depthM) {
    const float d = distanceToSegment(p, a, b) / halfWidthM;
    return -depthM * (1.0f - smoothstep(0.0f, 1.0f, d));
}

float crater(Point2 p, Point2 centre, float radiusM, float depthM, float rimM) {
    const float d = distance(p, centre) / radiusM;
    const float bowl = -depthM * (1.0f - smoothstep(0.0f, 1.0f, d));
    // Peaks at d = 1, where the bowl has just returned to 0, so the crest stands rimM high.
    const float rim = rimM * std::exp(-(d - 1.0f) * (d - 1.0f) * 12.0f);
    return bowl + rim;
}

float mesa(Point2 p, Point2 centre, float radiusM, float sideM, float heightM) {
    const float d = distance(p, centre);
    return heightM * (1.0f - smoothstep(radiusM, radiusM + sideM, d));
}

}  // namespace landgen
