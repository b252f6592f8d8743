/*
 * Builds the shadow column of a caster from the light vector, its centre and radius, tests
 * receivers against it and makes the matrices for drawing and looking up its raster. The axes from
 * shadowAxes shape the planes of shadowColumnPlanes, whose first entry is the top plane that
 * receiverMayBeShadowed expects. The light position serves as an offset from the shadow centre
 * throughout. Matrices use row vectors, with translation in the fourth row.
 */
#include "world/objects/object_shadow_geometry.h"

#include <optional>

namespace world {

ShadowAxes shadowAxes(d3dx::Vector3 lightPosition) {
    ShadowAxes axes;
    axes.toLight = d3dx::vec3Normalize(lightPosition);
    // Horizontal and at right angles to the light, since -z*x + x*z is 0. A light at (3, 4, 0)
    // gives toLight (0.6, 0.8, 0), across (0, 0, 1) and up (-0.8, 0.6, 0).
    const d3dx::Vector3 flat{-axes.toLight.z, 0.0f, axes.toLight.x};
    axes.across = d3dx::vec3Length(flat) > d3dx::kNormalizeEpsilon ? d3dx::vec3Normalize(flat)
                                                                    : d3dx::Vector3{1.0f, 0.0f, 0.0f};
    axes.up = d3dx::vec3Normalize(d3dx::vec3Cross(axes.across, axes.toLight));
    return axes;
}

std::array<d3dx::Plane, 5> shadowColumnPlanes(const ShadowAxes& axes, d3dx::Vector3 centre, float radius) {
    const auto plane = [](d3dx::Vector3 point, d3dx::Vector3 normal) {
        return d3dx::planeNormalize(d3dx::planeFromPointNormal(point, normal));
    };
    // There is no plane on the far side, so the column runs on without end away from the light.
    return {plane(centre + axes.toLight * radius, axes.toLight),
            plane(centre + axes.across * radius, axes.across),
            plane(centre - axes.across * radius, -axes.across),
            plane(centre + axes.up * radius, axes.up),
            plane(centre - axes.up * radius, -axes.up)};
}

bool projectedSpheresOverlap(const d3dx::Plane& plane, d3dx::Vector3 a, float radiusA, d3dx::Vector3 b,
                             float radiusB) {
    const d3dx::Vector3 n{plane.a, plane.b, plane.c};
    // The plane must have a unit normal, or the signed distance times n would not land b on it.
    const d3dx::Vector3 onPlane = b - n * d3dx::planeDotCoord(plane, b);
    const float reach = radiusA + radiusB;
    return d3dx::vec3LengthSq(onPlane - a) < reach * reach;
}

bool receiverMayBeShadowed(const d3dx::Plane& topPlane, d3dx::Vector3 casterCentre, float casterRadius,
                           d3dx::Vector3 receiverCentre, float receiverRadius) {
    // A positive distance is on the light side. A receiver of radius 2 whose centre is 3 beyond
    // the plane is dropped; at exactly 2 it goes on to the overlap test.
    return d3dx::planeDotCoord(topPlane, receiverCentre) <= receiverRadius &&
           projectedSpheresOverlap(topPlane, casterCentre, casterRadius, receiverCentre, receiverRadius);
}

d3dx::Plane planeToModelSpace(const d3dx::Plane& plane, const d3dx::Matrix& world) {
    const float p[4] = {plane.a, plane.b, plane.c, plane.d};
    float out[4] = {};
    for (int i = 0; i < 4; ++i) {
        // No inverse is needed: testing p x world against the plane equals testing p against world
        // times the plane as a column. For a move of 5 along x, the plane x = 7 (1, 0, 0, -7) gets
        // d = 5 - 7 = -2, which is x = 2 in the model. The result is not normalised, so under
        // scaling its distances are not in model units.
        for (int j = 0; j < 4; ++j) out[i] += world.m[i][j] * p[j];
    }
    return {out[0], out[1], out[2], out[3]};
}

bool shadowColumnInModelSpace(d3dx::Vector3 lightPosition, d3dx::Vector3 centre,
                              const std::array<d3dx::Plane, 5>& planes, const d3dx::Matrix& receiverWorld,
                              bool clipToPlanes, ShadowColumn& out) {
    const std::optional<d3dx::Matrix> inverse = d3dx::matrixInverse(receiverWorld);
    if (!inverse) {
        return false;
    }
    // Transformed as a direction, so the receiver's position does not enter, and not brought back
    // to unit length.
    out.direction = d3dx::vec3TransformNormal(lightPosition, *inverse);
    out.point = d3dx::vec3TransformCoord(centre, *inverse);
    for (std::size_t i = 0; i < planes.size(); ++i) out.planes[i] = planeToModelSpace(planes[i], receiverWorld);
    out.clipToPlanes = clipToPlanes;
    return true;
}

d3dx::Matrix shadowLightView(d3dx::Vector3 lightPosition, d3dx::Vector3 centre) {
    return d3dx::matrixLookAtLH(centre + lightPosition, centre, {0.0f, 0.0f, 1.0f});
}

d3dx::Matrix casterLightMatrix(d3dx::Vector3 lightPosition, d3dx::Vector3 centre, float radius) {
    // A radius of 10 gives a square 20.5 wide, leaving 0.25 free on each side of the sphere. Depth
    // covers 0.1 to 5000 from the eye, which stands the light vector's own length away from the
    // centre.
    return shadowLightView(lightPosition, centre) * d3dx::matrixOrthoLH(2.05f * radius, 2.05f * radius, 0.1f, 5000.0f);
}

d3dx::Matrix projectionToRaster(int size) {
    const float h = static_cast<float>(size) * 0.5f;
    d3dx::Matrix m = d3dx::matrixIdentity();
    // For size 256, h is 128: x = -1 lands on 256, 0 on 128 and 1 on 0.
    m.m[0][0] = -h;
    m.m[1][1] = -h;
    m.m[3][0] = h;
    m.m[3][1] = h;
    return m;
}

d3dx::Matrix projectionToTexture(int size) {
    // For size 256, k is about 0.49902, so -1 and 1 map to about 0.00098 and 0.99902. The y factor
    // is negated below because texture rows run downward.
    const float k = 0.5f - 0.25f / static_cast<float>(size);
    d3dx::Matrix m = d3dx::matrixIdentity();
    m.m[0][0] = k;
    m.m[1][1] = -k;
    m.m[3][0] = 0.5f;
    m.m[3][1] = 0.5f;
    return m;
}

}  // namespace world
