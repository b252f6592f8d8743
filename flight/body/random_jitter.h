#pragma once
// The random drift a wing draws on. Its walk is held still: every draw gives 1, so a
// craft flies the same on every machine and in every replay; the step count and range
// are kept for the part that constructs it. Owned by its part; main thread only.

#include <cstdint>

namespace flight {

class RandomJitter {
public:
    RandomJitter() = default;
    RandomJitter(std::int32_t baseSteps, float range) : baseSteps(baseSteps), range(range) {}

    [[nodiscard]] float jitterNext() const { return 1.0f; }

    std::int32_t baseSteps = 20;
    float range = 100.0f;
};

}  // namespace flight
