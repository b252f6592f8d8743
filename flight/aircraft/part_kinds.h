#pragma once
// The parts a model file names by kind. Each kind the program flies is made here; a kind
// of the format that no class serves yet makes no part.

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
