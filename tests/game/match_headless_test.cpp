// A whole match on the null backends with a driven clock: the host alone with five
// computer-flown aircraft on the generated landscape, from the intro through the game over
// to Escape, every body finite throughout.

#include <gtest/gtest.h>

#include <cmath>

#include "tests/game/match_rig.h"

namespace {

using matchtest::MatchRig;

// A stand-in computer pilot: full throttle, a gentle climbing turn, the guns in bursts and
// a restart whenever its aircraft has stopped.
class CirclingPilot final : public game::MatchComputerPilot {
public:
    explicit CirclingPilot(flight::Aircraft& craft) : craft(craft) {}
    [[nodiscard]] bool takeRestartRequest() override { return craft.stopped && ticks > 100; }
    void aiTick(std::span<flight::PhysicsBody* const>, std::span<flight::PhysicsBody* const>, float) override {
        ++ticks;
    }
    [[nodiscard]] game::PilotDemands demands() const override { return {0.15f, -0.3f, 1.0f, 0.1f}; }
    [[nodiscard]] game::PilotStrengths strengths() const override { return {}; }
    [[nodiscard]] bool wantsGuns() const override { return ticks % 40 == 0; }
    [[nodiscard]] bool wantsMissile() const override { return false; }

private:
    flight::Aircraft& craft;
    int ticks = 0;
};

bool finite(const d3dx::Matrix& m) {
    for (const auto& row : m.m) {
        for (const float v : row) {
            if (!std::isfinite(v)) return false;
        }
    }
    return true;
}

TEST_F(MatchRig, TheHostAloneWithFiveComputerPilotsPlaysFromIntroToGameOver) {
    game::MatchServices given = services();
    given.loadAircraftModel = [](flight::PhysicsScene& scene, std::int32_t index, std::string& error) {
        game::LoadedAircraft loaded = game::loadDefaultAircraftModel(scene, index, error);
        if (loaded.aircraft != nullptr) loaded.pilot = std::make_unique<CirclingPilot>(*loaded.aircraft);
        return loaded;
    };
    makeMatch(6, 1, true, 0, std::move(given));
    ASSERT_EQ(match->load(), S_OK);
    match->matchLengthMs = 30000;

    bool sawIntro = false;
    bool sawRunning = false;
    int frames = 0;
    while (!match->gameOver && frames < 20000) {
        matchFrame(20);
        ++frames;
        sawIntro = sawIntro || (match->matchClockMs < match->introEndMs && !match->running());
        sawRunning = sawRunning || match->running();
        for (int slot = 0; slot < 6; ++slot) {
            const flight::Aircraft& craft = *match->players[static_cast<std::size_t>(slot)].aircraft;
            for (int part = 0; part < craft.partCount(); ++part) {
                ASSERT_TRUE(finite(craft.getPart(part)->worldMatrix)) << "slot " << slot << " part " << part
                                                                      << " frame " << frames;
            }
        }
    }
    ASSERT_TRUE(match->gameOver);
    EXPECT_TRUE(sawIntro);
    EXPECT_TRUE(sawRunning);
    // The time left falls below 0 with step 1501; the next frame runs its step before it
    // sees the game over and stops the world.
    EXPECT_EQ(scene().worldStepCount, 30000 / 20 + 2);
    // The computer pilots flew: their aircraft moved away from the starts under throttle.
    for (int slot = 1; slot < 6; ++slot) {
        EXPECT_EQ(match->players[static_cast<std::size_t>(slot)].sampledChannels[2], 1000) << slot;
    }
    EXPECT_GE(match->sentOf(net::MessageType::FireWeapon), 5);
    for (int i = 0; i < 30; ++i) matchFrame(20);
    EXPECT_EQ(match->endOfMatchRuns, 1);
    keys->setKey(matchtest::kKeyEscape, true);
    matchFrame(20);
    EXPECT_TRUE(match->isDone());
}

}  // namespace
