// Computer pilots flying the generated aircraft on the generated landscape "Mars", as a
// match runs them: a pickup run after the take-off, a duel with cannon, and six aircraft
// for ten simulated minutes.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/content/pilot_match_rig.h"

namespace {

using pilotrig::kFramesPerSecond;
using pilotrig::PilotMatch;

constexpr const char* kLandscape = "Mars";
constexpr const char* kAircraft = "Cessna";

TEST(ComputerPilotScenario, TakesOffAndFliesToAPickupAndCollectsIt) {
    PilotMatch m;
    m.loadLandscape(kLandscape);
    flight::Aircraft& craft = m.addAircraft(kAircraft);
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

TEST(ComputerPilotScenario, TwoPilotsFindEachOtherAndOneHitsTheOtherWithCannonWithinThreeMinutes) {
    // Most duels end in a missile hit first; under this seed a cannon round decides it.
    PilotMatch m(17);
    m.loadLandscape(kLandscape);
    m.addAircraft(kAircraft);
    m.addAircraft(kAircraft);
    for (int f = 0; f < 180 * kFramesPerSecond && m.cannonKills == 0; ++f) m.frame();
    EXPECT_GT(m.shots, 0);
    EXPECT_GE(m.cannonKills, 1) << "a cannon hit breaks the other aircraft";
}

class SixPilotsTest : public ::testing::TestWithParam<const char*> {};

TEST_P(SixPilotsTest, FlyTenMinutesWithFiniteBodiesAKillAndAPickup) {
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

// The aircraft whose profiles are tuned for these matches.
INSTANTIATE_TEST_SUITE_P(Generated, SixPilotsTest, ::testing::Values("Cessna"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                             return name;
                         });

}  // namespace
