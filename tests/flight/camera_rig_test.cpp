// The camera rig of one player slot on stub heights: the ground camera's tilt limit, the
// stand camera's distance, the chase camera's lag, the cockpit, the eye kept above the
// surface and the view keys' cycle; then the rigs of a physics scene's crafts, their
// environment reflection and the display poses.

#include "flight/scene/camera_rig.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <vector>

#include "engine/render/render_state_layer.h"
#include "flight/scene/physics_scene.h"
#include "tests/flight/physics_scene_rig.h"
#include "world/scene/draw_layer.h"

namespace flight {
namespace {

using testrig::expectNear;

constexpr float kPi = 3.14159265358979f;
constexpr float kQuarterTurn = kPi / 4.0f;

float degrees(float rad) { return rad * 180.0f / kPi; }

// Flat ground at `ground`, water at `water` over x < 0, a roof at `roof` over z > 1000.
class StubSurface final : public CameraSurface {
public:
    [[nodiscard]] float groundHeightAt(float, float) const override { return ground; }
    [[nodiscard]] float waterHeightAt(d3dx::Vector3 p) const override { return p.x < 0.0f ? water : 0.0f; }
    [[nodiscard]] float roofHeightAt(d3dx::Vector3 p) const override { return p.z > 1000.0f ? roof : 0.0f; }
    void clampAboveSurface(d3dx::Vector3& p) const override {
        p.y = std::max(p.y, std::max(ground, waterHeightAt(p)) + kCameraEyeHeightM);
    }
    float ground = 0.0f;
    float water = 0.0f;
    float roof = 0.0f;
};

// The elevation of a camera's view direction above the horizontal, degrees.
float lookElevationDeg(const world::PlayerCameraRecord& r, int mode) {
    const d3dx::Vector3 d = r.directions[static_cast<std::size_t>(mode)];
    return degrees(std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)));
}

CameraCraft craftAt(d3dx::Vector3 at, const d3dx::Matrix& rotation = d3dx::matrixIdentity()) {
    CameraCraft c;
    c.rootWorld = rotation * d3dx::matrixTranslation(at.x, at.y, at.z);
    c.position = at;
    c.boundingRadiusM = 1.0f;
    return c;
}

struct GroundTiltCase {
    const char* name;
    float elevationDeg;  // of the aircraft above the ground spot
    float lookDeg;       // the ground camera's view direction
};

class GroundCameraTest : public ::testing::TestWithParam<GroundTiltCase> {};

// The aircraft stays at most 0.4 of the field of view (18 degrees of pi/4) above the
// centre of the view; the horizon stays in sight.
TEST_P(GroundCameraTest, LowersItsSightByTheElevationUpToTwoFifthsOfTheField) {
    const StubSurface surface;
    const d3dx::Vector3 spot{0, kCameraEyeHeightM, 0};
    const float e = GetParam().elevationDeg * kPi / 180.0f;
    const d3dx::Vector3 at = spot + d3dx::Vector3{0, 100.0f * std::tan(e), 100.0f};
    world::PlayerCameraRecord record;
    updateCameraRig(record, spot, craftAt(at), {kQuarterTurn, 20, 100}, surface);
    EXPECT_NEAR(lookElevationDeg(record, kGroundCamera), GetParam().lookDeg, 0.01f);
    expectNear(record.eyes[kGroundCamera], spot);
    // The sight line still heads for the aircraft across the ground.
    EXPECT_NEAR(record.directions[kGroundCamera].x, 0.0f, 1e-5f);
    EXPECT_GT(record.directions[kGroundCamera].z, 0.9f);
}

