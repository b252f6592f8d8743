// The network play's world half on a real physics scene: root states as they travel, a
// wreck's correction, the re-simulation of one craft among sleeping bodies, and a whole
// correction through the catch-up on ODE.

#include "game/match_network_scene.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/match_network_catch_up.h"
#include "tests/flight/physics_scene_rig.h"
#include "tests/game/match_network_fakes.h"

namespace {

using flight::testrig::PhysicsSceneRig;
using game::CraftState;
using game::MatchNetworkScene;

// The tolerance holds for each axis on its own, not for the distance. The default of 1e-3 suits a
// state that passes through the physics body; callers that need a body not to have moved at all
// pass 1e-6.
void expectNear(d3dx::Vector3 got, d3dx::Vector3 want, float tolerance = 1e-3f) {
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

// The same rotation, whichever sign the quaternion has.
void expectSameRotation(d3dx::Quaternion got, d3dx::Quaternion want) {
    // For unit quaternions the dot product is the cosine of half the angle between the rotations,
    // and q and -q give 1 and -1 for the same one, hence the absolute value. A tolerance of 1e-4
    // lets through a difference of about 0.028 rad, or 1.6 degrees.
    EXPECT_NEAR(std::fabs(d3dx::quaternionDot(got, want)), 1.0f, 1e-4f);
}

// No component is zero and no two within a vector are equal, so a swapped axis, a lost sign or a
// field left out shows up in the comparison.
CraftState sampleState() {
    CraftState state;
    state.position = {12.0f, 40.0f, -7.5f};
    state.orientation = d3dx::quaternionRotationYawPitchRoll(0.6f, 0.2f, -0.3f);
    state.linearVelocity = {3.0f, -1.0f, 20.0f};
    state.angularVelocity = {0.1f, 0.5f, -0.2f};
    return state;
}

TEST(MatchNetworkScene, AStateSetIsTheStateThatIsSentAgain) {
    PhysicsSceneRig rig;
    rig.boxCraft();
    flight::Aircraft& second = rig.boxCraft();
    MatchNetworkScene crafts(*rig.scene);
    const CraftState state = sampleState();

    // The rotation goes in twice, as the quaternion in the state and as a matrix. Both are built
    // from the same quaternion here so that they cannot disagree.
    crafts.setCraftState(1, state, d3dx::matrixRotationQuaternion(state.orientation));

    const CraftState back = crafts.craftState(1);
    expectNear(back.position, state.position);
    expectSameRotation(back.orientation, state.orientation);
    expectNear(back.linearVelocity, state.linearVelocity);
    expectNear(back.angularVelocity, state.angularVelocity);
    // The drawn root stands where the body is, less the part's centre offset.
    const d3dx::Matrix root = crafts.craftRootMatrix(1);
    // Row 3 of the matrix holds the translation.
    expectNear({root.m[3][0], root.m[3][1], root.m[3][2]}, state.position - second.getPart(0)->centreOffset);
    expectNear(crafts.craftState(0).position, rig.scene->aircraft(0)->craftPosition());
    // A slot without an aircraft is at rest and takes nothing.
    crafts.setCraftState(5, state, d3dx::matrixIdentity());
    // The scene has two aircraft, so slot 5 is out of range: the set must be ignored and the read
    // must give a zero position.
    expectNear(crafts.craftState(5).position, {});
}

TEST(MatchNetworkScene, AWreckTakesTheCorrectionAtItsRootAlone) {
    PhysicsSceneRig rig;
    flight::Aircraft& craft = rig.boxCraft();
    // A second part gives the wreck something besides its root that a correction could wrongly
    // drag along.
    rig.addPart(craft, {-0.2f, -0.2f, -0.2f}, {0.2f, 0.2f, 0.2f}, {0.0f, 0.0f, 3.0f});
    MatchNetworkScene crafts(*rig.scene);
    crafts.breakUpCraft(0, 2);
    // Without a dead craft the checks below would run on an intact one and say nothing about
    // wrecks.
    ASSERT_TRUE(craft.dead);
    EXPECT_EQ(craft.firstAttacker, 2);
    // Read after the break-up and with no physics step before the check, so only setCraftState
    // could move the part.
    const d3dx::Vector3 partBefore = craft.getPart(1)->bodyPosition();

    const CraftState state = sampleState();
    crafts.setCraftState(0, state, d3dx::matrixRotationQuaternion(state.orientation));

    expectNear(crafts.craftState(0).position, state.position);
    expectNear(craft.getPart(1)->bodyPosition(), partBefore);
    const d3dx::Matrix root = crafts.craftRootMatrix(0);
    expectNear({root.m[3][0], root.m[3][1], root.m[3][2]}, state.position - craft.getPart(0)->centreOffset);
}

TEST(MatchNetworkScene, AReSimulationMovesOnlyTheCorrectedCraftAndWakesTheRestAfter) {
    PhysicsSceneRig rig;
    flight::Aircraft& first = rig.boxCraft();
    flight::Aircraft& second = rig.boxCraft();
    second.moveCraft({20.0f, 0.0f, 0.0f});  // two crafts in one place would collide apart
    flight::PhysicsBody& box = rig.freeBox({40.0f, 50.0f, 0.0f});
    MatchNetworkScene crafts(*rig.scene);
    // Both crafts start enabled, so the second one standing still below is the work of
    // beginResimulation and not of a body that was already asleep.
    for (flight::Aircraft* c : {&first, &second}) dBodyEnable(c->getPart(0)->body);
    const d3dx::Vector3 secondBefore = second.craftPosition();
    const d3dx::Vector3 boxBefore = box.bodyPosition();
    const float firstBefore = first.craftPosition().y;

    crafts.beginResimulation(0);
    EXPECT_TRUE(rig.scene->catchingUp);
    // Ten steps of 0.02 s make 0.2 s of falling, far more than the tolerance for the bodies that
    // must rest. Around 50 neighbouring floats lie about 3.8e-6 apart, so 1e-6 there asks for an
    // unchanged value.
    for (int i = 0; i < 10; ++i) crafts.physicsStep(0.02f);
    EXPECT_LT(first.craftPosition().y, firstBefore);  // falling
    expectNear(second.craftPosition(), secondBefore, 1e-6f);
    expectNear(box.bodyPosition(), boxBefore, 1e-6f);
    crafts.endResimulation();

    EXPECT_FALSE(rig.scene->catchingUp);
    EXPECT_TRUE(dBodyIsEnabled(second.getPart(0)->body));
    EXPECT_TRUE(dBodyIsEnabled(box.body));
    EXPECT_TRUE(second.awake);
    // The enabled flag alone does not prove that the box moves again. One step is enough to see it
    // fall, since ODE updates the velocity before the position.
    crafts.physicsStep(0.02f);
    EXPECT_LT(box.bodyPosition().y, boxBefore.y);
}

TEST(MatchNetworkScene, AnOldCorrectionIsFlownOnToTheCurrentStep) {
    PhysicsSceneRig rig;
    rig.boxCraft();
    rig.boxCraft().moveCraft({20.0f, 0.0f, 0.0f});
    MatchNetworkScene crafts(*rig.scene);
    // The correction below is stamped 75, so it is 25 steps old; at 0.02 s a step that is half a
    // second to fly again.
    rig.scene->worldStepCount = 100;
    // The catch-up drives the scene through a host that forwards the world calls.
    struct SceneHost : gametest::FakeMatch {
        // Whatever is not overridden here stays with the fake, so only the world calls reach the
        // physics scene.
        explicit SceneHost(MatchNetworkScene& s) : FakeMatch(2), s(s) {}
        std::int32_t worldStep() const override { return s.worldStep(); }
        void setWorldStep(std::int32_t v) override { s.setWorldStep(v); }
        std::int32_t newestCorrectionStep() const override { return s.newestCorrectionStep(); }
        void setNewestCorrectionStep(std::int32_t v) override { s.setNewestCorrectionStep(v); }
        void physicsStep(float dt) override { s.physicsStep(dt); }
        void updateCameras() override { s.updateCameras(); }
        void beginResimulation(int slot) override { s.beginResimulation(slot); }
        void endResimulation() override { s.endResimulation(); }
        void setCraftState(int slot, const CraftState& st, const d3dx::Matrix& r) override { s.setCraftState(slot, st, r); }
        MatchNetworkScene& s;
    } host(crafts);
    game::WorldCatchUp catchUp(host, {});
    catchUp.setLastStep(30000);
    catchUp.beginFrame();
    const d3dx::Vector3 otherBefore = rig.scene->aircraft(1)->craftPosition();

    CraftState state = sampleState();
    state.position = {0.0f, 500.0f, 0.0f};
    // Level flight at 10 m/s covers about 5 m in the half second, so the check for more than 1 m
    // leaves ample room for drag.
    state.linearVelocity = {0.0f, 0.0f, 10.0f};
    state.angularVelocity = {};
    state.orientation = d3dx::quaternionIdentity();
    ASSERT_EQ(catchUp.applyRemoteState(0, 75, state), game::CorrectionResult::Applied);

    // The re-simulation must end on the step where it began, while the correction keeps its own
    // stamp.
    EXPECT_EQ(rig.scene->worldStepCount, 100);
    EXPECT_EQ(rig.scene->correctionStepCount, 75);
    const d3dx::Vector3 resimulated = crafts.craftState(0).position;
    expectNear(rig.scene->aircraft(1)->craftPosition(), otherBefore, 1e-6f);
    EXPECT_GT(resimulated.z, 1.0f);
    EXPECT_LT(resimulated.y, 500.0f);

    // The same half second flown by hand from the same state, in the same chunks.
    crafts.setCraftState(0, state, d3dx::matrixRotationQuaternion(state.orientation));
    // The chunks stand for 10, 10 and 5 steps, 25 in all. They must match those of the catch-up,
    // because the integration result depends on the step size: a single 0.5 s step would end
    // elsewhere. Slot 1 is not held asleep this time, but it is too far away to touch slot 0.
    for (const float dt : {0.2f, 0.2f, 0.1f}) crafts.physicsStep(dt);
    expectNear(crafts.craftState(0).position, resimulated, 1e-4f);
}

}  // namespace

#include "tests/flight/weapons_rig.h"

namespace {

// The test below relies on this text being read as a pickup of type kPickupFuel.
std::string fuelRecord() {
    return flight::testrig::WeaponsRig::recordText("fuel.x", {10, 2, -20}, "TYP 1  \tDIFF 3 \tWAYPOINTS 0 \t");
}

TEST(MatchNetworkScene, NamesTakesAndExplodesThePickupsAndMissilesOfTheScene) {
    flight::testrig::WeaponsRig rig;
    flight::Aircraft& craft = rig.boxCraft();
    // One mount point, for the missile that is mounted further down.
    craft.mountCount = 1;
    craft.mountPoints[0] = {0.0f, -1.0f, 0.0f};
    flight::Pickup& fuel = rig.read<flight::Pickup>(fuelRecord());
    flight::Missile& missile = rig.lyingMissile({50.0f, 0.4f, 0.0f});
    MatchNetworkScene crafts(*rig.scene);

    const game::TakeableObject pickup = crafts.takeableObject(fuel.objectIndex);
    EXPECT_EQ(pickup.kind, game::TakeableKind::Pickup);
    EXPECT_TRUE(pickup.available);
    EXPECT_EQ(pickup.pickupType, flight::kPickupFuel);
    const game::TakeableObject lying = crafts.takeableObject(missile.objectIndex);
    EXPECT_EQ(lying.kind, game::TakeableKind::Missile);
    EXPECT_TRUE(lying.available);
    // Pickups, missiles and aircraft parts share one index range. The four cases are a real object
    // that cannot be taken, a negative index, the first index past the end and one far beyond it.
    for (const std::int32_t none : {craft.getPart(0)->objectIndex, -1, rig.scene->objectCount(), 99999}) {
        EXPECT_EQ(crafts.takeableObject(none).kind, game::TakeableKind::None) << none;
    }

    crafts.collectPickup(fuel.objectIndex, 0);
    EXPECT_TRUE(fuel.taken());
    EXPECT_FALSE(crafts.takeableObject(fuel.objectIndex).available);
    crafts.collectPickup(missile.objectIndex, 0);  // a missile is mounted, not collected as a pickup
    EXPECT_FALSE(missile.isMounted());

    crafts.mountMissile(missile.objectIndex, 0);
    EXPECT_TRUE(missile.isMounted());
    EXPECT_EQ(missile.currentCarrier(), &craft);
    // A mounted missile is no longer on offer, although it has not exploded yet.
    EXPECT_FALSE(crafts.takeableObject(missile.objectIndex).available);

    crafts.explodeMissile(fuel.objectIndex);  // no missile: nothing
    EXPECT_TRUE(missile.isMounted());
    // The explosion takes the missile off its carrier and also marks it taken, so it does not
    // become available again by coming loose.
    crafts.explodeMissile(missile.objectIndex);
    EXPECT_FALSE(missile.isMounted());
    EXPECT_TRUE(missile.taken());
}

}  // namespace
