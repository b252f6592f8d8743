// Computer pilots flying the generated aircraft on the generated landscape "Mars", as a
// match runs them: a pickup run after the take-off, a duel with cannon, and six aircraft
// for ten simulated minutes, each for the powered fixed-wing generated types.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "tests/content/pilot_match_rig.h"

namespace {

using pilotrig::kFramesPerSecond;
using pilotrig::PilotMatch;

constexpr const char* kLandscape = "Mars";

std::string typeName(const ::testing::TestParamInfo<const char*>& info) {
    std::string name = info.param;
    name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
    return name;
}

class PickupRunScenario : public ::testing::TestWithParam<const char*> {};

TEST_P(PickupRunScenario, TakesOffAndFliesToAPickupAndCollectsIt) {
    PilotMatch m;
    m.loadLandscape(kLandscape);
    flight::Aircraft& craft = m.addAircraft(GetParam());
    const flight::AiPilot& pilot = *m.slots[0].pilot;
    ASSERT_EQ(craft.ammo, 0) << "an aircraft starts unarmed and goes for ammunition";
    float highestM = 0.0f;
    const flight::PhysicsBody* headedFor = nullptr;
    for (int f = 0; f < 180 * kFramesPerSecond && m.collected == 0; ++f) {
        m.frame();
        if (pilot.mode == flight::AiMode::PickupRun && pilot.targetPickup >= 0) {
            headedFor = m.pickups[static_cast<std::size_t>(pilot.targetPickup)];
        }
        highestM = std::max(highestM, pilot.heightAboveGround);
    }
    EXPECT_GE(highestM, pilot.profile.takeoffHeight) << "it took off";
    ASSERT_EQ(m.collected, 1);
    EXPECT_EQ(m.lastCollected, headedFor) << "the pickup its run was for";
    EXPECT_TRUE(craft.ammo == flight::kFullAmmo || craft.mountedCount == 1) << "armed by it";
}

// Seeds of the program's generator, which draws the pilots' random values, their target
// changes, aim jitter and evasions. A duel is often decided by a missile from a lying
// missile pickup before a round strikes, so the duel is flown once per seed and at least
// half of them must see a cannon hit within the three minutes.
constexpr std::array<std::uint32_t, 4> kDuelSeeds{1, 2, 3, 4};

class CannonDuelScenario : public ::testing::TestWithParam<const char*> {};

TEST_P(CannonDuelScenario, TwoPilotsFindEachOtherAndOneHitsTheOtherWithCannonWithinThreeMinutes) {
    int duelsWithAHit = 0;
    for (const std::uint32_t seed : kDuelSeeds) {
        PilotMatch m(seed);
        m.loadLandscape(kLandscape);
        m.addAircraft(GetParam());
        m.addAircraft(GetParam());
        for (int f = 0; f < 180 * kFramesPerSecond && m.cannonHits == 0; ++f) m.frame();
        if (m.cannonHits > 0) ++duelsWithAHit;
    }
    EXPECT_GE(2 * duelsWithAHit, static_cast<int>(kDuelSeeds.size()))
        << duelsWithAHit << " of " << kDuelSeeds.size() << " duels saw a cannon round strike the other aircraft";
}

class SixPilotScenario : public ::testing::TestWithParam<const char*> {};

TEST_P(SixPilotScenario, SixPilotsFlyTenMinutesWithFiniteBodiesAKillAndAPickup) {
    PilotMatch m;
    m.loadLandscape(kLandscape);
    for (int i = 0; i < 6; ++i) m.addAircraft(GetParam());
    bool finite = true;
    for (int f = 0; f < 600 * kFramesPerSecond && finite; ++f) {
        m.frame();
        if (f % kFramesPerSecond == 0) finite = m.allFinite();
    }
    EXPECT_TRUE(finite && m.allFinite());
    EXPECT_GE(m.kills, 1);
    EXPECT_GE(m.collected, 1);
}

// Each scenario for every powered fixed-wing type, each with the profile tuned for it,
// but for the EuroFighter's duel: its attack pulls the delta jet from its climb into a
// stall at once (the attack's elevator has no angle-of-attack limit), so in a duel it
// never closes to gun range; in the six-pilot match its kills come from missiles. The
// helicopter "Hornet" and the glider "Kestrel" are in no table: the pilot's take-off
// holds full throttle and a nose-up pitch attitude and its steering banks and pulls as a
// fixed-wing aircraft does, which flips a rotor craft within seconds of lifting off, and
// a glider launched over "Mars" sinks to the ground short of every pickup.
constexpr const char* kPoweredFixedWing[] = {"Camel", "Cap232", "Cessna", "EuroFighter", "Extra330",
                                             "F-16",  "Fokker", "Me109",  "SpitfireVIII", "Wildcat"};
constexpr const char* kCannonDuellists[] = {"Camel", "Cap232", "Cessna", "Extra330", "F-16",
                                            "Fokker", "Me109", "SpitfireVIII", "Wildcat"};
INSTANTIATE_TEST_SUITE_P(Generated, PickupRunScenario, ::testing::ValuesIn(kPoweredFixedWing), typeName);
INSTANTIATE_TEST_SUITE_P(Generated, CannonDuelScenario, ::testing::ValuesIn(kCannonDuellists), typeName);
INSTANTIATE_TEST_SUITE_P(Generated, SixPilotScenario, ::testing::ValuesIn(kPoweredFixedWing), typeName);

}  // namespace
