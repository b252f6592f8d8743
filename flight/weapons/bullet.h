#pragma once
// A cannon round: a physics body of kind 9 and scene type BULLET, fired by an aircraft's
// guns with the scene's bullet mesh as its model, carrying the shooter's player slot as
// its ownerId. It takes its ODE body with it when it goes. Owned by the scene's table
// once fired; main thread only.

#include <ode/ode.h>

#include "flight/body/physics_body.h"

namespace flight {

class Bullet : public PhysicsBody {
public:
    explicit Bullet(dWorldID world, const BodyGraphics& graphics = {});
};

}  // namespace flight