INSTANTIATE_TEST_SUITE_P(Elevations, GroundCameraTest,
                         ::testing::Values(GroundTiltCase{"ten_up_a_hundred_ahead", 5.7106f, 0.0f},
                                           GroundTiltCase{"thirty_degrees", 30.0f, 12.0f},
                                           GroundTiltCase{"below_the_eye", -10.0f, -10.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GroundCameraSpotTest, StandsBehindTheStartOnTheHighestOfGroundWaterAndRoof) {
    StubSurface surface;
    surface.ground = 2.0f;
    surface.water = 3.0f;
    surface.roof = 7.0f;
    world::StartPoint start{{5, 40, 20}, {0, 0, 1}, true};
    expectNear(groundSpot(start, surface), {5, 2.0f + kCameraEyeHeightM, 10});
    start.position = {-5, 0, 20};  // over the water
    expectNear(groundSpot(start, surface), {-5, 3.0f + kCameraEyeHeightM, 10});
    start.position = {5, 0, 1020};  // under the roof
    expectNear(groundSpot(start, surface), {5, 7.0f + kCameraEyeHeightM, 1010});
}

struct StandCase {
    const char* name;
    float distance;      // of the aircraft from the raised ground spot
    float fromCraftM;    // where the stand camera stands
};

class StandCameraTest : public ::testing::TestWithParam<StandCase> {};

TEST_P(StandCameraTest, StandsOnTheLineToTheSpotHalfWayOrHalfTheStandDistanceOff) {
    const StubSurface surface;
    const d3dx::Vector3 spot{0, kCameraEyeHeightM, 0};
    const d3dx::Vector3 at = spot + d3dx::vec3Normalize({3, 1, 4}) * GetParam().distance;
    world::PlayerCameraRecord record;
    updateCameraRig(record, spot, craftAt(at), {kQuarterTurn, 20, 100}, surface);
    const d3dx::Vector3 eye = record.eyes[kStandCamera];
    EXPECT_NEAR(d3dx::vec3Length(at - eye), GetParam().fromCraftM, 1e-3f);
    EXPECT_NEAR(d3dx::vec3Length(eye - spot) + d3dx::vec3Length(at - eye), GetParam().distance, 1e-3f);
    expectNear(record.targets[kStandCamera], at);
}

INSTANTIATE_TEST_SUITE_P(Distances, StandCameraTest,
                         ::testing::Values(StandCase{"a_hundred_away", 100.0f, 10.0f},
                                           StandCase{"fifteen_away", 15.0f, 7.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

// The stand camera measures from the ground or water under the spot, not from a roof the
// ground spot stands on.
TEST(StandCameraBaseTest, StartsFromGroundAndWaterUnderTheSpot) {
    StubSurface surface;
    surface.water = 4.0f;
    const d3dx::Vector3 spot{-10, 30, 0};  // on a roof 30 m up, over water
    const d3dx::Vector3 at{-10, 4.0f + kCameraEyeHeightM, 10};
    world::PlayerCameraRecord record;
    updateCameraRig(record, spot, craftAt(at), {kQuarterTurn, 20, 100}, surface);
    expectNear(record.eyes[kStandCamera], {-10, 4.0f + kCameraEyeHeightM, 5});
}

struct ChaseCase {
    const char* name;
    float gapM;         // from the chase eye to the wanted eye
    float chaseDistanceSq;
    float coveredShare;
};

class ChaseCameraTest : public ::testing::TestWithParam<ChaseCase> {};

TEST_P(ChaseCameraTest, CoversTheShareOfTheGapThatTheGapIsOfTheDistanceSquared) {
    const StubSurface surface;
    const ChaseCase& c = GetParam();
    // The aircraft flies along +x, 100 m up; the wanted eye lies half its radius times
    // the chase distance behind it.
    const d3dx::Vector3 at{0, 100, 0};
    const CameraCraft craft = craftAt(at, d3dx::matrixRotationY(kPi / 2));
    const float chaseM = std::isfinite(c.chaseDistanceSq) ? std::sqrt(std::max(c.chaseDistanceSq, kMinChaseDistanceSq))
                                                          : std::sqrt(kMinChaseDistanceSq);
    const d3dx::Vector3 wanted = at - d3dx::Vector3{1, 0, 0} * (0.5f * chaseM);
    world::PlayerCameraRecord record;
    record.chaseEye = wanted + d3dx::Vector3{0, 0, c.gapM};
    updateCameraRig(record, {0, kCameraEyeHeightM, -50}, craft, {kQuarterTurn, 20, c.chaseDistanceSq}, surface);
    expectNear(record.chaseEye, wanted + d3dx::Vector3{0, 0, c.gapM * (1.0f - c.coveredShare)}, 1e-3f);
    expectNear(record.chaseStep, {0, 0, -c.gapM}, 1e-3f);
    expectNear(record.eyes[kChaseCamera], record.chaseEye);
    expectNear(record.targets[kChaseCamera], at);
}

INSTANTIATE_TEST_SUITE_P(Gaps, ChaseCameraTest,
                         ::testing::Values(ChaseCase{"fifty_at_chase_ten", 50.0f, 100.0f, 0.5f},
                                           ChaseCase{"a_hundred_and_fifty_at_chase_ten", 150.0f, 100.0f, 1.0f},
                                           // Nothing divides by a distance of 0: the divisor is 25.
                                           ChaseCase{"distance_zero_divides_by_twenty_five", 5.0f, 0.0f, 0.2f},
                                           ChaseCase{"distance_not_a_number", 5.0f, NAN, 0.2f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CockpitCameraTest, LooksFromTheEyePointAlongTheNoseWithTheCraftsUp) {
    const StubSurface surface;
    // Rolled a quarter turn to the left, flying along +z at 50 m.
    const d3dx::Matrix roll = d3dx::matrixRotationZ(kPi / 2);
    CameraCraft craft = craftAt({0, 50, 0}, roll);
    craft.eyePoint = {0, 0.5f, 0.2f};
    world::PlayerCameraRecord record;
    updateCameraRig(record, {0, kCameraEyeHeightM, -10}, craft, {}, surface);
    expectNear(record.eyes[kCockpitCamera], d3dx::vec3TransformCoord({0, 0.5f, 0.2f}, craft.rootWorld), 1e-5f);
    expectNear(record.targets[kCockpitCamera], {0, 50, 10}, 1e-5f);
    expectNear(record.directions[kCockpitCamera],
               d3dx::vec3Normalize(record.targets[kCockpitCamera] - record.eyes[kCockpitCamera]), 1e-5f);
    expectNear(record.ups[kCockpitCamera], d3dx::vec3TransformNormal({0, 1, 0}, roll), 1e-5f);
    // The view matrix is the look-at of what was stored.
    const d3dx::Matrix expected = d3dx::matrixLookAtLH(record.eyes[kCockpitCamera], record.targets[kCockpitCamera],
                                                       record.ups[kCockpitCamera]);
    EXPECT_EQ(record.viewMatrices[kCockpitCamera], expected);
}

// A craft on the ground would put its chase and cockpit eyes into the ground: every eye
// stays the eye height above it.
TEST(CameraClampTest, EveryEyeStaysTheEyeHeightAboveTheSurface) {
    StubSurface surface;
    surface.ground = 10.0f;
    world::PlayerCameraRecord record;
    record.chaseEye = {0, -50, -200};
    CameraCraft craft = craftAt({0, 10.2f, 0});
    craft.eyePoint = {0, -1, 0};
    updateCameraRig(record, {0, 10.0f + kCameraEyeHeightM, -10}, craft, {}, surface);
    for (std::size_t mode = 0; mode < world::kCameraModes; ++mode) {
        EXPECT_GE(record.eyes[mode].y, 10.0f + kCameraEyeHeightM - 1e-4f) << mode;
        EXPECT_NEAR(d3dx::vec3Length(record.directions[mode]), 1.0f, 1e-4f) << mode;
    }
}

TEST(CameraCycleTest, GoesThroughEveryModeOnceThenBetweenChaseAndCockpit) {
    std::vector<std::int32_t> seen;
    std::int32_t mode = 0;
    for (int i = 0; i < 6; ++i) {
        seen.push_back(mode);
        mode = nextCameraMode(mode);
    }
    EXPECT_EQ(seen, (std::vector<std::int32_t>{0, 1, 2, 3, 2, 3}));
    EXPECT_EQ(nextCameraMode(8), kChaseCamera);
    EXPECT_EQ(nextCameraMode(-7), kChaseCamera);
}

// ---- the rigs of a physics scene ----

class SceneCamerasTest : public ::testing::Test {
protected:
    SceneCamerasTest() {
        rig.ground(0.0f, 500.0f);
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(rig.scene->addStartPoint({{20.0f * static_cast<float>(i), 0, 0}, {0, 0, 1}, true}, 0));
        }
    }
    testrig::PhysicsSceneRig rig;
};

TEST_F(SceneCamerasTest, WithoutPlayersNothingChanges) {
    rig.scene->playerCameras[0].chaseEye = {1, 2, 3};
    rig.scene->updateCameras();
    expectNear(rig.scene->playerCameras[0].chaseEye, {1, 2, 3});
    EXPECT_EQ(rig.scene->playerCameras[0].travelSamples, 0);
    EXPECT_EQ(rig.scene->cameraPlayerCount(), 0);
}

TEST_F(SceneCamerasTest, EveryStartedCraftsRigFollowsItFromItsStartPoint) {
    Aircraft& a = rig.boxCraft();
    Aircraft& b = rig.boxCraft();
    rig.scene->restartCrafts();
    b.moveCraft({0, 60, 200});
    b.aircraftPostStep();
    rig.scene->updateCameras();
    ASSERT_EQ(rig.scene->cameraPlayerCount(), 2);
    for (int slot : {0, 1}) {
        const world::PlayerCameraRecord& r = rig.scene->playerCameras[static_cast<std::size_t>(slot)];
        const Aircraft& craft = slot == 0 ? a : b;
        // The ground camera 10 m behind the slot's own start point, eye height up.
        expectNear(r.eyes[kGroundCamera], {20.0f * static_cast<float>(slot), kCameraEyeHeightM, -10}, 1e-3f);
        expectNear(r.targets[kStandCamera], craft.craftPosition(), 1e-3f);
        expectNear(r.targets[kChaseCamera], craft.craftPosition(), 1e-3f);
        EXPECT_EQ(r.travelSamples, 1);
        EXPECT_EQ(r.cameraMode, kCockpitCamera);
    }
    // A third record, with no craft, stays as the scene made it.
    EXPECT_EQ(rig.scene->playerCameras[2].travelSamples, 0);
    // The chase camera swings in from 50 m behind the start.
    const world::PlayerCameraRecord& r0 = rig.scene->playerCameras[0];
    EXPECT_LT(d3dx::vec3Length(r0.chaseEye - a.craftPosition()), 50.0f);
}

TEST_F(SceneCamerasTest, TheStandAndChaseDistancesAreTheScenesOwn) {
    Aircraft& craft = rig.boxCraft();
    rig.scene->restartCrafts();
    craft.moveCraft({0, 30, 300});
    craft.aircraftPostStep();
    rig.scene->standDistanceM = 40.0f;
    rig.scene->updateCameras();
    const world::PlayerCameraRecord& r = rig.scene->playerCameras[0];
    EXPECT_NEAR(d3dx::vec3Length(craft.craftPosition() - r.eyes[kStandCamera]), 20.0f, 1e-2f);

    // Chase 20 m on a craft of radius r: the wanted eye 10 r behind it, reached at once
    // from far away.
    rig.scene->chaseDistanceSq = 400.0f;
    rig.scene->playerCameras[0].chaseEye = craft.craftPosition() + d3dx::Vector3{0, 0, 5000};
    rig.scene->updateCameras();
    const float radius = craft.getPart(0)->shadowRadius;
    ASSERT_GT(radius, 0.0f);
    expectNear(r.chaseEye, craft.craftPosition() - d3dx::Vector3{0, 0, 10.0f * radius}, 1e-2f);
}

TEST_F(SceneCamerasTest, CyclingMovesOnlyThatSlotsMode) {
    EXPECT_EQ(rig.scene->cycleCameraMode(1), kChaseCamera);
    EXPECT_EQ(rig.scene->cycleCameraMode(1), kCockpitCamera);
    EXPECT_EQ(rig.scene->playerCameras[0].cameraMode, kCockpitCamera);
    rig.scene->playerCameras[0].cameraMode = 0;
    EXPECT_EQ(rig.scene->cycleCameraMode(0), kStandCamera);
    EXPECT_EQ(rig.scene->cycleCameraMode(world::kPlayerCameraRecords), -1);
    EXPECT_EQ(rig.scene->cycleCameraMode(-1), -1);
}

TEST_F(SceneCamerasTest, DisplayPosesMoveTheDrawnPartsAndTheCorrectedOnesComeBack) {
    Aircraft& own = rig.boxCraft();
    Aircraft& remote = rig.boxCraft();
    Aircraft& computer = rig.boxCraft();
    rig.scene->restartCrafts();
    const std::array<Aircraft*, 3> crafts{&own, &remote, &computer};
    std::array<d3dx::Vector3, 3> simulated{};
    for (std::size_t i = 0; i < 3; ++i) simulated[i] = crafts[i]->craftPosition();

    const std::array<CraftDisplayPose, 3> poses{CraftDisplayPose{d3dx::matrixTranslation(0, 5, 0), false},
                                                CraftDisplayPose{d3dx::matrixTranslation(1, 6, 0), true},
                                                CraftDisplayPose{d3dx::matrixTranslation(2, 7, 0), false}};
    rig.scene->applyDisplayPoses(poses);
    for (std::size_t i = 0; i < 3; ++i) {
        const d3dx::Matrix& m = crafts[i]->getPart(0)->worldMatrix;
        expectNear({m.m[3][0], m.m[3][1], m.m[3][2]}, {static_cast<float>(i), 5.0f + static_cast<float>(i), 0});
        // The simulation keeps its bodies where they were.
        expectNear(crafts[i]->craftPosition(), simulated[i], 1e-5f);
    }

    rig.scene->restoreSimulatedPoses(poses, 0);
    const d3dx::Matrix& back = remote.getPart(0)->worldMatrix;
    expectNear({back.m[3][0], back.m[3][1], back.m[3][2]}, simulated[1], 1e-4f);
    // The own and the uncorrected crafts keep what the frame drew them at until the step.
    EXPECT_FLOAT_EQ(own.getPart(0)->worldMatrix.m[3][1], 5.0f);
    EXPECT_FLOAT_EQ(computer.getPart(0)->worldMatrix.m[3][1], 7.0f);

    // A span shorter than the players leaves the rest alone.
    rig.scene->applyDisplayPoses(std::span(poses).first(1));
    EXPECT_FLOAT_EQ(computer.getPart(0)->worldMatrix.m[3][1], 7.0f);
}

// Drawn wherever a view sees it; writes down whether the craft's parts were left out then.
class Witness final : public world::SceneObject {
public:
    explicit Witness(const Aircraft& craft) : craft(craft) { dynamic = true; }
    void drawGeometry(world::DrawLayer& layer) override {
        bool allHidden = true;
        for (int i = 0; i < craft.partCount(); ++i) allHidden = allHidden && craft.getPart(i)->hidden;
        partsHiddenWhenDrawn.push_back(allHidden);
        world::SceneObject::drawGeometry(layer);
    }
    const Aircraft& craft;
    std::vector<bool> partsHiddenWhenDrawn;
};

struct ReflectionCase {
    const char* name;
    std::int32_t envMapMode;
    std::size_t views;  // environment renders that see the witness
};

class CraftReflectionTest : public ::testing::TestWithParam<ReflectionCase> {};

TEST_P(CraftReflectionTest, RendersTheEnvironmentWithoutTheCraftsOwnParts) {
    world::SceneSettings settings;
    settings.envMapMode = GetParam().envMapMode;
    testrig::PhysicsSceneRig rig(settings);
    rig.ground(0.0f, 500.0f);
    ASSERT_TRUE(rig.scene->addStartPoint({{0, 0, 0}, {0, 0, 1}, true}, 0));
    Aircraft& craft = rig.boxCraft();
    rig.addPart(craft, {-1, -0.2f, -0.2f}, {1, 0.2f, 0.2f}, {0, 1, 0});
    craft.getPart(1)->hidden = true;  // a part hidden before stays hidden after
    rig.scene->restartCrafts();
    rig.scene->updateCameras();
    rig.scene->playerCameras[0].cameraMode = kGroundCamera;  // the eye 10 m behind, on -z

    // Between the craft and the camera: in the 120-degree view toward the eye and on one
    // face of the cube.
    auto witness = std::make_unique<Witness>(craft);
    Witness& seen = *witness;
    seen.setModel(&rig.keptBox({-1, -1, -1}, {1, 1, 1}));
    seen.worldMatrix = d3dx::matrixTranslation(0, 1, -5);
    seen.boundCentre = {0, 1, -5};
    std::unique_ptr<world::SceneObject> object = std::move(witness);
    ASSERT_TRUE(rig.scene->addObject(object));

    render::RenderStateLayer states(rig.sceneRig.renderer);
    world::DrawLayer layer(states, rig.device());
    EXPECT_EQ(rig.scene->renderCraftReflection(layer, 0), S_OK);
    EXPECT_EQ(seen.partsHiddenWhenDrawn.size(), GetParam().views);
    for (const bool hidden : seen.partsHiddenWhenDrawn) EXPECT_TRUE(hidden);
    EXPECT_FALSE(craft.getPart(0)->hidden);
    EXPECT_TRUE(craft.getPart(1)->hidden);

    // A slot without a craft renders nothing.
    seen.partsHiddenWhenDrawn.clear();
    EXPECT_EQ(rig.scene->renderCraftReflection(layer, 1), S_OK);
    EXPECT_EQ(rig.scene->renderCraftReflection(layer, -1), S_OK);
    EXPECT_TRUE(seen.partsHiddenWhenDrawn.empty());
}

INSTANTIATE_TEST_SUITE_P(Modes, CraftReflectionTest,
                         ::testing::Values(ReflectionCase{"no_environment_map", 0, 0},
                                           ReflectionCase{"view_toward_the_camera", 1, 1},
                                           ReflectionCase{"cube_map", 2, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace flight
