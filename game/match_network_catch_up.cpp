/*
 * Moves the world forward to announced steps and lays received craft states onto it. A state
 * stamped ahead of the world waits until the missing steps are run; one stamped behind is set
 * first, and that craft alone is then run forward to the present. Both paths spend the same
 * budget, which beginFrame must refill each frame.
 */
#include "game/match_network_catch_up.h"

#include <algorithm>
#include <utility>

namespace game {

namespace {

constexpr float kStepS = 0.02f;

// World steps in a chunk of `seconds`: 5 for 0.1 s, 10 for 0.2 s.
std::int32_t chunkSteps(float seconds) {
    // The added half rounds to the nearest step: 0.1 s gives about 5.5, cut to 5. Testing the
    // range before the cast turns zero, negative, NaN or huge lengths into 1.
    const float steps = seconds / kStepS + 0.5f;
    return steps >= 1.0f && steps < 1000.0f ? static_cast<std::int32_t>(steps) : 1;
}

}  // namespace

WorldCatchUp::WorldCatchUp(MatchNetworkHost& host, std::function<void()> afterStep)
    : host(host), afterStep(std::move(afterStep)) {}

bool WorldCatchUp::catchUpToStep(std::int32_t target, float largestS) {
    if (!stampAllowed(target)) {
        return false;
    }
    const std::int32_t current = host.worldStep();
    if (target <= current) {
        return true;
    }
    const std::int32_t chunk = chunkSteps(largestS);
    std::int32_t remaining = target - current;
    std::int32_t step = current;
    // Whole chunks of world steps, so that the counter advances by exactly what was run.
    while (remaining > 0 && budget > 0) {
        // With a full budget, a lead of 12 steps in chunks of 5 runs as 5, 5 and 2.
        const std::int32_t steps = std::min({remaining, chunk, budget});
        host.physicsStep(static_cast<float>(steps) * kStepS);
        host.updateCameras();
        step += steps;
        host.setWorldStep(step);
        if (afterStep) afterStep();
        remaining -= steps;
        budget -= steps;
    }
    // The part of a long lead the budget did not cover is skipped: the next corrections
    // put the remote crafts right.
    host.setWorldStep(target);
    return true;
}

CorrectionResult WorldCatchUp::applyRemoteState(int slot, std::int32_t step, const CraftState& state) {
    if (!stampAllowed(step)) {
        return CorrectionResult::Refused;
    }
    const std::int32_t current = host.worldStep();
    if (step > current) {
        (void)catchUpToStep(step, kCatchUpChunkS);
        // Set after the catch-up, or the steps just run would carry the craft past the state
        // stamped for this step.
        setState(slot, state);
    } else if (step >= host.newestCorrectionStep()) {
        const std::int32_t age = current - step;
        // Tested before the state is set, so an old state is never left in the present world
        // without the steps that belong to it. A stamp of 90 at step 100 costs 10 budget steps.
        if (age > kFrameStepBudget || age > budget) {
            return CorrectionResult::Ignored;
        }
        setState(slot, state);
        if (age > 0) {
            resimulate(slot, step, current);
        }
    } else {
        return CorrectionResult::Ignored;
    }
    host.setNewestCorrectionStep(std::max(host.newestCorrectionStep(), step));
    return CorrectionResult::Applied;
}

void WorldCatchUp::setState(int slot, const CraftState& state) {
    host.setCraftState(slot, state, d3dx::matrixRotationQuaternion(state.orientation));
}

void WorldCatchUp::resimulate(int slot, std::int32_t from, std::int32_t to) {
    // Until endResimulation the other bodies sleep, so the physics steps below move this craft
    // alone while the counter is wound back and runs up again.
    host.beginResimulation(slot);
    const std::int32_t chunk = chunkSteps(kResimulationChunkS);
    std::int32_t step = from;
    host.setWorldStep(step);
    while (step < to) {
        const std::int32_t steps = std::min(to - step, chunk);
        host.physicsStep(static_cast<float>(steps) * kStepS);
        step += steps;
        host.setWorldStep(step);
        if (afterStep) afterStep();
        budget -= steps;
    }
    host.setWorldStep(to);
    host.endResimulation();
}

}  // namespace game
