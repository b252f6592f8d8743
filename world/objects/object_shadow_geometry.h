#pragma once
// The geometry of projected shadows between scene objects: the axes around the light
// direction, a caster's shadow column (a square tube around its shadow centre reaching
// away from the light), the cheap test whether a receiver can be under a column at all,
// the column carried into a receiver's model space for the triangle tests, and the
// light camera a shadow raster is drawn from and looked up through.

#include <array>

#include "platform/d3dx/math.h"
#include "world/shadows/shadow_column.h"

namespace world {

// L: unit vector toward the light; a, b: unit axes across it. A light straight overhead
// gives no horizontal axis of its own; the world X axis is taken then.
struct ShadowAxes {
    d3dx::Vector3 toLight;
    d3dx::Vector3 across;
    d3dx::Vector3 up;
};
[[nodiscard]] ShadowAxes shadowAxes(d3dx::Vector3 lightPosition);

// World planes with outward normals, so a point inside lies on the negative side of all:
// the top plane through centre + radius L, then the sides at +a, -a, +b, -b.
[[nodiscard]] std::array<d3dx::Plane, 5> shadowColumnPlanes(const ShadowAxes& axes, d3dx::Vector3 centre,
                                                            float radius);

// True when B, moved along the plane's normal onto the plane, lies closer than rA + rB to A.
[[nodiscard]] bool projectedSpheresOverlap(const d3dx::Plane& plane, d3dx::Vector3 a, float radiusA, d3dx::Vector3 b,
                                           float radiusB);

// The receiver's sphere is not wholly on the light side of the top plane, and lies over
// the column's square when both are flattened onto that plane.
[[nodiscard]] bool receiverMayBeShadowed(const d3dx::Plane& topPlane, d3dx::Vector3 casterCentre, float casterRadius,
                                         d3dx::Vector3 receiverCentre, float receiverRadius);

// A world plane in the model space of an object placed by `world` (row vectors): model
// points p with p x world on the world plane are the model plane's points.
[[nodiscard]] d3dx::Plane planeToModelSpace(const d3dx::Plane& plane, const d3dx::Matrix& world);

// The column of a caster in the model space of a receiver placed by `receiverWorld`:
// the light vector as a direction, the centre as a point and the five planes. Empty when
// the receiver's matrix cannot be inverted.
[[nodiscard]] bool shadowColumnInModelSpace(d3dx::Vector3 lightPosition, d3dx::Vector3 centre,
                                            const std::array<d3dx::Plane, 5>& planes,
                                            const d3dx::Matrix& receiverWorld, bool clipToPlanes, ShadowColumn& out);

// The light camera of a shadow around `centre`: the eye at centre + the light position
// vector, looking at the centre with up (0, 0, 1).
[[nodiscard]] d3dx::Matrix shadowLightView(d3dx::Vector3 lightPosition, d3dx::Vector3 centre);
// A caster's orthographic view from the light over a square of 2.05 shadow radii around
// `centre`. The raster a caster draws and the texture lookup of its receivers both go
// through it, so the shadow lands where the caster is.
[[nodiscard]] d3dx::Matrix casterLightMatrix(d3dx::Vector3 lightPosition, d3dx::Vector3 centre, float radius);
// Projection space onto the pixels of a raster of that edge: x' = s/2 - x s/2,
// y' = s/2 - y s/2 (the raster's x runs the other way from its texture's columns).
[[nodiscard]] d3dx::Matrix projectionToRaster(int size);
// Projection space onto the texture coordinates of a shadow texture of that edge, half a
// texel inside its border: x' = k x + 0.5, y' = 0.5 - k y with k = 0.5 - 0.25 / size.
[[nodiscard]] d3dx::Matrix projectionToTexture(int size);

}  // namespace world
