#pragma once
// What the Scene asks of a water object (plain or reflective): the level and the x/z
// rectangle of its surface, for the surface-height queries, the contacts of a collision
// model that dips below it, for the pair test, and, for the frame's reflection pass,
// which reflection texture this frame drew. Water objects implement it beside
// SceneObject; main thread only.

#include "platform/d3dx/math.h"
#include "world/collision/collision_contacts.h"

namespace gfx {
class BaseTexture;
}

namespace world {

class CollisionModel;

// Smallest and largest x and z of a water surface in world space.
struct WaterRectangle {
    float minX = 0.0f;
    float maxX = 0.0f;
    float minZ = 0.0f;
    float maxZ = 0.0f;

    // Strictly inside: a point on an edge belongs to no water.
    [[nodiscard]] bool holds(float x, float z) const { return x > minX && x < maxX && z > minZ && z < maxZ; }
};

class WaterSurface {
public:
    virtual ~WaterSurface() = default;

    [[nodiscard]] virtual WaterRectangle waterRectangle() const = 0;
    // The surface plane (0, 1, 0, -level).
    [[nodiscard]] virtual d3dx::Plane waterPlane() const = 0;
    // Appends the contacts of the model's world shapes with the surface (normals up out of
    // the water); true when any was added.
    virtual bool waterContacts(CollisionContacts& out, CollisionModel& model) = 0;
    // Something met the surface at `point` moving with `velocityMps`: a water that
    // splashes shows it there. A water without splashes ignores it.
    virtual void waterSplash(d3dx::Vector3 /*point*/, d3dx::Vector3 /*velocityMps*/) {}
    // The frame's reflection of the world in the first listed water's plane, drawn this
    // frame before the water is drawn, or none when the frame drew no reflection. Not
    // owned; valid until the next call. A water without a reflection layer ignores it.
    virtual void setReflectionTexture(gfx::BaseTexture* /*texture*/) {}
};

}  // namespace world
