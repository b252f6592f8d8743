#pragma once
// The object types of a scene. An object's type id is the index of its name in the table
// of kObjectTypeCount names; scene files name the type, saved records and messages carry
// the number, so neither the names nor their order may change.

#include <cstdint>
#include <string_view>

namespace world {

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

inline constexpr int kObjectTypeCount = 20;

// The table's name for ids 0 .. kObjectTypeCount - 1, "Unknown" for any other id.
[[nodiscard]] std::string_view typeName(std::int32_t id);
[[nodiscard]] inline std::string_view typeName(ObjectType type) { return typeName(static_cast<std::int32_t>(type)); }

// The id of the first name equal to `name` without regard to case; -1 when none is.
[[nodiscard]] std::int32_t typeFromName(std::string_view name);

}  // namespace world
