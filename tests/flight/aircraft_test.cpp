// The aircraft in its scene: the stop and crash timers, yaw damping, a ground start, the
// guns, breaking up and being reset, its joints in ODE, mounts, failures and the smoke of
// a wreck.

#include "flight/aircraft/aircraft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "flight/aircraft/aircraft_loader.h"
#include "flight/parts/engine_part.h"
#include "flight/parts/fuel_tank_part.h"
#include "flight/weapons/bullet.h"
#include "tests/flight/physics_scene_rig.h"
#include "tests/support/temp_folder.h"
#include "tools/modelgen/first_aircraft.h"
#include "world/particles/particle.h"

namespace flight {
namespace {

using testrig::expectNear;
using testrig::PhysicsSceneRig;

// False as soon as one component is NaN or infinite.
bool finite(d3dx::Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Crafts loaded from model folders written by the content generator into a temporary
// data folder.
class LoadedCraftTest : public ::testing::Test {
protected:
    // Takes the spec by value because its parts are held by unique_ptr and it can only be moved.
    // The same path as in the game is used from there on: the folder is written, the loader reads
    // it back, and the craft joins the scene.
    Aircraft& load(modelgen::ModelSpec spec) {
        std::string error;
        // EXPECT and not ASSERT, since an ASSERT needs a function that returns void and this one
        // returns the craft.
        EXPECT_TRUE(modelgen::writeModelFolder(data.path() / "models", spec, error)) << error;
        const std::string name = spec.name;
        // The spec's parts have bodies in the same ODE world as the scene. They are destroyed
        // before the craft is loaded, so only the craft's own bodies take part in the steps.
        spec.parts.clear();
        Aircraft* craft = rig.scene->addAircraft();
        const AircraftAssets assets{sys::ContentFolder(data.path() / "models"), &rig.device(), &rig.sceneRig.textures,
                                    nullptr};
        EXPECT_EQ(loadAircraft(*craft, name, assets, error), 0) << error;
        craft->addCraftToScene(*rig.scene);
        return *craft;
    }
    Aircraft& cessna() { return load(modelgen::firstAircraft(rig.scene->world())); }

    PhysicsSceneRig rig;
    testsupport::TempFolder data;
};

TEST_F(LoadedCraftTest, AtAGroundStartTheCraftComesToAStopWholeWithFiniteBodies) {
    rig.ground(0.0f);
    rig.grids();
    // The start point lies at height 10 while the ground is at 0. The height expected below shows
    // that this kind of start sets the craft down on the ground instead of using the point's own
    // height.
    ASSERT_TRUE(rig.scene->addStartPoint({{0, 10, 0}, {0, 0, 1}, true}, 0));
    Aircraft& craft = cessna();
    rig.scene->placeCraftAtStart(0);
    // The lowest point of the craft is 0.245 under its origin. A thousandth more keeps the wheels
    // just clear of the ground: 0.245 * 1.001 = 0.24525.
    EXPECT_NEAR(craft.craftPosition().y, 0.245f * 1.001f, 1e-3f) << "the wheels' bottom on the ground";
    for (int step = 0; step < 500; ++step) {
        rig.scene->physicsStep(testrig::kSceneStepS);
        for (int i = 0; i < craft.partCount(); ++i) {
            const PhysicsBody& part = *craft.getPart(i);
            // Checked after every step and with ASSERT, so the message names the first part and
            // step that went wrong, before a NaN spreads to the other bodies through the solver.
            ASSERT_TRUE(finite(part.bodyPosition()) && finite(part.bodyLinearVelocity()) &&
                        finite(part.bodyAngularVelocity()))
                << "part " << i << " at step " << step;
        }
    }
    EXPECT_TRUE(craft.stopped);
    EXPECT_FALSE(craft.dead);
    for (int i = 0; i < craft.partCount(); ++i) EXPECT_FALSE(craft.getPart(i)->brokenOff) << "part " << i;
    // After settling, the height may differ by up to 0.02 from the exact resting height, which
    // leaves room for the contacts to give a little.
    EXPECT_NEAR(craft.craftPosition().y, 0.245f, 0.02f);
    // The wheels stand on the ground where the joints put them.
    const PhysicsBody& nose = *craft.getPart(6);
    // The fourth row of the matrix is the translation, so m[3][1] is the wheel's height. Taking
    // off its half height of 0.045 leaves the height of its bottom.
    EXPECT_NEAR(nose.worldMatrix.m[3][1] - 0.045f, 0.0f, 0.02f);
    // The craft faces +z, so the nose wheel should still be 0.42 ahead of the root, as in the
    // model.
    EXPECT_NEAR(nose.worldMatrix.m[3][2] - craft.craftPosition().z, 0.42f, 0.02f);
}

TEST_F(LoadedCraftTest, TenVolleysFireTwoRoundsEachAlongTheCraftAndSpendTheAmmunition) {
    Aircraft& craft = cessna();
    rig.scene->bulletMesh = rig.boxMesh({-0.02f, -0.02f, -0.05f}, {0.02f, 0.02f, 0.05f});
    craft.playerId = 4;
    // Heading along +x, 30 m up.
    craft.setCraftRotation(d3dx::matrixRotationY(std::numbers::pi_v<float> / 2));
    craft.moveCraft({0, 30, 0});
    craft.ammo = 10;
    // Collects the rounds anew from the scene at each call, so comparing two calls shows whether a
    // shot added any.
    const auto bullets = [&] {
        std::vector<Bullet*> out;
        for (world::SceneObject* o : rig.scene->sceneObjects()) {
            if (auto* b = dynamic_cast<Bullet*>(o)) out.push_back(b);
        }
        return out;
    };
    // One volley costs one unit of ammunition and fires both guns: ten volleys use up 10 and leave
    // 20 rounds.
    for (int volley = 0; volley < 10; ++volley) craft.fireWeapon(0, 0);
    EXPECT_EQ(craft.ammo, 0);
    const std::vector<Bullet*> fired = bullets();
    ASSERT_EQ(fired.size(), 20u);
    for (const Bullet* b : fired) {
        EXPECT_EQ(b->ownerId, 4);
        EXPECT_EQ(b->kind, kKindBullet);
        EXPECT_EQ(b->type, world::ObjectType::Bullet);
        // The craft is at rest, so the whole velocity comes from the gun: 150 along the craft's
        // heading, which the quarter turn has made +x.
        expectNear(b->bodyLinearVelocity(), {150, 0, 0}, 1e-3f);
        // The guns sit 0.25 to either side and 0.3 ahead: turned, z = -+0.25 and x = 0.3.
        EXPECT_NEAR(b->bodyPosition().x, 0.3f, 1e-3f);
        // A gun at (-0.25, 0.1, 0.3) turns to (0.3, 0.1, 0.25) and its twin to z = -0.25. The
        // absolute value covers both, whichever was fired first.
        EXPECT_NEAR(std::fabs(b->bodyPosition().z), 0.25f, 1e-3f);
        EXPECT_NEAR(b->bodyPosition().y, 30.1f, 1e-3f);
        // ODE leaves disabled bodies out of its steps, so a round must be enabled to fly at all.
        EXPECT_TRUE(dBodyIsEnabled(b->body));
    }
    craft.fireWeapon(0, 0);
    EXPECT_EQ(bullets().size(), 20u) << "no ammunition, no rounds";
    // The ammunition is filled up first, so that being dead is the only thing left that can hold
    // the fire.
    craft.refillAmmo();
    craft.breakOff(0, 2);
    craft.fireWeapon(0, 0);
    EXPECT_EQ(bullets().size(), 20u) << "a dead craft does not fire";
}

TEST_F(LoadedCraftTest, BreakingAtTheRootScattersEveryOtherPartAndAResetMakesItWhole) {
    Aircraft& craft = cessna();
    craft.moveCraft({0, 40, 0});
    craft.setCraftLinearVelocity({20, 0, 0});
    craft.refillAmmo();
    craft.breakOff(0, 3);
    EXPECT_TRUE(craft.dead);
    EXPECT_EQ(craft.firstAttacker, 3);
    // The root keeps its flag even when it is the part that was hit: breaking there frees the
    // other parts from it, not the root from itself.
    EXPECT_FALSE(craft.getPart(0)->brokenOff);
    for (int i = 1; i < craft.partCount(); ++i) {
        const PhysicsBody& part = *craft.getPart(i);
        EXPECT_TRUE(part.brokenOff) << i;
        EXPECT_TRUE(craft.getJoint(i)->broken) << i;
        EXPECT_TRUE(finite(part.bodyLinearVelocity()) && finite(part.bodyAngularVelocity()));
        EXPECT_EQ(part.assemblyPart(), &part) << "a scattered part carries itself";
    }
    // The craft is dead already. A second break by someone else must not take over the credit for
    // the first.
    craft.breakOff(0, 5);
    EXPECT_EQ(craft.firstAttacker, 3) << "the first breaker stays";
    // The parts drift apart and spin for a while, so the reset has real positions and velocities
    // to undo.
    rig.steps(20);

    craft.resetCraft();
    EXPECT_FALSE(craft.dead);
    EXPECT_EQ(craft.firstAttacker, -1);
    // The reset empties the ammunition although it was refilled above, so a craft that is to shoot
    // again needs refillAmmo after it.
    EXPECT_EQ(craft.ammo, 0);
    EXPECT_EQ(craft.deadTime, 0.0f);
    EXPECT_EQ(craft.pilotMode, kPilotModeFlying);
    for (int i = 0; i < craft.partCount(); ++i) {
        const PhysicsBody& part = *craft.getPart(i);
        EXPECT_FALSE(part.brokenOff) << i;
        // An ODE body's position is its centre of mass. The body therefore belongs at the model
        // position plus the offset of that centre, not at the model position itself.
        expectNear(part.bodyPosition(), part.modelPosition + part.centreOffset, 1e-4f);
        expectNear(part.bodyLinearVelocity(), {0, 0, 0});
        if (i > 0) {
            EXPECT_FALSE(craft.getJoint(i)->broken) << i;
        }
    }
}

TEST_F(LoadedCraftTest, BreakingAPartScattersItsBranchOnlyAndTheWreckSmokesABoundedNumberOfTimes) {
    // Parts 3 and 4 hang on part 2, part 5 on part 4.
    modelgen::ModelSpec spec = modelgen::boxCraft(rig.scene->world(), "Branch", 6);
    // Indexed by part, with entry 0 standing for the root and not used below. The chain is 5 to 4
    // to 2 to 0, with 3 also on 2.
    const int parents[] = {0, 0, 0, 2, 2, 4};
    for (int i = 1; i < 6; ++i) {
        // The record is a copy, so the new parent takes effect only once it is applied to the part
        // again.
        PartRecord r = spec.parts[static_cast<std::size_t>(i)].part->partRecord();
        r.parentIndex = parents[i];
        spec.parts[static_cast<std::size_t>(i)].part->applyPartRecord(r);
        PartJoint joint(kJointFixed);
        JointRecord jr = joint.jointRecord();
        // The joint has to name the same parent as the part's record, or the loader refuses the
        // folder. Both are therefore changed together.
        jr.bi1 = parents[i];
        jr.bi2 = i;
        joint.applyJointRecord(jr);
        // The box craft's own joint text goes first, so the record holds the new joint alone.
        spec.parts[static_cast<std::size_t>(i)].jointRecord.clear();
        joint.writeJoint(spec.parts[static_cast<std::size_t>(i)].jointRecord);
    }
    Aircraft& craft = load(std::move(spec));
    craft.breakOff(2, 1);
    const bool expected[] = {false, false, true, true, true, true};
    // Breaking part 2 takes 3 and 4 with it, and 5 by way of 4. Part 1 hangs on the root and stays
    // on.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(craft.getPart(i)->brokenOff, expected[i]) << i;
    EXPECT_FALSE(craft.getJoint(1)->broken);
    EXPECT_TRUE(craft.getJoint(5)->broken);
    // Losing a branch is enough to make the craft dead, even though the root was not the part that
    // broke.
    EXPECT_TRUE(craft.dead);

    const auto particles = [&] {
        int n = 0;
        for (world::SceneObject* o : rig.scene->sceneObjects()) n += dynamic_cast<world::Particle*>(o) ? 1 : 0;
        return n;
    };
    // Counted after the branch broke, so only particles from the hits on the root are in the
    // difference.
    const int before = particles();
    // Far more hits than the limit allows. Each burst adds 4 + 2 = 6 particles, and hits past the
    // limit must add none, or a wreck under fire would fill the scene.
    for (int hit = 0; hit < 100; ++hit) craft.breakOff(0, 1);
    EXPECT_EQ(particles() - before, kMaxWreckSmokeBursts * 6) << "4 fire and 2 black puffs a burst";
}

TEST_F(LoadedCraftTest, EveryJointTypeOfAModelFileIsAJointInOde) {
    modelgen::ModelSpec spec = modelgen::boxCraft(rig.scene->world(), "Jointed", 6);
    // Indexed by part. The root has no joint, so the first entry only keeps the indices in step.
    const std::int32_t types[] = {0, kJointBall, kJointHinge, kJointSlider, kJointHinge2, kJointFixed};
    for (int i = 1; i < 6; ++i) {
        PartJoint joint(types[i]);
        JointRecord jr = joint.jointRecord();
        jr.bi1 = 0;
        jr.bi2 = i;
        // The joint acts at the place of the part it holds, taken from the part's own offset.
        jr.anchor = spec.parts[static_cast<std::size_t>(i)].part->offset;
        joint.applyJointRecord(jr);
        spec.parts[static_cast<std::size_t>(i)].jointRecord.clear();
        joint.writeJoint(spec.parts[static_cast<std::size_t>(i)].jointRecord);
    }
    Aircraft& craft = load(std::move(spec));
    const int odeTypes[] = {0, dJointTypeBall, dJointTypeHinge, dJointTypeSlider, dJointTypeHinge2};
    // Stops before part 5, whose fixed joint follows a rule of its own and is checked separately
    // below.
    for (int i = 1; i < 5; ++i) {
        ASSERT_TRUE(craft.getJoint(i)->odeJoint) << i;
        EXPECT_EQ(dJointGetType(craft.getJoint(i)->odeJoint.get()), odeTypes[i]);
    }
    EXPECT_TRUE(craft.getJoint(2)->motor) << "a hinge turns by its angular motor";
    // A fixed joint holds a part with a body of its own; a fused part needs none.
    EXPECT_FALSE(craft.getJoint(5)->odeJoint);
    // Setting useColl gives the part a body of its own, but the joint changes only when the craft
    // is reset. The ODE joint is then expected to exist.
    craft.getPart(5)->useColl = true;
    craft.resetCraft();
    ASSERT_TRUE(craft.getJoint(5)->odeJoint);
    EXPECT_EQ(dJointGetType(craft.getJoint(5)->odeJoint.get()), dJointTypeFixed);
}

// ---- the craft's own step ----

class CraftStepTest : public ::testing::Test {
protected:
    void SetUp() override {
        craft = &rig.boxCraft();
        dBodyEnable(craft->getPart(0)->body);
    }
    PhysicsSceneRig rig;
    Aircraft* craft = nullptr;
};

TEST_F(CraftStepTest, ANewCraftRestsWithItsThrottleAndFirstSwitchDown) {
    Aircraft fresh(rig.scene->world());
    for (int c = 0; c < kControlChannelCount; ++c) {
        // The throttle runs from -1, so its lowest setting is -1 and not 0. A new craft whose
        // throttle output was 0 would already be partly open.
        EXPECT_EQ(fresh.controlBlock.output(c), c == kThrottleChannel || c == kSwitchChannelA ? -1.0f : 0.0f) << c;
    }
    EXPECT_EQ(fresh.gunCount, 2);
    EXPECT_EQ(fresh.ammoPercent(), 0);
    EXPECT_TRUE(fresh.awake);
}

struct StopCase {
    const char* name;
    float speedMps;
    // The number of steps of 0.02 s for which the speed is held.
    int slowSteps;
    bool stopped;
};

class StopTest : public CraftStepTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StopTest, ACraftStopsOnlyAfterMoreThanASecondBelowTheSpeedThreshold) {
    const StopCase& c = GetParam();
    for (int step = 1; step <= c.slowSteps; ++step) {
        // The speed is set again before each step, so nothing the step does to the velocity can
        // move the craft across the threshold.
        craft->setCraftLinearVelocity({c.speedMps, 0, 0});
        craft->craftStepUpdate(0.02f, {}, kSeaLevelAirDensity);
        // 50 * 0.02 = 1.0 s, and the time has to be more than one second. The 51st step makes it
        // 1.02 s and stops the craft.
        if (step == 50) {
            EXPECT_FALSE(craft->stopped) << "fifty slow steps are exactly one second";
        }
    }
    EXPECT_EQ(craft->stopped, c.stopped);
    // The threshold is compared as a square. 1.2 gives 1.44 and counts as slow, while 1.3 gives
    // 1.69 and is too fast, and at that speed the timer stays at zero through all 200 steps.
    if (c.speedMps * c.speedMps >= kStoppedSpeedSq) {
        EXPECT_EQ(craft->stoppedTime, 0.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Speeds, StopTest,
                         ::testing::Values(StopCase{"slow_for_fifty_one_steps", 1.2f, 51, true},
                                           StopCase{"just_too_fast", 1.3f, 200, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CraftStepTest, TheCrashTimerRunsOnlyWhileTheCraftIsDead) {
    // A living craft passes half a second without the timer moving. Once dead it adds the steps
    // up: 0.5 + 0.25 = 0.75.
    craft->craftStepUpdate(0.5f, {}, kSeaLevelAirDensity);
    EXPECT_EQ(craft->deadTime, 0.0f);
    craft->dead = true;
    craft->craftStepUpdate(0.5f, {}, kSeaLevelAirDensity);
    craft->craftStepUpdate(0.25f, {}, kSeaLevelAirDensity);
    EXPECT_FLOAT_EQ(craft->deadTime, 0.75f);
}

struct YawCase {
    const char* name;
    std::int32_t craftKind;
    std::int32_t pilotMode;
    float yawRate;
    float after;  // rad/s after one step
};

class YawDampingTest : public CraftStepTest, public ::testing::WithParamInterface<YawCase> {};

// The damping takes a fixed amount off the rate, toward zero, and not a share of it. With the
// setting below one step turns 0.05 into 0.04 and -0.05 into -0.04, and 0.005 ends at 0 without
// swinging over to the other side.
TEST_P(YawDampingTest, OnlyARotorDiscCraftLosesItsYawRatePerStep) {
    const YawCase& c = GetParam();
    craft->craftKind = c.craftKind;
    craft->pilotMode = c.pilotMode;
    // Set for every case, so where the rate stays the same the cause is the kind of craft or the
    // pilot mode, not a damping of zero.
    craft->yawDamping = 0.001f;
    craft->setCraftAngularVelocity({0, c.yawRate, 0});
    craft->craftStepUpdate(0.02f, {}, kSeaLevelAirDensity);
    EXPECT_NEAR(craft->craftAngularVelocity().y, c.after, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, YawDampingTest,
    ::testing::Values(YawCase{"rotor_disc", kCraftKindRotorDisc, kPilotModeFlying, 0.05f, 0.04f},
                      YawCase{"rotor_disc_turning_the_other_way", kCraftKindRotorDisc, kPilotModeFlying, -0.05f, -0.04f},
                      YawCase{"rotor_disc_nearly_still", kCraftKindRotorDisc, kPilotModeFlying, 0.005f, 0.0f},
                      YawCase{"rotor_disc_hit", kCraftKindRotorDisc, kPilotModeHit, 0.05f, 0.05f},
                      YawCase{"propeller", 1, kPilotModeFlying, 0.05f, 0.05f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CraftStepTest, MovingByNothingPutsEveryPartBackAtItsModelPosition) {
    PhysicsBody& wing = rig.addPart(*craft, {-1, -0.1f, -0.2f}, {1, 0.1f, 0.2f}, {0, 0.5f, 0.3f});
    craft->moveCraft({10, 20, 30});
    expectNear(wing.bodyPosition(), {10, 20.5f, 30.3f});
    // moveCraft takes a position and not a distance, so an empty vector means the origin. The wing
    // is placed from its model position again, and no trace of the first move is left.
    craft->moveCraft({});
    expectNear(craft->getPart(0)->bodyPosition(), {0, 0, 0});
    expectNear(wing.bodyPosition(), {0, 0.5f, 0.3f});
}

TEST_F(CraftStepTest, APartWithoutAMeshIsLeftOutOfTheCraftsSphereAndLowestPoint) {
    // A part of no mesh hanging far below the root box (-1..1, -0.5..0.5, -2..2).
    std::unique_ptr<PhysicsBody> bare = std::make_unique<PhysicsBody>(rig.scene->world());
    bare->offset = {0, -10, 0};
    ASSERT_TRUE(bare->setBodyMass(1.0f, {0.1f, 0.1f, 0.1f}));
    // Refers to the part itself and not to the pointer, because addPart takes the part over and
    // `bare` may no longer be used for it.
    PhysicsBody& meshless = *bare;
    ASSERT_EQ(craft->addPart(bare), 0);
    // The order matters: placing from the offset works out modelPosition, the body is then moved
    // there, and the post step brings the craft up to date before its bounds are taken.
    meshless.placeFromOffset();
    meshless.setBodyPosition(meshless.modelPosition);
    craft->aircraftPostStep();

    craft->craftBounds();
    // The part at -10 would pull this far down if it counted. The bottom of the root's box at -0.5
    // decides alone.
    EXPECT_FLOAT_EQ(craft->lowestPoint(), -0.5f);
    const PhysicsBody& root = *craft->getPart(0);
    expectNear(root.shadowCentre, {0, 0, 0}, 1e-4f);
    // Half the diagonal of the 2 x 1 x 4 root box: the square root of 5.25, about 2.29.
    EXPECT_NEAR(root.shadowRadius, std::sqrt(1.0f + 0.25f + 4.0f), 1e-4f);

    // A craft of mesh-less parts alone has no lowest point and keeps its sphere.
    Aircraft bareCraft(rig.scene->world());
    std::unique_ptr<PhysicsBody> only = std::make_unique<PhysicsBody>(rig.scene->world());
    ASSERT_EQ(bareCraft.addPart(only), 0);
    const float radiusBefore = bareCraft.getPart(0)->shadowRadius;
    bareCraft.craftBounds();
    EXPECT_EQ(bareCraft.getPart(0)->shadowRadius, radiusBefore);
    // With no mesh to measure, the result is this large value. A caller that sets a craft on the
    // ground by it has to expect that.
    EXPECT_FLOAT_EQ(bareCraft.lowestPoint(), 1e6f);
}

TEST_F(CraftStepTest, PitchAndRollAreTheAnglesOfTheRootsAxesAboveTheHorizon) {
    // With row vectors a negative turn about x lifts the +z axis: its height becomes sin 30
    // degrees = 0.5, which is a pitch of +30.
    craft->setCraftRotation(d3dx::matrixRotationX(-std::numbers::pi_v<float> / 6));
    EXPECT_NEAR(craft->craftPitchAngle(), 30.0f, 1e-3f) << "nose up";
    EXPECT_NEAR(craft->craftRollAngle(), 0.0f, 1e-3f);
    craft->setCraftRotation(d3dx::matrixRotationZ(std::numbers::pi_v<float> / 4));
    // The turn about z lifts the craft's x axis to a height of 0.707, so 45 degrees of roll, while
    // the nose stays level.
    EXPECT_NEAR(craft->craftRollAngle(), 45.0f, 1e-3f);
    EXPECT_NEAR(craft->craftPitchAngle(), 0.0f, 1e-3f);
}

TEST_F(CraftStepTest, WithRatesOfZeroNothingFailsAndAFullRateFailsEveryDraw) {
    for (int i = 0; i < 3; ++i) rig.addPart(*craft, {-0.1f, -0.1f, -0.1f}, {0.1f, 0.1f, 0.1f}, {0, 0, 1});
    // No rate has been set on this craft, so a thousand calls must neither break a part nor leave
    // a message.
    for (int step = 0; step < 1000; ++step) craft->randomFailures();
    EXPECT_FALSE(craft->dead);
    EXPECT_EQ(craft->messageRecord.code, kMessageNone);

    craft->controlFailureRate = 2000;
    // The calls do not each draw. A hundred of them in a row give a single draw, so just one
    // channel ends up locked.
    for (int step = 0; step < 100; ++step) craft->randomFailures();
    int locked = 0;
    for (int c = 0; c < 4; ++c) locked += craft->controlBlock.channel(c).locked ? 1 : 0;
    EXPECT_EQ(locked, 1) << "one draw, one channel";
    EXPECT_EQ(craft->messageRecord.code, kMessageControlFailure);

    // One rate is switched off before the other goes on, so the message and the break can come
    // only from the part failure.
    craft->controlFailureRate = 0;
    craft->partFailureRate = 2000;
    (void)craft->lapTimeStamp();
    for (int step = 0; step < 100; ++step) craft->randomFailures();
    EXPECT_TRUE(craft->dead);
    EXPECT_EQ(craft->messageRecord.code, kMessagePartFailure);
    // The part broke by itself, so no player is named as the attacker.
    EXPECT_EQ(craft->firstAttacker, kNoAttacker);
}

// ---- mounts ----

// A carried object that records what its mount did with it.
class FakeMissile final : public MountedObject {
public:
    explicit FakeMissile(PhysicsScene& scene) : body(scene.world()) { dBodyEnable(body.body); }
    PhysicsBody& mountedBody() override { return body; }
    void setPose(d3dx::Vector3 mountPoint, const d3dx::Matrix& craftWorld) override {
        // Keeps the mount point in world space, so a test can see both which slot was used and
        // where the craft was at that moment.
        posedAt = d3dx::vec3TransformCoord(mountPoint, craftWorld);
    }
    void mountedOn(Aircraft& by) override {
        carrier = &by;
        // Takes the carrier's player number, as the craft expects of an object that may be fired
        // in that player's name.
        body.ownerId = by.playerId;
    }
    void launch() override {
        launched = true;
        // A launched object leaves its carrier but keeps the owner, unlike a dropped one, whose
        // owner is reset to -1.
        carrier = nullptr;
    }
    void drop() override {
        dropped = true;
        carrier = nullptr;
        body.ownerId = -1;
    }
    float angleToTarget() const override { return angle; }

    PhysicsBody body;
    d3dx::Vector3 posedAt{};
    Aircraft* carrier = nullptr;
    bool launched = false;
    bool dropped = false;
    float angle = 0.0f;
};

TEST_F(CraftStepTest, MountsFillFromTheBottomLeaveFromTheTopAndAllDropOnABreak) {
    // Four slots for five missiles, so the last one finds no place.
    craft->mountCount = 4;
    craft->mountPoints[1] = {1, -0.2f, 0};
    craft->playerId = 2;
    craft->moveCraft({0, 10, 0});
    std::vector<std::unique_ptr<FakeMissile>> missiles;
    for (int i = 0; i < 5; ++i) missiles.push_back(std::make_unique<FakeMissile>(*rig.scene));
    for (int i = 0; i < 3; ++i) ASSERT_EQ(craft->mountObject(*missiles[static_cast<std::size_t>(i)]), 0);
    // Three of four slots are taken: 75 percent.
    EXPECT_EQ(craft->mountedPercent(), 75);
    // Missile 1 went into slot 1, whose point (1, -0.2, 0) under a craft at height 10 gives 9.8.
    expectNear(missiles[1]->posedAt, {1, 9.8f, 0});
    EXPECT_EQ(missiles[1]->body.ownerId, 2);
    missiles[2]->angle = 12.5f;
    // The angle is read from the missile mounted last, which is also the next to be released.
    EXPECT_FLOAT_EQ(craft->lastMissileTargetAngle(), 12.5f);

    craft->moveCraft({0, 20, 0});
    // Carried objects move with the craft.
    expectNear(missiles[1]->posedAt, {1, 19.8f, 0});

    // Returns the slot that was emptied. The highest taken slot is 2, so missile 2 goes first.
    EXPECT_EQ(craft->releaseMounted(), 2);
    EXPECT_TRUE(missiles[2]->launched);
    // The launched missile takes slot 2 again and missile 3 fills slot 3. With that the craft is
    // full, and the next one is turned away with -1 and a message.
    ASSERT_EQ(craft->mountObject(*missiles[2]), 0);
    ASSERT_EQ(craft->mountObject(*missiles[3]), 0);
    EXPECT_EQ(craft->mountObject(*missiles[4]), -1);
    EXPECT_EQ(craft->messageRecord.code, kMessageNoFreeMount);

    craft->breakOff(0, 1);
    EXPECT_EQ(craft->mountedCount, 0);
    // Missile 2 is among them because it was mounted again after its launch. Missile 4 never got a
    // slot and must not hear of the break.
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(missiles[static_cast<std::size_t>(i)]->dropped) << i;
    EXPECT_FALSE(missiles[4]->dropped);
    // An empty craft answers -1, which cannot be mistaken for slot 0, and the target angle falls
    // back to 0.
    EXPECT_EQ(craft->releaseMounted(), -1);
    EXPECT_FLOAT_EQ(craft->lastMissileTargetAngle(), 0.0f);

    Aircraft bare(rig.scene->world());
    // A craft without mounts has a slot count of 0. The percentage must come out as 0 and not as a
    // division by it.
    EXPECT_EQ(bare.mountedPercent(), 0);
}

}  // namespace
}  // namespace flight

namespace flight {
namespace {

// A craft of a core, `engines` engines and one tank that feeds them all (the last part).
modelgen::ModelSpec enginedCraft(dWorldID world, const std::string& name, int engines) {
    // The core is part 0, the engines are parts 1 to `engines`, and the tank is the last: with one
    // engine the tank is part 2.
    modelgen::ModelSpec spec = modelgen::boxCraft(world, name, engines + 2);
    const auto replace = [&](std::size_t i, std::unique_ptr<PhysicsBody> part) {
        // The new part takes over the place of the box it replaces. The old part is destroyed by
        // the assignment at the end, so everything needed from it is copied before.
        const PhysicsBody& old = *spec.parts[i].part;
        part->name = old.name;
        part->offset = old.offset;
        part->parentIndex = old.parentIndex;
        part->area = old.area;
        spec.parts[i].part = std::move(part);
    };
    const int tank = engines + 1;
    for (int i = 1; i <= engines; ++i) {
        auto engine = std::make_unique<EnginePart>(world);
        // The tank comes after the engines in the file, so this index points to a part that is not
        // yet read when the engine is loaded.
        engine->tankIndex = tank;
        engine->smoke = false;
        replace(static_cast<std::size_t>(i), std::move(engine));
    }
    replace(static_cast<std::size_t>(tank), std::make_unique<FuelTankPart>(world));
    return spec;
}

TEST_F(LoadedCraftTest, EnginesAreStartedFailedAndReadAndTheirTankRefuelled) {
    Aircraft& craft = load(enginedCraft(rig.scene->world(), "Engined", 1));
    ASSERT_EQ(craft.engineCount(), 1);
    auto* engine = dynamic_cast<EnginePart*>(craft.engine(0));
    auto* tank = dynamic_cast<FuelTankPart*>(craft.getPart(2));
    ASSERT_NE(engine, nullptr);
    ASSERT_NE(tank, nullptr);
    EXPECT_FLOAT_EQ(craft.averageTankFill(), 100.0f);
    EXPECT_EQ(craft.craftEngineRpm(1), 0.0f) << "no second engine";

    (void)tank->burn(tank->capacity / 1.1f * 0.5f, 1.0f);
    // The burn asked for is divided by 1.1 because the tank gives up 1.1 times the amount asked.
    // What is left is exactly half.
    EXPECT_NEAR(craft.averageTankFill(), 50.0f, 1e-3f);
    craft.refuelCraft();
    EXPECT_FLOAT_EQ(craft.averageTankFill(), 100.0f);

    craft.startEngines();
    EXPECT_TRUE(engine->running);
    engine->omega = engine->maxOmega * 0.5f;
    // The reading is a percentage of the engine's highest speed, not revolutions: half of maxOmega
    // reads as 50.
    EXPECT_NEAR(craft.craftEngineRpm(0), 50.0f, 1e-3f);

    // The wash the engines left is handed to every part and taken off them.
    engine->reaction = {0, 0, 5};
    craft.craftStepUpdate(0.02f, {}, kSeaLevelAirDensity);
    // Both parts get the full 5. The wash is not shared out between them.
    expectNear(craft.getPart(0)->craftThrust, {0, 0, 5});
    expectNear(craft.getPart(2)->craftThrust, {0, 0, 5});

    craft.engineFailureRate = 2000;
    (void)craft.lapTimeStamp();
    for (int step = 0; step < 100; ++step) craft.randomFailures();
    EXPECT_EQ(craft.messageRecord.code, kMessageEngineFailure);
    EXPECT_FALSE(engine->running);
    // A failed engine stops turning at once instead of running down.
    EXPECT_EQ(engine->omega, 0.0f);
}

TEST_F(LoadedCraftTest, AnEleventhEngineIsRefusedWithTheLoad) {
    std::string error;
    // The spec is a temporary and is gone after this statement, so its bodies no longer stand in
    // the world when the load begins.
    EXPECT_TRUE(modelgen::writeModelFolder(data.path() / "models", enginedCraft(rig.scene->world(), "Many", 11), error));
    Aircraft* craft = rig.scene->addAircraft();
    const AircraftAssets assets{sys::ContentFolder(data.path() / "models"), &rig.device(), &rig.sceneRig.textures,
                                nullptr};
    EXPECT_EQ(loadAircraft(*craft, "Many", assets, error), kAircraftRefused);
    // The engines are parts 1 to 11, so the eleventh is part 11 and is refused before the tank,
    // part 12, is reached. Thirteen parts alone would be within what a craft holds.
    EXPECT_NE(error.find("part 11 is one part or engine more"), std::string::npos) << error;
}

}  // namespace
}  // namespace flight
