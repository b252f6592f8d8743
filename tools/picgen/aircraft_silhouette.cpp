/*
 * Paints an aircraft and its smoke trail straight onto a canvas, one pixel at a time. The outlines
 * are fixed polygons in units of the half span, so one set of shapes serves any size and heading.
 * For the aircraft, pixels are taken back into those units and measured against the shapes; for
 * the smoke, a curve is laid out in the same units, carried into the picture and measured there in
 * pixels. Both need a half span above zero, as they divide by it.
 */
#include "tools/picgen/aircraft_silhouette.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace picgen {

namespace {

constexpr float kPi = 3.14159265f;

// Plan view in units of the half span; the nose points to -y.
const std::vector<Point>& fuselage() {
    // Built on the first call and returned by reference, because paintAircraft asks for the
    // outlines at each pixel.
    static const std::vector<Point> shape{{-0.05f, -0.80f}, {0.05f, -0.80f}, {0.095f, -0.68f}, {0.10f, -0.25f},
                                          {0.07f, 0.35f},   {0.035f, 0.92f}, {-0.035f, 0.92f}, {-0.07f, 0.35f},
                                          {-0.10f, -0.25f}, {-0.095f, -0.68f}};
    return shape;
}
const std::vector<Point>& wing() {
    static const std::vector<Point> shape{{-1.0f, -0.37f}, {-0.96f, -0.41f}, {-0.10f, -0.44f}, {0.10f, -0.44f},
                                          {0.96f, -0.41f}, {1.0f, -0.37f},   {1.0f, -0.19f},   {0.95f, -0.15f},
                                          {0.10f, -0.10f}, {-0.10f, -0.10f}, {-0.95f, -0.15f}, {-1.0f, -0.19f}};
    return shape;
}
const std::vector<Point>& tailplane() {
    static const std::vector<Point> shape{{-0.33f, 0.67f}, {0.33f, 0.67f}, {0.37f, 0.71f}, {0.37f, 0.82f},
                                          {0.32f, 0.87f},  {-0.32f, 0.87f}, {-0.37f, 0.82f}, {-0.37f, 0.71f}};
    return shape;
}

// Picture position of a point given in the aircraft's units.
Point toPicture(const AircraftPose& pose, Point local) {
    // Scales, turns, then moves; toLocal undoes these steps in the reverse order, and the two must
    // stay matched for the smoke to meet the tail.
    const Point turned = rotated({local.x * pose.halfSpanPx, local.y * pose.halfSpanPx}, pose.headingRad);
    return {pose.centre.x + turned.x, pose.centre.y + turned.y};
}

Point toLocal(const AircraftPose& pose, Point picture) {
    const Point back = rotated({picture.x - pose.centre.x, picture.y - pose.centre.y}, -pose.headingRad);
    return {back.x / pose.halfSpanPx, back.y / pose.halfSpanPx};
}

// How far p lies from the line through a and b, positive on the side toward the bottom
// of the picture.
float lowerSideOffset(Point p, Point a, Point b) {
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    const float length = std::hypot(dx, dy);
    if (length <= 0.0f) return 0.0f;
    // The normal is flipped when it points up, so the sign does not depend on which way the
    // segment runs. With a = (0, 0), b = (10, 0) and p = (5, 3) the result is 3, and swapping a
    // and b gives 3 again.
    float nx = -dy / length;
    float ny = dx / length;
    if (ny < 0.0f) nx = -nx, ny = -ny;
    return (p.x - a.x) * nx + (p.y - a.y) * ny;
}

}  // namespace

