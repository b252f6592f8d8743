// The camera of each phase of a match frame: the look-around turn, the running view of
// the viewed rig, the intro view and the game-over circle.

#include "game/camera_views.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

constexpr float kPi = 3.14159265358979f;

void expectNear(d3dx::Vector3 a, d3dx::Vector3 b, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// Heading 0 looks along +z and grows towards +x, elevation grows towards +y: (90, 0) gives (1, 0,
// 0) and (0, -30) gives (0, -0.5, 0.866). The result has length 1 by construction.
d3dx::Vector3 fromAngles(float headingDeg, float elevationDeg) {
    const float h = headingDeg * kPi / 180.0f;
    const float e = elevationDeg * kPi / 180.0f;
    return {std::sin(h) * std::cos(e), std::sin(e), std::cos(h) * std::cos(e)};
}

struct LookCase {
    const char* name;
    d3dx::Vector3 direction;
    // Positive yaw turns right and positive pitch turns up, both in degrees.
    float yawDeg;
    float pitchDeg;
    d3dx::Vector3 expected;
};

class LookDirectionTest : public ::testing::TestWithParam<LookCase> {};

TEST_P(LookDirectionTest, TurnsRightByTheYawThenUpByThePitch) {
    const LookCase& c = GetParam();
    const d3dx::Vector3 turned = game::lookDirection(c.direction, c.yawDeg, c.pitchDeg);
    expectNear(turned, c.expected);
    // The length is checked apart from the components, as callers add the direction to an eye or
    // compare it as a unit vector.
    EXPECT_NEAR(d3dx::vec3Length(turned), 1.0f, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Turns, LookDirectionTest,
    ::testing::Values(LookCase{"still", {0, 0, 1}, 0, 0, {0, 0, 1}},
                      LookCase{"a_quarter_right", {0, 0, 1}, 90, 0, {1, 0, 0}},
                      LookCase{"a_quarter_left", {0, 0, 1}, -90, 0, {-1, 0, 0}},
                      LookCase{"thirty_up", {0, 0, 1}, 0, 30, fromAngles(0, 30)},
                      LookCase{"right_then_down", {0, 0, 1}, 45, -20, fromAngles(45, -20)},
                      // From a camera looking 30 degrees down onto the aircraft, the yaw turns
                      // about the camera's own up and the pitch about its level side.
                      LookCase{"from_a_downward_camera", fromAngles(0, -30), 0, 30, {0, 0, 1}},
                      LookCase{"behind", {1, 0, 0}, 180, 0, {-1, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// Gives every mode its own eye, direction and up, so a view that mixes up two modes fails. Mode 2,
// for example, has its eye at (2, 12, -5).
world::PlayerCameraRecord riggedRecord() {
    world::PlayerCameraRecord r;
    for (std::size_t m = 0; m < world::kCameraModes; ++m) {
        const auto f = static_cast<float>(m);
        r.eyes[m] = {f, 10.0f + f, -5.0f};
        r.directions[m] = d3dx::vec3Normalize({f, 0.0f, 1.0f});
        // From mode 1 on, this up is not at right angles to the direction; the running view must
        // still pass it on as it is and leave the squaring to the look-at matrix.
        r.ups[m] = d3dx::vec3Normalize({0.0f, 1.0f, 0.1f * f});
    }
    return r;
}

TEST(RunningViewTest, LooksFromTheCurrentModesEyeAlongItsTurnedDirectionWithItsUp) {
    world::PlayerCameraRecord r = riggedRecord();
    for (std::int32_t mode = 0; mode < 4; ++mode) {
        r.cameraMode = mode;
        const auto m = static_cast<std::size_t>(mode);
        const game::CameraView v = game::runningView(r, 0, 0);
        expectNear(v.eye, r.eyes[m]);
        // The target is one unit ahead of the eye along the turned direction, which with zero
        // angles is the stored one.
        expectNear(v.target, r.eyes[m] + r.directions[m]);
        expectNear(v.up, r.ups[m]);
        // Exact equality holds only if the matrix is built from the very eye, target and up that
        // the view returns.
        EXPECT_EQ(v.view, d3dx::matrixLookAtLH(v.eye, v.target, v.up));
    }
    r.cameraMode = 2;
    const game::CameraView turned = game::runningView(r, 90, 0);
    expectNear(turned.direction, game::lookDirection(r.directions[2], 90, 0));
    // A mode the rig does not have shows the cockpit.
    r.cameraMode = 8;
    // Mode 8 falls back to mode 3, whose eye is (3, 13, -5).
    expectNear(game::runningView(r, 0, 0).eye, r.eyes[3]);
}

TEST(IntroViewTest, LooksFromThePathAlongItsDirection) {
    const game::CameraView v = game::introView({1, 250, 2}, {0, -1, 0.2f}, {0, 0.5f, 0.5f});
    expectNear(v.eye, {1, 250, 2});
    // The target is the eye plus the direction as given, 250 - 1 = 249 and 2 + 0.2 = 2.2. A
    // direction normalised first would end near y = 249.02 and fail.
    expectNear(v.target, {1, 249, 2.2f});
    expectNear(v.up, {0, 0.5f, 0.5f});
    // Unlike the target, the returned direction is normalised.
    expectNear(v.direction, d3dx::vec3Normalize({0, -1, 0.2f}));
}

struct OrbitCase {
    const char* name;
    std::uint32_t ms;
    d3dx::Vector3 offset;  // of the eye from the root
};

class GameOverViewTest : public ::testing::TestWithParam<OrbitCase> {};

TEST_P(GameOverViewTest, CirclesTheOwnAircraftAtEightMetresOnceIn18Seconds) {
    // The root lies away from the origin, so an eye circling the world origin instead would fail.
    const d3dx::Vector3 root{100, 20, -40};
    const game::CameraView v = game::gameOverView(root, GetParam().ms);
    // The eye starts 8 behind on -z and goes by way of -x, at the height of the root: 4500 / 18000
    // is a quarter turn and gives (-8, 0, 0).
    expectNear(v.eye - root, GetParam().offset, 1e-3f);
    expectNear(v.target, root);
    expectNear(v.up, {0, 1, 0});
}

// The last case is 18,004,500 ms. An angle of a thousand turns held in float has steps of about
// 0.0005 rad, which at a radius of 8 can exceed the tolerance of 1e-3, so whole turns have to be
// dropped before the angle is formed.
INSTANTIATE_TEST_SUITE_P(Times, GameOverViewTest,
                         ::testing::Values(OrbitCase{"at_once_behind", 0, {0, 0, -8}},
                                           OrbitCase{"a_quarter_turn", 4500, {-8, 0, 0}},
                                           OrbitCase{"half_a_turn", 9000, {0, 0, 8}},
                                           OrbitCase{"a_whole_turn", 18000, {0, 0, -8}},
                                           // Hours in, the circle is as exact as at the start.
                                           OrbitCase{"after_a_thousand_turns", 18000u * 1000u + 4500u, {-8, 0, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
