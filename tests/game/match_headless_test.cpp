// A whole match on the null backends with a driven clock: the host alone with five
// computer pilots as the program loads them (the flight model's pilot over each aircraft,
// its profile read from the aircraft's folder) on the generated landscape "Mars", from the
// intro through the game over to Escape. Every Cessna, since its profile is the one tuned
// for such matches. Each frame, every score change must be what the events sent in that
// frame say (the score table keeps them at 0 or more), and every body of the scene must stay finite.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "flight/body/body_vector.h"
#include "flight/weapons/missile.h"
#include "flight/weapons/pickup.h"
#include "game/match_computer_pilot.h"
#include "platform/gfx/recording_device.h"
#include "tests/game/match_rig.h"

namespace {

using matchtest::MatchRig;
using net::MessageType;

constexpr int kPlayers = 6;
constexpr std::int32_t kFrameMs = 20;

// What the host gives a slot for taking the object: fuel and ammunition 5, a checkpoint 2,
// a lying missile 10, a repair or a medal target nothing.
std::int32_t pointsForTaking(const world::SceneObject* object) {
    if (dynamic_cast<const flight::Missile*>(object) != nullptr) return 10;
    const auto* pickup = dynamic_cast<const flight::Pickup*>(object);
    if (pickup == nullptr) return 0;
    switch (pickup->typ) {
        case flight::kPickupFuel:
        case flight::kPickupAmmunition: return 5;
        case flight::kPickupCheckpoint: return 2;
        default: return 0;
    }
}

// The value of `key` in a profile file of "key value" lines; empty when it has none.
std::string profileValue(const std::filesystem::path& file, const std::string& key) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string k;
        std::string v;
        if (words >> k >> v && k == key) return v;
    }
    return {};
}

// The first body of the scene whose pose or motion is not finite; -1 when all are.
int firstNonFiniteBody(const flight::PhysicsScene& scene) {
    for (std::int32_t i = 0; i < scene.objectCount(); ++i) {
        const flight::PhysicsBody* body = flight::asPhysicsBody(scene.object(i));
        if (body == nullptr || body->body == nullptr) continue;
        if (!flight::isFinite(body->bodyPosition()) || !flight::isFinite(body->bodyLinearVelocity()) ||
            !flight::isFinite(body->bodyAngularVelocity())) {
            return i;
        }
    }
    return -1;
}

TEST_F(MatchRig, TheHostAloneWithFiveComputerPilotsPlaysAWholeMatchScoringKillsAndPickups) {
    makeMatch(kPlayers, 1, true, 0);
    ASSERT_EQ(match->load(), S_OK);
    // The rig hands over the instant match's whole length, six minutes.
    const std::int32_t lengthMs = match->matchLengthMs;
    ASSERT_EQ(lengthMs, 360000);

    // The pilots are the program's, each with its aircraft's profile from the data folder.
    const std::string strength =
        profileValue(dataFolder.subfolder("models").subfolder("Cessna").path() / "Cessna.ap", "ailStrength");
    ASSERT_FALSE(strength.empty()) << "the Cessna's profile names its aileron strength";
    for (int slot = 1; slot < kPlayers; ++slot) {
        const game::MatchPlayer& p = match->players[static_cast<std::size_t>(slot)];
        ASSERT_TRUE(p.aircraft->computerPiloted) << slot;
        ASSERT_NE(dynamic_cast<const game::MatchAiPilot*>(p.pilot.get()), nullptr) << slot;
        EXPECT_FLOAT_EQ(p.pilot->strengths().aileron, std::stof(strength)) << slot;
    }

    bool sawIntro = false;
    bool sawRunning = false;
    int kills = 0;
    int scoredPickups = 0;
    int bursts = 0;
    int frames = 0;
    while (!match->gameOver && frames < lengthMs / kFrameMs + 1000) {
        std::array<std::int32_t, kPlayers> expected{};
        for (int slot = 0; slot < kPlayers; ++slot) expected[slot] = match->players[static_cast<std::size_t>(slot)].score;
        match->sent.clear();
        matchFrame(kFrameMs);
        // The recording device logs every call; a whole match of them is only memory.
        recordingDevice().clearCalls();
        ++frames;
        sawIntro = sawIntro || (match->matchClockMs < match->introEndMs && !match->running());
        sawRunning = sawRunning || match->running();

        // The events of this frame, as the host reported them, explain every score change.
        for (const matchtest::SentMessage& m : match->sent) {
            if (m.type == MessageType::Crashed) {
                if (m.ownerSlot >= 0 && m.ownerSlot < kPlayers) {
                    expected[static_cast<std::size_t>(m.ownerSlot)] += game::kShotDownPoints;
                    expected[static_cast<std::size_t>(m.slot)] -= game::kShotDownPoints;
                    if (m.ownerSlot != m.slot) ++kills;
                } else {
                    expected[static_cast<std::size_t>(m.slot)] -= game::kCrashPoints;
                }
            } else if (m.type == MessageType::Pickup) {
                const std::int32_t points = pointsForTaking(scene().object(m.objectIndex));
                expected[static_cast<std::size_t>(m.slot)] += points;
                if (points > 0) ++scoredPickups;
            } else if (m.type == MessageType::FireWeapon) {
                ++bursts;
            }
        }
        for (int slot = 0; slot < kPlayers; ++slot) {
            // The score table, drawn in every frame before the game over, lifts a score
            // below 0 back to 0.
            const std::int32_t shown = std::max(expected[static_cast<std::size_t>(slot)], 0);
            ASSERT_EQ(match->players[static_cast<std::size_t>(slot)].score, shown)
                << "slot " << slot << " at match clock " << match->matchClockMs;
        }
        const int bad = firstNonFiniteBody(scene());
        ASSERT_EQ(bad, -1) << "scene object " << bad << " at match clock " << match->matchClockMs;
    }
    ASSERT_TRUE(match->gameOver);
    EXPECT_TRUE(sawIntro);
    EXPECT_TRUE(sawRunning);
    // The time left falls below 0 with the step past the length; the next frame runs its
    // step before it sees the game over and stops the world.
    EXPECT_EQ(scene().worldStepCount, lengthMs / kFrameMs + 2);
    EXPECT_GT(bursts, 0) << "the pilots fired";
    EXPECT_GE(kills, 1) << "a pilot shot another down";
    EXPECT_GE(scoredPickups, 1) << "a pilot took a pickup that scores";

    for (int i = 0; i < 30; ++i) matchFrame(kFrameMs);
    EXPECT_EQ(match->endOfMatchRuns, 1);
    keys->setKey(matchtest::kKeyEscape, true);
    matchFrame(kFrameMs);
    EXPECT_TRUE(match->isDone());
}

}  // namespace
