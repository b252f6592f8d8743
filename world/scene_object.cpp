/*
 * Decides whether an object's bounding sphere can be seen directly or in the water's mirror,
 * keeping each answer until the frame clears its flag.
 */
#include "world/scene_object.h"

#include "world/cull_tree_frustum.h"

namespace world {

void SceneObject::frustumCull(const CullFrustum& frustum) {
    if (viewCulled) {
        return;
    }
    visible = !frustum.sphereOutsideFrustum(boundCentre, boundRadius);
    viewCulled = true;
}

void SceneObject::reflectionCull(const CullFrustum& frustum, const d3dx::Matrix& mirror,
                                 const d3dx::Plane& clipPlane) {
    if (reflectionCulled) {
        return;
    }
    const d3dx::Vector3 mirrored = d3dx::vec3TransformCoord(boundCentre, mirror);
    // With a unit plane normal, a mirrored sphere of radius 5 is dropped once its centre is more
    // than 5 out on the plane's positive side.
    reflectionVisible = d3dx::planeDotCoord(clipPlane, mirrored) <= boundRadius &&
                        !frustum.sphereOutsideFrustum(mirrored, boundRadius);
    reflectionCulled = true;
}

}  // namespace world
