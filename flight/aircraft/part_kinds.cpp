/*
 * Maps a part kind from a model file to a new body object of the matching class, owned by the
 * caller.
 */
#include "flight/aircraft/part_kinds.h"

#include "flight/parts/airfoil_part.h"
#include "flight/parts/engine_part.h"
#include "flight/parts/fuel_tank_part.h"
#include "flight/parts/rotor_part.h"

namespace flight {

std::unique_ptr<PhysicsBody> makeModelPart(std::int32_t kind, dWorldID world, const BodyGraphics& graphics) {
    switch (kind) {
        case kKindPlainBody:
            return std::make_unique<PhysicsBody>(world, graphics);
        case kKindAirfoil:
            return std::make_unique<AirfoilPart>(world, graphics);
        case kKindEngine:
            return std::make_unique<EnginePart>(world, graphics);
        case kKindRotor:
            return std::make_unique<RotorPart>(world, graphics);
        case kKindFuelTank:
            return std::make_unique<FuelTankPart>(world, graphics);
        // Callers have to test for this null: `kind` is a plain integer, so a number outside the
        // cases arrives here.
        default:
            return nullptr;
    }
}

}  // namespace flight
