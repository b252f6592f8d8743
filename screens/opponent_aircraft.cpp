/*
 * Picks an aircraft by adding up the weights of a fixed table until the running share reaches the
 * number given, then looks the type's name up in the caller's list.
 */
#include "screens/opponent_aircraft.h"

#include <array>
#include <string_view>

#include "engine/sys/names.h"

namespace screens {

namespace {

struct Weighted {
    std::string_view name;
    int hundredths;
};

// The weights in hundredths, so that the last share ends at exactly 1.
constexpr std::array<Weighted, 10> kTypes{{{"Camel", 20},
                                            {"Cap232", 1},
                                            {"Cessna", 2},
                                            {"EuroFighter", 2},
                                            {"Extra330", 25},
                                            {"F-16", 1},
                                            {"Fokker", 25},
                                            {"Me109", 20},
                                            {"SpitfireVIII", 2},
                                            {"Wildcat", 2}}};
constexpr std::string_view kFallback = "Camel";

}  // namespace

int pickOpponentAircraft(std::span<const std::string> aircraftNames, double r) {
    if (aircraftNames.empty()) return -1;
    // Stays in force when r is above 1 and no share holds it.
    std::string_view chosen = kFallback;
    int upTo = 0;
    for (const Weighted& type : kTypes) {
        upTo += type.hundredths;
        // For r = 0.22 the shares run 0.20, 0.21, 0.23, so Cessna is chosen; r = 0.2 is still
        // Camel.
        if (r <= upTo / 100.0) {
            chosen = type.name;
            break;
        }
    }
    int index = sys::findName(aircraftNames, chosen);
    if (index < 0) index = sys::findName(aircraftNames, kFallback);
    // Index 0 exists because an empty list has already returned -1.
    return index < 0 ? 0 : index;
}

}  // namespace screens
