#pragma once
// The pickups and lying missiles of a flight's scene as the computer pilot reads them:
// their type, difficulty, route and claim. A missile counts with the type its pickup
// form carries. Stateless; main thread only.

#include "flight/pilot/computer_pilot_pickups.h"

namespace flight {

class ScenePickupSource final : public PickupSource {
public:
    [[nodiscard]] std::optional<PickupFacts> pickupFacts(const PhysicsBody& object) const override;
    // Marks the pickup claimed and starts its claim's time again.
    void claimPickup(PhysicsBody& object) override;
};

}  // namespace flight
