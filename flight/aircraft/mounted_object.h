#pragma once
// What a mount point of an aircraft holds: an object (a missile) fixed to the root part's
// body while it is carried, posed at its mount point whenever the craft moves, launched or
// dropped when it leaves. The object stays in the scene and is owned there; the aircraft
// only points at it. Main thread only.

#include "flight/body/physics_body.h"
#include "platform/d3dx/math.h"

namespace flight {

class Aircraft;

class MountedObject {
public:
    virtual ~MountedObject() = default;

    // The body the mount's fixed joint holds.
    [[nodiscard]] virtual PhysicsBody& mountedBody() = 0;
    // Poses the object at `mountPoint` (craft coordinates) of a craft placed by `craftWorld`.
    virtual void setPose(d3dx::Vector3 mountPoint, const d3dx::Matrix& craftWorld) = 0;
    // Taken onto a mount of `carrier`: the carrier is recorded and its playerId becomes the
    // object's ownerId.
    virtual void mountedOn(Aircraft& carrier) = 0;
    // Fired from its mount: it flies on its own.
    virtual void launch() = 0;
    // Let go without firing: no owner (ownerId -1), no carrier, shown, and marked dropped.
    virtual void drop() = 0;
    // The angle to the object's target, degrees.
    [[nodiscard]] virtual float angleToTarget() const = 0;
};

}  // namespace flight
