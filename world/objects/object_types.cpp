/*
 * Translates between type ids and names through one table indexed by id, with "Unknown" and -1 as
 * the answers for no match.
 */
#include "world/objects/object_types.h"

#include <array>

#include "engine/sys/names.h"

namespace world {
namespace {

// Each name must stand at the index of its ObjectType value; "DECAL" is at 11, for example.
constexpr std::array<std::string_view, kObjectTypeCount> kTypeNames = {
    "TER_SPLAT", "TER_SQUARE", "SKY_DOME", "SKY_BOX", "SUN",  "CLOUDS",    "WATER",  "WATER_REF",
    "STANDARD",  "TREE",       "WINDMILL", "DECAL",  "TEST", "PART",      "PART_EMIT", "BODY",
    "BULLET",    "THERMAL_OBJECT", "PICKUP", "MISSILE",
};

}  // namespace

std::string_view typeName(std::int32_t id) {
    // Negative ids must be caught before the cast to an unsigned index.
    if (id < 0 || id >= kObjectTypeCount) {
        return "Unknown";
    }
    return kTypeNames[static_cast<std::size_t>(id)];
}

std::int32_t typeFromName(std::string_view name) {
    for (std::size_t i = 0; i < kTypeNames.size(); ++i) {
        if (sys::equalsNoCase(kTypeNames[i], name)) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

}  // namespace world