void paintAircraft(Canvas& canvas, const AircraftPose& pose) {
    // The farthest outline points, the wing tips, lie about 1.07 half spans from the centre, so
    // 1.2 covers the aircraft at any heading. A half span of 44 gives 52 + 2 = 54 pixels.
    const int reach = static_cast<int>(pose.halfSpanPx * 1.2f) + 2;
    const int cx = static_cast<int>(pose.centre.x);
    const int cy = static_cast<int>(pose.centre.y);
    for (int y = cy - reach; y <= cy + reach; ++y) {
        for (int x = cx - reach; x <= cx + reach; ++x) {
            const Point p = toLocal(pose, {static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f});
            // The smallest distance joins the shapes into one silhouette, without darker seams
            // where they overlap. The circle rounds off the nose.
            const float body = std::min({polygonDistance(p, fuselage()), polygonDistance(p, wing()),
                                         polygonDistance(p, tailplane()), circleDistance(p, {0.0f, -0.80f}, 0.05f)});
            // The distance is in half spans and is scaled back to pixels, so that the edge is
            // equally soft at any size.
            canvas.blend(x, y, pose.colour, coverage(body * pose.halfSpanPx));
            // The turning propeller shows as a faint blurred disc edge-on.
            const float prop = std::hypot(p.x / 0.30f, (p.y + 0.84f) / 0.025f) - 1.0f;
            canvas.blend(x, y, pose.colour, 0.35f * coverage(prop * 0.025f * pose.halfSpanPx));
        }
    }
}

void paintSmoke(Canvas& canvas, const AircraftPose& pose, const SmokeTrail& smoke) {
    constexpr int kSegments = 80;
    // The length is given in pixels but the path is laid out in half spans, as toPicture scales it
    // up again.
    const float lengthUnits = smoke.lengthPx / pose.halfSpanPx;
    std::vector<Point> path;
    for (int i = 0; i <= kSegments; ++i) {
        const float s = static_cast<float>(i) / kSegments;
        // The factor s pins the trail to the tail and lets the sway grow with distance. The sine
        // changes sign at s = 1 / 1.4, about 0.71, which gives the S; at the end the offset is
        // about -0.95 of `sway`.
        const float swayUnits = smoke.sway / pose.halfSpanPx * std::sin(s * kPi * 1.4f) * s;
        // 0.92 is the tail end of the fuselage outline, so the smoke starts right there.
        path.push_back(toPicture(pose, {swayUnits, 0.92f + s * lengthUnits}));
    }
    float minX = path[0].x, maxX = path[0].x, minY = path[0].y, maxY = path[0].y;
    for (const Point& p : path) {
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    // Room for the soft edge outside the path's bounding box; a margin too small would cut the
    // smoke off in a straight line.
    const float margin = smoke.endWidthPx * 2.0f;
    for (int y = static_cast<int>(minY - margin); y <= static_cast<int>(maxY + margin); ++y) {
        for (int x = static_cast<int>(minX - margin); x <= static_cast<int>(maxX + margin); ++x) {
            const Point p{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
            float nearest = 1e9f;
            float age = 0.0f;
            float side = 0.0f;
            for (int i = 0; i < kSegments; ++i) {
                const float d = segmentDistance(p, path[static_cast<std::size_t>(i)], path[static_cast<std::size_t>(i) + 1], 0.0f);
                // On a tie the earlier, younger segment wins. The age is taken at the segment's
                // middle, from 0.00625 to 0.99375, so it steps along the trail in 80 parts.
                if (d < nearest) {
                    nearest = d;
                    age = (static_cast<float>(i) + 0.5f) / kSegments;
                    side = lowerSideOffset(p, path[static_cast<std::size_t>(i)], path[static_cast<std::size_t>(i) + 1]);
                }
            }
            const float width = smoke.startWidthPx + (smoke.endWidthPx - smoke.startWidthPx) * age;
            // A bell curve across the trail times a fade along it. With widths 3 to 34 and age 0.5
            // the width is 18.5; at that distance from the path the density is 0.37 * 0.25, about
            // 0.09.
            const float density = std::exp(-(nearest * nearest) / (width * width)) * (1.0f - age) * (1.0f - age);
            if (density < 0.002f) continue;
            // The low sun lights the trail's lower side.
            const Rgba colour = mix(smoke.shade, smoke.lit, 0.5f + side / (2.0f * width));
            canvas.blend(x, y, colour, density * smoke.opacity);
        }
    }
}

}  // namespace picgen
