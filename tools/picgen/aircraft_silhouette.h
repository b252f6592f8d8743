#pragma once
// A small aerobatic model aircraft seen from below against the sky, and the smoke trail
// that display pilots fly with.

#include "tools/picgen/canvas.h"
#include "tools/picgen/shapes.h"

namespace picgen {

struct AircraftPose {
    Point centre;
    float halfSpanPx = 60.0f;
    float headingRad = 0.0f;  // 0: nose toward the top of the picture; positive turns clockwise
    Rgba colour;
};
void paintAircraft(Canvas& canvas, const AircraftPose& pose);

// A trail from the aircraft's tail: it drifts back along the flight path with a gentle
// S-curve, widening and thinning out with age.
struct SmokeTrail {
    float lengthPx = 400.0f;
    float sway = 40.0f;
    float startWidthPx = 2.0f;
    float endWidthPx = 20.0f;
    float opacity = 0.5f;
    Rgba lit;
    Rgba shade;
};
void paintSmoke(Canvas& canvas, const AircraftPose& pose, const SmokeTrail& smoke);

}  // namespace picgen
