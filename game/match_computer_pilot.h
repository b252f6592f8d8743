#pragma once
// The computer pilot as a match runs it: the flight model's AiPilot over one aircraft of
// the match's scene, reading the match's pickups through the scene's pickup facts. The
// match hands every tick the pickups and lying missiles; the pilot reads only the
// pickups. Owned by the match beside its aircraft, which it must not outlive; main thread
// only.

#include <memory>
#include <span>
#include <string_view>

#include "engine/sys/content_path.h"
#include "flight/pilot/computer_pilot.h"
#include "flight/pilot/computer_pilot_pickup_source.h"
#include "game/match_screen.h"

namespace game {

class MatchAiPilot final : public MatchComputerPilot {
public:
    MatchAiPilot(flight::PhysicsScene& scene, flight::Aircraft& aircraft);
    MatchAiPilot(const MatchAiPilot&) = delete;
    MatchAiPilot& operator=(const MatchAiPilot&) = delete;

    // The profile "<name>.ap" of the aircraft's own model folder; without one every value
    // keeps its default.
    void loadProfile(const sys::ContentFolder& aircraftFolder, std::string_view name);

    [[nodiscard]] bool takeRestartRequest() override;
    void aiTick(std::span<flight::PhysicsBody* const> missilePickups, std::span<flight::PhysicsBody* const> pickups,
                float dtSeconds) override;
    [[nodiscard]] PilotDemands demands() const override;
    [[nodiscard]] PilotStrengths strengths() const override;
    [[nodiscard]] bool wantsGuns() const override;
    [[nodiscard]] bool wantsMissile() const override;

    [[nodiscard]] const flight::AiPilot& pilot() const { return ai; }

private:
    flight::ScenePickupSource pickupSource;
    flight::AiPilot ai;
};

// The computer pilot of an aircraft loaded from "models/<name>" below the start folder,
// its profile read from that folder.
[[nodiscard]] std::unique_ptr<MatchAiPilot> makeMatchAiPilot(flight::PhysicsScene& scene, flight::Aircraft& aircraft,
                                                             const sys::ContentFolder& modelsFolder,
                                                             std::string_view name);

}  // namespace game
