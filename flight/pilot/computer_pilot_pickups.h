#pragma once
// What the computer pilot reads of the pickups and lying missiles that the match hands to
// each tick, and the one mark it writes on them: the claim that keeps the other computer
// pilots away. The pickups and missiles are the weapons' objects; the source maps a scene
// body to these facts, so the pilot needs nothing of their classes. Main thread only.

#include <array>
#include <cstdint>
#include <optional>

#include "platform/d3dx/math.h"

namespace flight {

class PhysicsBody;

// Route points a pickup holds, and a pilot copies, at most.
inline constexpr int kMaxPickupRoutePoints = 16;

// The pickup types a pilot goes for (the pickups' TYP values).
inline constexpr std::int32_t kAiWantsFuel = 1;
inline constexpr std::int32_t kAiWantsAmmunition = 2;

struct PickupFacts {
    std::int32_t type = kAiWantsFuel;
    std::int32_t difficulty = 3;
    bool claimed = false;
    // routeCount is as the object holds it; the pilot copies at most kMaxPickupRoutePoints.
    std::int32_t routeCount = 0;
    std::array<d3dx::Vector3, kMaxPickupRoutePoints> route{};
    std::array<float, kMaxPickupRoutePoints> routeRadii{};
};

class PickupSource {
public:
    virtual ~PickupSource() = default;
    // The facts of a pickup or lying missile; none for any other body.
    [[nodiscard]] virtual std::optional<PickupFacts> pickupFacts(const PhysicsBody& object) const = 0;
    // A computer pilot heads for the object: the others pass it over while the mark lasts.
    virtual void claimPickup(PhysicsBody& object) = 0;
};

}  // namespace flight
