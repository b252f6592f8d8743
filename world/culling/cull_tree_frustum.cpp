/*
 * Classifies spheres and boxes by their signed distances to the six planes, positive meaning
 * inside. A sphere may be neither outside nor inside; callers treat that as partly visible.
 */
#include "world/culling/cull_tree_frustum.h"

namespace world {

bool CullFrustum::sphereOutsideFrustum(d3dx::Vector3 centre, float radius) const {
    for (const d3dx::Plane& plane : planes_) {
        if (d3dx::planeDotCoord(plane, centre) < -radius) {
            return true;
        }
    }
    return false;
}

bool CullFrustum::sphereInsideFrustum(d3dx::Vector3 centre, float radius) const {
    for (const d3dx::Plane& plane : planes_) {
        // The negated comparison also makes a NaN distance count as not inside.
        if (!(d3dx::planeDotCoord(plane, centre) > radius)) {
            return false;
        }
    }
    return true;
}

bool CullFrustum::boxOutsideFrustum(d3dx::Vector3 boxMin, d3dx::Vector3 boxMax) const {
    for (const d3dx::Plane& plane : planes_) {
        bool allBehind = true;
        // Bits 0, 1 and 2 of `corner` choose the maximum of x, y and z: corner 5 is maximum x,
        // minimum y, maximum z. One corner not behind the plane ends the loop.
        for (int corner = 0; corner < 8 && allBehind; ++corner) {
            const d3dx::Vector3 c{(corner & 1) != 0 ? boxMax.x : boxMin.x, (corner & 2) != 0 ? boxMax.y : boxMin.y,
                                  (corner & 4) != 0 ? boxMax.z : boxMin.z};
            allBehind = d3dx::planeDotCoord(plane, c) < 0.0f;
        }
        if (allBehind) {
            return true;
        }
    }
    return false;
}

}  // namespace world
