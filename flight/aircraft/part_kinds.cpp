#include "flight/aircraft/part_kinds.h"

namespace flight {

std::unique_ptr<PhysicsBody> makeModelPart(std::int32_t kind, dWorldID world, const BodyGraphics& graphics) {
    switch (kind) {
        case kKindPlainBody:
            return std::make_unique<PhysicsBody>(world, graphics);
        default:
            return nullptr;
    }
}

}  // namespace flight
