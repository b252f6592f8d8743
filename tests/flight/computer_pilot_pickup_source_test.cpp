// The pickups and lying missiles of a scene as the computer pilot reads them.

#include "flight/pilot/computer_pilot_pickup_source.h"

#include <gtest/gtest.h>

#include "flight/weapons/missile.h"
#include "flight/weapons/pickup.h"
#include "tests/flight/physics_scene_rig.h"

namespace flight {
namespace {

// Fills a Pickup by hand and checks the facts ScenePickupSource reads from it, then that
// claimPickup() writes the claim back into the pickup itself, where the next read finds it.
// Coordinates and radii vary with the index, so entry 2 must give x = 2 and radius 5 + 2 = 7.
// Route counts outside the valid range are limited on reading: 99 gives kMaxPickupRoutePoints and
// -4 gives 0.
TEST(ScenePickupSource, ReadsTypeDifficultyRouteAndClaimAndMarksTheClaim) {
    testrig::PhysicsSceneRig rig;
    Pickup pickup(rig.scene->world());
    pickup.typ = kPickupAmmunition;
    pickup.diff = 4;
    pickup.waypointCount = 3;
    for (int i = 0; i < 3; ++i) {
        pickup.waypoints[static_cast<std::size_t>(i)] = {1.0f * static_cast<float>(i), 2.0f, 3.0f};
        pickup.waypointW[static_cast<std::size_t>(i)] = 5.0f + static_cast<float>(i);
    }
    pickup.claimTimerS = 4.0f;
    ScenePickupSource source;
    const std::optional<PickupFacts> facts = source.pickupFacts(pickup);
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->type, kPickupAmmunition);
    EXPECT_EQ(facts->difficulty, 4);
    EXPECT_FALSE(facts->claimed);
    ASSERT_EQ(facts->routeCount, 3);
    EXPECT_EQ(facts->route[2].x, 2.0f);
    EXPECT_EQ(facts->routeRadii[2], 7.0f);

    source.claimPickup(pickup);
    EXPECT_TRUE(pickup.claimed);
    EXPECT_EQ(pickup.claimTimerS, 0.0f) << "the claim lasts from now";
    EXPECT_TRUE(source.pickupFacts(pickup)->claimed);

    pickup.waypointCount = 99;
    EXPECT_EQ(source.pickupFacts(pickup)->routeCount, kMaxPickupRoutePoints) << "a damaged count reads no further";
    pickup.waypointCount = -4;
    EXPECT_EQ(source.pickupFacts(pickup)->routeCount, 0);
}

// The source tells bodies apart by what they are: a missile yields facts with its own typ, while a
// plain PhysicsBody yields an empty optional, which callers have to test before use. Claiming a
// plain body is accepted and does nothing.
TEST(ScenePickupSource, ALyingMissileCountsAsItsPickupFormAndAPlainBodyAsNone) {
    testrig::PhysicsSceneRig rig;
    Missile missile(rig.scene->world());
    PhysicsBody plain(rig.scene->world());
    ScenePickupSource source;
    const std::optional<PickupFacts> facts = source.pickupFacts(missile);
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->type, missile.typ);
    EXPECT_FALSE(source.pickupFacts(plain));
    source.claimPickup(plain);  // nothing to mark
}

}  // namespace
}  // namespace flight
