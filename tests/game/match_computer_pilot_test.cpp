// A default match of one pilot and two computer-flown slots on the generated landscape and
// aircraft: the aircraft loading gives every slot the flight model's computer pilot, and
// the computer-flown ones take off and fly away from their starts.

#include "game/match_computer_pilot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "tests/game/match_rig.h"

namespace {

using matchtest::MatchRig;

TEST_F(MatchRig, DefaultLoadingGivesComputerPilotsThatTakeOffAndFly) {
    matchtest::RecordingMatch& m = loadedMatch(3, 1, true, 0);
    std::array<d3dx::Vector3, 3> start{};
    std::array<float, 3> highestM{};
    for (int slot = 0; slot < 3; ++slot) {
        ASSERT_NE(m.players[slot].aircraft, nullptr);
        // Human-flown slots get one too: a player who leaves is handed to the computer.
        ASSERT_NE(dynamic_cast<game::MatchAiPilot*>(m.players[slot].pilot.get()), nullptr) << slot;
    }
    pastIntro();
    for (int slot = 0; slot < 3; ++slot) start[slot] = m.players[slot].aircraft->craftPosition();

    const auto pilotOf = [&](int slot) -> const flight::AiPilot& {
        return dynamic_cast<game::MatchAiPilot&>(*m.players[slot].pilot).pilot();
    };
    const auto flownOffM = [&](int slot) {
        const d3dx::Vector3 at = m.players[slot].aircraft->craftPosition();
        return std::hypot(at.x - start[slot].x, at.z - start[slot].z);
    };
    const auto done = [&](int slot) {
        return highestM[slot] >= pilotOf(slot).profile.takeoffHeight && flownOffM(slot) > 100.0f;
    };
    // At most a minute of match time; the frames stop once both have gone.
    for (int f = 0; f < 60 * 50 && !(done(1) && done(2)); ++f) {
        matchFrame(20);
        for (int slot = 1; slot < 3; ++slot) highestM[slot] = std::max(highestM[slot], pilotOf(slot).heightAboveGround);
    }
    for (int slot = 1; slot < 3; ++slot) {
        EXPECT_GE(highestM[slot], pilotOf(slot).profile.takeoffHeight) << "slot " << slot << " took off";
        EXPECT_GT(flownOffM(slot), 100.0f) << "slot " << slot << " flew off";
        EXPECT_TRUE(m.players[slot].aircraft->computerPiloted);
    }
}

}  // namespace
