#pragma once
// Keeps the local world at the step the other machines announce, and applies their
// position corrections. Both cost world steps inside one frame, so both are bounded:
// a frame simulates at most kFrameStepBudget world steps of catching up and
// re-simulation together (in chunks of at most 0.1 s and 0.2 s), a stamp beyond the
// match's last step is refused, and a correction older than kFrameStepBudget steps, or
// one whose re-simulation the frame can no longer afford, is ignored. Main thread only,
// inside the match's frame.

#include <cstdint>
#include <functional>

#include "game/match_network_host.h"

namespace game {

inline constexpr float kCatchUpChunkS = 0.1f;
inline constexpr float kResimulationChunkS = 0.2f;
inline constexpr std::int32_t kFrameStepBudget = 250;

enum class CorrectionResult { Applied, Ignored, Refused };

class WorldCatchUp {
public:
    // `afterStep` runs after every step taken here (the debug position record).
    WorldCatchUp(MatchNetworkHost& host, std::function<void()> afterStep);

    // The match's last world step (its length / 20 ms): later stamps are refused.
    void setLastStep(std::int32_t step) { lastStep = step; }
    [[nodiscard]] std::int32_t lastWorldStep() const { return lastStep; }
    // A new frame: the step budget is full again.
    void beginFrame() { budget = kFrameStepBudget; }
    [[nodiscard]] std::int32_t budgetLeft() const { return budget; }
    [[nodiscard]] bool stampAllowed(std::int32_t step) const { return step >= 0 && step <= lastStep; }

    // Brings the world step up to `target` (nothing when it is not ahead), simulating as
    // much of the lead as the frame's budget allows in chunks of at most `largestS`; the
    // counter ends at the target either way. False, and nothing done, for a stamp beyond
    // the last step.
    bool catchUpToStep(std::int32_t target, float largestS);
    // A received root state of `slot` for world step `step`; `state.orientation` must be
    // normalised already.
    CorrectionResult applyRemoteState(int slot, std::int32_t step, const CraftState& state);

private:
    void setState(int slot, const CraftState& state);
    void resimulate(int slot, std::int32_t from, std::int32_t to);

    MatchNetworkHost& host;
    std::function<void()> afterStep;
    std::int32_t lastStep = 0;
    std::int32_t budget = kFrameStepBudget;
};

}  // namespace game
