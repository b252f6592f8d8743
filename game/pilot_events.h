#pragma once
// The table of pilot events a match scores: which message codes are pickups and targets,
// what each is worth on the host, and which are medal targets of the own slot. The match's
// processWorldEvents (pilot_events.cpp) applies it once per running frame to the aircraft
// this machine flies.

#include <cstdint>

namespace game {

// Codes 13..25: medal targets, fuel, ammunition, missile, repair and checkpoint.
[[nodiscard]] bool isPickupEvent(std::int32_t code);
// The host's score change for a pickup event; 0 for the medal targets and the repair.
[[nodiscard]] std::int32_t hostPickupPoints(std::int32_t code);
// The medal flag a medal target code (13..20) sets for the own slot; -1 for any other code.
[[nodiscard]] int medalOfEvent(std::int32_t code);

}  // namespace game
