#include "game/match_network_smoothing.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using game::CorrectionPoses;
using game::smoothedRemotePose;

d3dx::Matrix pose(float yawRad, d3dx::Vector3 at) {
    d3dx::Matrix m = d3dx::matrixRotationY(yawRad);
    m.m[3][0] = at.x;
    m.m[3][1] = at.y;
    m.m[3][2] = at.z;
    return m;
}

void expectNear(const d3dx::Matrix& got, const d3dx::Matrix& want) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(got.m[r][c], want.m[r][c], 1e-4f) << r << "," << c;
    }
}

// A craft drawn at yaw 0 at x = 0 was corrected at step 100 to yaw 1 at x = 10, and has
// flown on 5 m along z since.
struct SmoothCase {
    const char* name;
    std::int32_t worldStep;
    d3dx::Matrix expected;
};

const CorrectionPoses kCorrection{100, pose(0.0f, {0, 0, 0}), pose(1.0f, {10, 0, 0})};
const d3dx::Matrix kCurrent = pose(1.0f, {10, 0, 5});

class SmoothedPoseTest : public ::testing::TestWithParam<SmoothCase> {};

TEST_P(SmoothedPoseTest, SpreadsTheJumpOverOnePositionPeriod) {
    expectNear(smoothedRemotePose(kCorrection, kCurrent, GetParam().worldStep, 1000), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, SmoothedPoseTest,
    ::testing::Values(SmoothCase{"at_the_correction", 100, pose(0.0f, {0, 0, 0})},
                      // Halfway: the old pose carried 5 m along z, blended halfway to the current one.
                      SmoothCase{"halfway", 125, pose(0.5f, {5, 0, 5})},
                      SmoothCase{"one_period_later", 150, kCurrent},
                      SmoothCase{"long_after", 400, kCurrent},
                      SmoothCase{"before_it", 90, pose(0.0f, {0, 0, 0})}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SmoothedPose, WithoutACorrectionTheCurrentPoseIsDrawn) {
    CorrectionPoses none = kCorrection;
    none.lastCorrectionStep = 0;
    expectNear(smoothedRemotePose(none, kCurrent, 125, 1000), kCurrent);
}

}  // namespace
