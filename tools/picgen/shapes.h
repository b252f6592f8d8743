#pragma once
// Signed distances in pixels (negative inside) and the coverage they give an
// anti-aliased edge. Shapes are drawn from distances so edges are smooth at any size and
// the colour next to an edge is known on both sides of it.

#include <vector>

namespace picgen {

struct Point {
    float x = 0.0f;
    float y = 0.0f;
};

// The part of a pixel an edge at distance d covers: 1 inside by half a pixel or more,
// 0 outside by half a pixel or more.
[[nodiscard]] float coverage(float distancePx);
[[nodiscard]] float smoothstep(float edge0, float edge1, float x);

// A box centred at c with half sizes hx, hy and corners rounded by radius.
[[nodiscard]] float roundedBoxDistance(Point p, Point c, float hx, float hy, float radius);
[[nodiscard]] float circleDistance(Point p, Point c, float radius);
// A stroke of the given half width along the segment a-b, with round ends.
[[nodiscard]] float segmentDistance(Point p, Point a, Point b, float halfWidth);
// A closed polygon (either winding); even-odd inside test.
[[nodiscard]] float polygonDistance(Point p, const std::vector<Point>& corners);

// p turned by angleRad about the origin.
[[nodiscard]] Point rotated(Point p, float angleRad);

}  // namespace picgen
