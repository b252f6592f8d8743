// A wrecked craft falls. A generated propeller aircraft of the data folder, flying at
// full throttle high over a flat field, loses its propeller (or its root breaks, which
// scatters every part); with the throttle and the elevator left at full, as a pilot's
// controls stay on a dead craft, the wreck must come down and no piece of it may gain
// energy: nothing of the broken craft pushes any more.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "flight/aircraft/aircraft_loader.h"
#include "flight/parts/rotor_part.h"
#include "tests/flight/physics_scene_rig.h"

namespace flight {
namespace {

using testrig::kSceneStepS;
using testrig::PhysicsSceneRig;

constexpr float kFieldHalfM = 4000.0f;
constexpr int kStepsPerSecond = 50;
constexpr float kGravityMps2 = 9.81f;
constexpr float kFlyingHeightM = 300.0f;
constexpr float kCruiseMps = 35.0f;

float specificEnergy(const PhysicsBody& part) {
    const d3dx::Vector3 v = part.bodyLinearVelocity();
    return 0.5f * (v.x * v.x + v.y * v.y + v.z * v.z) + kGravityMps2 * part.bodyPosition().y;
}

struct WreckCase {
    const char* craft;
    bool breakRoot;  // the root breaks (a crash) rather than the propeller alone
};

std::string caseName(const ::testing::TestParamInfo<WreckCase>& info) {
    return std::string(info.param.craft) + (info.param.breakRoot ? "RootBroken" : "PropellerOff");
}

class WreckFalls : public ::testing::TestWithParam<WreckCase> {};

// A generated aircraft over a flat field, placed at its runway start.
struct WreckRig {
    explicit WreckRig(const char* name) {
        const char* data = std::getenv("QX_DATA_DIR");
        if (data == nullptr) {
            ADD_FAILURE() << "QX_DATA_DIR names no data folder";
            return;
        }
        rig.ground(0.0f, kFieldHalfM);
        rig.grids(kFieldHalfM);
        EXPECT_TRUE(rig.scene->addStartPoint({{0.0f, 0.0f, -1500.0f}, {0.0f, 0.0f, 1.0f}, true}, 0));
        Aircraft* loaded = rig.scene->addAircraft();
        std::string error;
        const AircraftAssets assets{sys::ContentFolder(std::string(data)).subfolder("models"), &rig.device(),
                                    &rig.sceneRig.textures, nullptr};
        if (loaded == nullptr || loadAircraft(*loaded, name, assets, error) != 0) {
            ADD_FAILURE() << name << " does not load: " << error;
            return;
        }
        craft = loaded;
        craft->addCraftToScene(*rig.scene);
        rig.scene->placeCraftAtStart(0);
    }
    PhysicsSceneRig rig;
    Aircraft* craft = nullptr;
};

TEST_P(WreckFalls, DescendsAndNoPartGainsEnergy) {
    WreckRig w(GetParam().craft);
    ASSERT_NE(w.craft, nullptr);
    PhysicsSceneRig& rig = w.rig;
    Aircraft* craft = w.craft;
    craft->moveCraft({0.0f, kFlyingHeightM, -1500.0f});
    craft->setCraftLinearVelocity({0.0f, 0.0f, kCruiseMps});

    int propeller = -1;
    for (int i = 0; i < craft->partCount(); ++i) {
        if (dynamic_cast<RotorPart*>(craft->getPart(i)) != nullptr) propeller = i;
    }
    ASSERT_GT(propeller, 0) << "a propeller craft";

    // Full throttle, wings level: the engine and propeller run before the break.
    craft->controlBlock.setControlChannel(2, 1000);
    for (int i = 0; i < 3 * kStepsPerSecond; ++i) {
        rig.scene->physicsStep(kSceneStepS);
        ASSERT_FALSE(craft->dead) << "broke before the test broke it";
    }
    auto* rotor = dynamic_cast<RotorPart*>(craft->getPart(propeller));
    ASSERT_GT(rotor->rotorSpeed, 0.0f) << "the propeller turns before the break";

    craft->breakOff(GetParam().breakRoot ? 0 : propeller, -1);
    ASSERT_TRUE(craft->dead);
    // The breakage's own kick is the starting point: only what follows it counts.
    rig.scene->physicsStep(kSceneStepS);
    PhysicsBody* root = craft->rootBody();
    const float heightAtBreakM = root->bodyPosition().y;
    std::vector<float> energyAtBreak;
    for (int i = 0; i < craft->partCount(); ++i) energyAtBreak.push_back(specificEnergy(*craft->getPart(i)));

    // Controls left at full: throttle open, stick hard back.
    craft->controlBlock.setControlChannel(1, -1000);
    for (int i = 0; i < 8 * kStepsPerSecond; ++i) rig.scene->physicsStep(kSceneStepS);
    EXPECT_LT(root->bodyPosition().y, heightAtBreakM - 20.0f) << "the wreck comes down";
    // Air drag only takes; a small margin covers the integrator's own error.
    // The root speaks for the assembly it carries; a part off the craft has its own body.
    for (int i = 0; i < craft->partCount(); ++i) {
        const PhysicsBody& part = *craft->getPart(i);
        if (i != 0 && !part.brokenOff) continue;
        EXPECT_LE(specificEnergy(part), energyAtBreak[static_cast<std::size_t>(i)] + 50.0f)
            << part.name << (part.brokenOff ? " (broken off)" : " (attached)");
    }
}

// Flown nose down into the field at full throttle: the turning propeller strikes the
// ground and breaks off. The strike pushes the craft back off the ground, no more than
// the ground pushed the blades; it must not throw the wreck up into the sky.
TEST(WreckFalls, PropellerStrikingTheGroundDoesNotLaunchTheCraft) {
    WreckRig w("Cessna");
    ASSERT_NE(w.craft, nullptr);
    Aircraft& craft = *w.craft;
    craft.controlBlock.setControlChannel(2, 1000);
    // The engine runs up on the runway, wheels down.
    for (int i = 0; i < 2 * kStepsPerSecond; ++i) w.rig.scene->physicsStep(kSceneStepS);
    ASSERT_FALSE(craft.dead);
    // A negative turn about x lowers the nose.
    craft.setCraftRotation(d3dx::matrixRotationX(-0.6f));
    craft.moveCraft({0.0f, 3.0f, -1500.0f});
    craft.setCraftLinearVelocity({0.0f, -8.0f, 20.0f});
    float highestAfterBreakM = -1e9f;
    float heightAtBreakM = 0.0f;
    for (int i = 0; i < 5 * kStepsPerSecond; ++i) {
        const bool wasDead = craft.dead;
        w.rig.scene->physicsStep(kSceneStepS);
        const float y = craft.rootBody()->bodyPosition().y;
        if (craft.dead && !wasDead) heightAtBreakM = y;
        if (craft.dead) highestAfterBreakM = std::max(highestAfterBreakM, y);
    }
    ASSERT_TRUE(craft.dead) << "the propeller struck the ground";
    // Struck at about 5 m/s into the ground, the craft may bounce a little; a push past
    // the ground's own throws it up metres (and at speed, tens of metres).
    EXPECT_LT(highestAfterBreakM, heightAtBreakM + 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Generated, WreckFalls,
                         ::testing::Values(WreckCase{"Cessna", false}, WreckCase{"Camel", false},
                                           WreckCase{"Cessna", true}),
                         caseName);

}  // namespace
}  // namespace flight
