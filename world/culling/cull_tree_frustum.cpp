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
        if (!(d3dx::planeDotCoord(plane, centre) > radius)) {
            return false;
        }
    }
    return true;
}

}  // namespace world
