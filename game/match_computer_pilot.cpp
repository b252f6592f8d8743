/*
 * Passes the match's computer-pilot calls on to one AiPilot built over an aircraft and its scene.
 * A tick hands in the pickups and the time step; demands, strengths and weapon wishes are read
 * straight from the AiPilot's fields, so a caller gets whatever they hold at that moment.
 */
#include "game/match_computer_pilot.h"


namespace game {

MatchAiPilot::MatchAiPilot(flight::PhysicsScene& scene, flight::Aircraft& aircraft) : ai(&scene, &aircraft) {
    // Points into this same object, so the source must outlive the AiPilot; its earlier
    // declaration in the class sees to that.
    ai.pickupSource = &pickupSource;
}

void MatchAiPilot::loadProfile(const sys::ContentFolder& aircraftFolder, std::string_view name) {
    ai.loadAiProfile(aircraftFolder, name);
}

bool MatchAiPilot::takeRestartRequest() { return ai.takeRestartRequest(); }

void MatchAiPilot::aiTick(std::span<flight::PhysicsBody* const> /*missilePickups*/,
                          std::span<flight::PhysicsBody* const> pickups, float dtSeconds) {
    ai.aiTick(pickups, dtSeconds);
}

PilotDemands MatchAiPilot::demands() const {
    return {ai.demand.aileron, ai.demand.elevator, ai.demand.throttle, ai.demand.rudder};
}

PilotStrengths MatchAiPilot::strengths() const {
    return {ai.profile.ailStrength, ai.profile.elevStrength, ai.profile.ruddStrength};
}

bool MatchAiPilot::wantsGuns() const { return ai.fireGuns; }
bool MatchAiPilot::wantsMissile() const { return ai.releaseMissile; }

std::unique_ptr<MatchAiPilot> makeMatchAiPilot(flight::PhysicsScene& scene, flight::Aircraft& aircraft,
                                               const sys::ContentFolder& modelsFolder, std::string_view name) {
    auto pilot = std::make_unique<MatchAiPilot>(scene, aircraft);
    // The name serves twice: "x" reads profile x from subfolder x.
    pilot->loadProfile(modelsFolder.subfolder(name), name);
    return pilot;
}

}  // namespace game
