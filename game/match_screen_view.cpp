// The match as the head-up display reads it: its phase and timers, the players, their
// aircraft and the ground's extent.

#include <algorithm>

#include "app/services.h"
#include "game/match_screen.h"

namespace game {

namespace {

bool inSlots(int slot) { return slot >= 0 && slot < kMatchSlots; }

}  // namespace

HudMatchState MatchScreen::matchState() const {
    HudMatchState s;
    s.playerCount = playerCount;
    s.ownSlot = ownSlot;
    s.viewedSlot = viewedSlot;
    s.matchClockMs = matchClockMs;
    s.introEndMs = introEndMs;
    s.hudFade = static_cast<int>(hudFadeColour >> 24);
    s.frameTimeMs = frameTimeMs();
    s.gameOver = gameOver;
    s.chatEntryOpen = chatEntryOpen;
    s.quitPromptShown = quitPromptShown;
    s.lowFrameRate = slowFrameTimeMs > slowFrameLimitMs;
    s.viewTextTimerMs = viewTextTimerMs();
    s.viewTextDurationMs = viewTextDurationMs();
    s.viewTextColour = viewTextColour();
    return s;
}

std::string_view MatchScreen::playerName(int slot) const {
    return inSlots(slot) ? std::string_view(players[static_cast<std::size_t>(slot)].name) : std::string_view();
}

std::uint32_t MatchScreen::playerColour(int slot) const {
    return inSlots(slot) ? players[static_cast<std::size_t>(slot)].colour : 0xFFFFFFFFu;
}

std::int32_t MatchScreen::playerScore(int slot) const {
    return inSlots(slot) ? players[static_cast<std::size_t>(slot)].score : 0;
}

void MatchScreen::setPlayerScore(int slot, std::int32_t score) {
    if (inSlots(slot)) players[static_cast<std::size_t>(slot)].score = score;
}

int MatchScreen::playerRank(int slot) const { return inSlots(slot) ? players[static_cast<std::size_t>(slot)].rank : 0; }

bool MatchScreen::craft(int slot, HudCraft& out) const {
    if (!inSlots(slot) || slot >= playerCount) return false;
    const MatchPlayer& p = players[static_cast<std::size_t>(slot)];
    if (p.aircraft == nullptr) return false;
    flight::Aircraft& a = *p.aircraft;
    out.rootWorld = rootMatrix(slot);
    out.displayPose = p.displayPose;
    out.linearVelocity = a.craftLinearVelocity();
    out.engineRpmPercent = a.craftEngineRpm(0);
    out.tankFillPercent = a.averageTankFill();
    out.ammoPercent = a.ammoPercent();
    out.mountedPercent = a.mountedPercent();
    out.mountedCount = a.mountedCount;
    out.stopped = a.stopped;
    return true;
}

void MatchScreen::setCrownAndSpoon(int slot, bool crown, bool spoon) {
    if (!inSlots(slot)) return;
    flight::Aircraft* a = players[static_cast<std::size_t>(slot)].aircraft;
    if (a == nullptr) return;
    a->crown = crown;
    a->spoon = spoon;
}

// The missiles' warnings to their targets come with the missiles themselves; until then no
// root part carries a flag to take.
bool MatchScreen::takeIncomingMissile(int) { return false; }
bool MatchScreen::takeLockOn(int) { return false; }

int MatchScreen::missileTargetSlot(int) const { return -1; }

float MatchScreen::edgeDistance(int slot) const {
    return inSlots(slot) ? players[static_cast<std::size_t>(slot)].edgeDistanceM : kNoEdgeDistanceM;
}

bool MatchScreen::outOfRange(int slot) const {
    return inSlots(slot) && players[static_cast<std::size_t>(slot)].outOfRange;
}

void MatchScreen::missilesInFlight(std::vector<d3dx::Vector3>&) const {}

d3dx::Matrix MatchScreen::localCameraView() const {
    const world::PlayerCameraRecord* record = cameraRecord(viewedSlot);
    if (record == nullptr) return d3dx::matrixIdentity();
    const auto mode = static_cast<std::size_t>(std::clamp(record->cameraMode, 0, static_cast<int>(world::kCameraModes) - 1));
    return record->viewMatrices[mode];
}

GroundExtent MatchScreen::groundExtent() const {
    const flight::PhysicsScene* scene = physicsScene();
    const world::GroundGrid* grid = scene != nullptr ? scene->groundGrid() : nullptr;
    if (grid == nullptr) return {};
    return {grid->minX(), grid->minZ(), grid->maxX() - grid->minX(), grid->maxZ() - grid->minZ()};
}

// Without an input engine (a match run headless) no action is ever active.
bool MatchScreen::actionHeld(int action) const {
    return app::services().input != nullptr && actionQueries().actionHeld(action);
}

bool MatchScreen::actionPressed(int action) const {
    return app::services().input != nullptr && actionQueries().actionPressed(action);
}

sound::Sound* MatchScreen::hudSound(HudSound which) const { return hud ? hud->sound(which) : nullptr; }

}  // namespace game
