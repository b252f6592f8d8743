// The match as the head-up display reads it: its phase and timers, the players, their
// aircraft and the ground's extent.

#include <algorithm>

#include "app/services.h"
#include "game/match_screen.h"

namespace game {

namespace {

// Guards the player array for the getters below. A slot outside it gets a neutral answer instead
// of a read past the end.
bool inSlots(int slot) { return slot >= 0 && slot < kMatchSlots; }

}  // namespace

// A copy of the values at the time of the call; the display has to ask again to see a change.
HudMatchState MatchScreen::matchState() const {
    HudMatchState s;
    s.playerCount = playerCount;
    s.ownSlot = ownSlot;
    s.viewedSlot = viewedSlot;
    s.matchClockMs = matchClockMs;
    s.introEndMs = introEndMs;
    // Brings the alpha that updateMatch put in the top byte back down to 0 to 255.
    s.hudFade = static_cast<int>(hudFadeColour >> 24);
    s.frameTimeMs = frameTimeMs();
    s.gameOver = gameOver;
    s.chatEntryOpen = chatEntryOpen;
    s.quitPromptShown = quitPromptShown;
    // True only when an unbroken run of slow frames has lasted longer than the limit.
    s.lowFrameRate = slowFrameTimeMs > slowFrameLimitMs;
    s.viewTextTimerMs = viewTextTimerMs();
    s.viewTextDurationMs = viewTextDurationMs();
    s.viewTextColour = viewTextColour();
    return s;
}

// The view points into the player's own name and must not be kept beyond a change of it. A bad
// slot gives an empty view.
std::string_view MatchScreen::playerName(int slot) const {
    return inSlots(slot) ? std::string_view(players[static_cast<std::size_t>(slot)].name) : std::string_view();
}

std::uint32_t MatchScreen::playerColour(int slot) const {
    // A slot outside the array is shown in opaque white.
    return inSlots(slot) ? players[static_cast<std::size_t>(slot)].colour : 0xFFFFFFFFu;
}

std::int32_t MatchScreen::playerScore(int slot) const {
    return inSlots(slot) ? players[static_cast<std::size_t>(slot)].score : 0;
}

void MatchScreen::setPlayerScore(int slot, std::int32_t score) {
    // A score for a slot outside the array is dropped without a sign to the caller.
    if (inSlots(slot)) players[static_cast<std::size_t>(slot)].score = score;
}

int MatchScreen::playerRank(int slot) const { return inSlots(slot) ? players[static_cast<std::size_t>(slot)].rank : 0; }

bool MatchScreen::craft(int slot, HudCraft& out) const {
    // Bounded by the players present, not by all the slots. For a slot beyond them the flight view
    // is not asked and the output stays untouched.
    return slot >= 0 && slot < playerCount && flightView.craft(slot, out);
}

void MatchScreen::setCrownAndSpoon(int slot, bool crown, bool spoon) { flightView.setCrownAndSpoon(slot, crown, spoon); }
bool MatchScreen::takeIncomingMissile(int slot) { return flightView.takeIncomingMissile(slot); }
bool MatchScreen::takeLockOn(int slot) { return flightView.takeLockOn(slot); }
int MatchScreen::missileTargetSlot(int slot) const { return flightView.missileTargetSlot(slot); }

float MatchScreen::edgeDistance(int slot) const {
    // Returns the distance stored by updateOutOfRange in the last running frame; nothing is
    // measured here.
    return inSlots(slot) ? players[static_cast<std::size_t>(slot)].edgeDistanceM : kNoEdgeDistanceM;
}

bool MatchScreen::outOfRange(int slot) const {
    return inSlots(slot) && players[static_cast<std::size_t>(slot)].outOfRange;
}

void MatchScreen::missilesInFlight(std::vector<d3dx::Vector3>& out) const { flightView.missilesInFlight(out); }
d3dx::Matrix MatchScreen::localCameraView() const { return flightView.localCameraView(); }
GroundExtent MatchScreen::groundExtent() const { return flightView.groundExtent(); }

// Without an input engine (a match run headless) no action is ever active.
bool MatchScreen::actionHeld(int action) const {
    // The engine is tested first, so the bindings are not asked when there is none.
    return app::services().input != nullptr && actionQueries().actionHeld(action);
}

bool MatchScreen::actionPressed(int action) const {
    return app::services().input != nullptr && actionQueries().actionPressed(action);
}

// Gives null while there is no display, so a caller that uses the sound directly has to test it,
// as updateGameOver does.
sound::Sound* MatchScreen::hudSound(HudSound which) const { return hud ? hud->sound(which) : nullptr; }

}  // namespace game
