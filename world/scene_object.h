#pragma once
// Base of every object placed in a Scene: terrain pieces, scenery, particles, aircraft parts.
// Only what the cull tree, the broadphase grids and the frame sorts act on lives here so far;
// drawing, records, shadows and collision models build on the same object.
// Objects belong to their Scene and are used from the main thread only.

#include <cstdint>
#include <memory>

#include "platform/d3dx/math.h"
#include "world/collision_model.h"

namespace world {

class CullFrustum;

// The stored type ids: records and messages carry these numbers.
enum class ObjectType : std::int32_t {
    TerSplat = 0,
    TerSquare = 1,
    SkyDome = 2,
    SkyBox = 3,
    Sun = 4,
    Clouds = 5,
    Water = 6,
    WaterRef = 7,
    Standard = 8,
    Tree = 9,
    Windmill = 10,
    Decal = 11,
    Test = 12,
    Part = 13,
    PartEmit = 14,
    Body = 15,
    Bullet = 16,
    ThermalObject = 17,
    Pickup = 18,
    Missile = 19,
};

class SceneObject {
public:
    SceneObject() = default;
    virtual ~SceneObject() = default;
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    // View culling of the bounding sphere; runs at most once per frame (the frame clears
    // viewCulled), so an object reached through several cull-tree leaves is tested once.
    virtual void frustumCull(const CullFrustum& frustum);
    // Culling for the view mirrored by `mirror` in the water plane `clipPlane`.
    virtual void reflectionCull(const CullFrustum& frustum, const d3dx::Matrix& mirror, const d3dx::Plane& clipPlane);

    // Row-vector local-to-world transform; the translation is the fourth row.
    d3dx::Matrix worldMatrix = d3dx::matrixIdentity();
    // World bounding sphere.
    d3dx::Vector3 boundCentre{};
    float boundRadius = 1.0f;
    float boundRadiusSq = 1.0f;
    ObjectType type = ObjectType::Standard;
    // The drawn mesh's own bounds (mesh coordinates), kept with the mesh so that the cull
    // tree can place terrain pieces by their box rather than their sphere.
    MeshBounds meshBounds;
    // Null for objects that never collide.
    std::unique_ptr<CollisionModel> collisionModel;

    // Moves by itself: kept out of the cull tree and the static grid.
    bool dynamic = false;
    bool collidable = true;
    // Per-frame results, cleared by the frame before culling.
    bool visible = false;
    bool viewCulled = false;
    bool reflectionVisible = false;
    bool reflectionCulled = false;
    // Squared distance from the eye to boundCentre: the render lists' sort key.
    float distanceKey = 0.0f;

    // Broadphase marks: gridTested = already paired with the object whose query is running;
    // gridDone = this object's own query has run this step.
    bool gridTested = false;
    bool gridDone = false;
    bool noCollide = false;
    // Clamped cell range under which the object was last registered in a broadphase grid;
    // -1 until then.
    std::int32_t gridColMin = -1;
    std::int32_t gridColMax = -1;
    std::int32_t gridRowMin = -1;
    std::int32_t gridRowMax = -1;

    d3dx::Vector3 position{};
};

}  // namespace world
