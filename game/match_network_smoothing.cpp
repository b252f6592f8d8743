#include "game/match_network_smoothing.h"

#include "world/collision/collision_model.h"

namespace game {

namespace {

d3dx::Vector3 translationOf(const d3dx::Matrix& m) { return {m.m[3][0], m.m[3][1], m.m[3][2]}; }

}  // namespace

d3dx::Matrix smoothedRemotePose(const CorrectionPoses& poses, const d3dx::Matrix& current, std::int32_t worldStep,
                                std::int32_t positionPeriodMs) {
    if (poses.lastCorrectionStep <= 0 || positionPeriodMs <= 0) {
        return current;
    }
    const std::int32_t n = worldStep - poses.lastCorrectionStep;
    // The period in world steps: 20 ms each.
    const float t = static_cast<float>(n) / (static_cast<float>(positionPeriodMs) * 0.05f);
    if (n <= 0 || t <= 0.0f) {
        return poses.before;
    }
    if (t >= 1.0f) {
        return current;
    }
    // The pre-correction pose carried along by how far the craft has flown since.
    d3dx::Matrix moved = poses.before;
    const d3dx::Vector3 flown = translationOf(current) - translationOf(poses.after);
    moved.m[3][0] += flown.x;
    moved.m[3][1] += flown.y;
    moved.m[3][2] += flown.z;
    return world::interpolateTransform(moved, current, t);
}

}  // namespace game
