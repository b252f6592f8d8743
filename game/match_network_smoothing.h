#pragma once
// Where a network-driven craft is drawn after a position correction. The physics takes the
// corrected state at once; the drawn pose spreads the jump over the following position
// period (50 world steps at 1000 ms), starting from where the craft was drawn before the
// correction and moving with it, until it follows the simulation exactly.

#include <cstdint>

#include "platform/d3dx/math.h"

namespace game {

// What a slot keeps of its last correction. lastCorrectionStep 0 (or less): none yet.
struct CorrectionPoses {
    std::int32_t lastCorrectionStep = 0;
    d3dx::Matrix before;  // root matrix just before the correction
    d3dx::Matrix after;   // root matrix just after it
};

// The display pose at `worldStep` for a craft whose root matrix is now `current`.
// Without a correction, or from one period after it, the current matrix.
[[nodiscard]] d3dx::Matrix smoothedRemotePose(const CorrectionPoses& poses, const d3dx::Matrix& current,
                                              std::int32_t worldStep, std::int32_t positionPeriodMs);

}  // namespace game
