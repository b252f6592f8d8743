#include "flight/aircraft/part_kinds.h"

#include "flight/parts/fuel_tank_part.h"

namespace flight {

std::unique_ptr<PhysicsBody> makeModelPart(std::int32_t kind, dWorldID world, const BodyGraphics& graphics) {
    switch (kind) {
        case kKindPlainBody:
            return std::make_unique<PhysicsBody>(world, graphics);
        case kKindFuelTank:
            return std::make_unique<FuelTankPart>(world, graphics);
        default:
            return nullptr;
    }
}

}  // namespace flight
