#pragma once
// The aircraft a place of a match starts with until its player's own choice arrives, and
// that a computer pilot keeps: drawn from ten types by their weights.

#include <span>
#include <string>

namespace screens {

// The type whose share of 0..1 holds r (a share's ends belong to it; the first type that
// holds r wins): "Camel" 0.2, "Cap232" 0.01, "Cessna" 0.02, "EuroFighter" 0.02, "Extra330"
// 0.25, "F-16" 0.01, "Fokker" 0.25, "Me109" 0.2, "SpitfireVIII" 0.02, "Wildcat" 0.02. Its
// index in `aircraftNames` (compared without case); a type that is not installed gives
// "Camel", and without "Camel" the first aircraft. -1 for an empty list. The room draws r
// as rand15() / 32767.
[[nodiscard]] int pickOpponentAircraft(std::span<const std::string> aircraftNames, double r);

}  // namespace screens
