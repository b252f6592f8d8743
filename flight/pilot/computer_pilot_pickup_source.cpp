/*
 * Turns a scene body into plain pickup facts through a runtime type check and writes the claim
 * back onto the same object; a body that is no pickup yields no facts and ignores a claim.
 */
#include "flight/pilot/computer_pilot_pickup_source.h"

#include <algorithm>

#include "flight/weapons/pickup.h"

namespace flight {

std::optional<PickupFacts> ScenePickupSource::pickupFacts(const PhysicsBody& object) const {
    const auto* pickup = dynamic_cast<const Pickup*>(&object);
    if (!pickup) return std::nullopt;
    PickupFacts facts;
    facts.type = pickup->typ;
    facts.difficulty = pickup->diff;
    facts.claimed = pickup->claimed;
    // The smaller of the two limits keeps the index inside the facts' arrays; a negative count
    // copies nothing.
    facts.routeCount = std::clamp(pickup->waypointCount, 0, std::min(kMaxWaypoints, kMaxPickupRoutePoints));
    for (std::int32_t i = 0; i < facts.routeCount; ++i) {
        const auto k = static_cast<std::size_t>(i);
        facts.route[k] = pickup->waypoints[k];
        facts.routeRadii[k] = pickup->waypointW[k];
    }
    return facts;
}

void ScenePickupSource::claimPickup(PhysicsBody& object) {
    if (auto* pickup = dynamic_cast<Pickup*>(&object)) {
        pickup->claimed = true;
        pickup->claimTimerS = 0.0f;
    }
}

}  // namespace flight
