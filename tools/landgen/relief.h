#pragma once
// Building blocks of a terrain's height function, in metres on the x-z plane. Each gives
// a shape's height or its weight (0..1) at a point; a landscape adds and blends them.

#include "platform/d3dx/math.h"

namespace landgen {

struct Point2 {
    float x = 0.0f;
    float z = 0.0f;
};

[[nodiscard]] float smoothstep(float edge0, float edge1, float x);
[[nodiscard]] float lerp(float a, float b, float t);
[[nodiscard]] float distance(Point2 a, Point2 b);
// Distance from p to the segment a-b.
[[nodiscard]] float distanceToSegment(Point2 p, Point2 a, Point2 b);

// A rounded hill: `heightM` at its centre, falling to nothing at about 2 x radius.
[[nodiscard]] float hill(Point2 p, Point2 centre, float radiusM, float heightM);
// 1 inside the rectangle (centre, half sizes, turned by headingRad about y), falling to 0
// over `edgeM` outside it: where a flat field replaces the relief.
[[nodiscard]] float padWeight(Point2 p, Point2 centre, float halfLengthM, float halfWidthM, float headingRad,
                              float edgeM);
// A trough along a polyline segment: `depthM` along it, falling off over `halfWidthM`.
[[nodiscard]] float trough(Point2 p, Point2 a, Point2 b, float halfWidthM, float depthM);
// A crater: a bowl `depthM` deep inside `radiusM` with a raised rim of `rimM`.
[[nodiscard]] float crater(Point2 p, Point2 centre, float radiusM, float depthM, float rimM);
// A flat-topped mesa: `heightM` over its top of `radiusM`, with steep sides `sideM` wide.
[[nodiscard]] float mesa(Point2 p, Point2 centre, float radiusM, float sideM, float heightM);

}  // namespace landgen
