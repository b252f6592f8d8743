#pragma once
// The parts a model file names by kind: 1 plain body, 2 wing, 3 engine, 4 rotor, 5 fuel
// tank. A kind without a class makes no part.

#include <ode/ode.h>

#include <cstdint>
#include <memory>

#include "flight/body/physics_body.h"

namespace flight {

// A new, empty part of the kind in `world`, with its damage smoke drawn as `graphics`
// says; none for a kind without a class.
[[nodiscard]] std::unique_ptr<PhysicsBody> makeModelPart(std::int32_t kind, dWorldID world,
                                                         const BodyGraphics& graphics);

}  // namespace flight
