/*
 * Drives PartJoint against a live ODE world and reads the outcome back from ODE itself. A test
 * adds parts to a craft through JointRig, the root first because later parts and joint records
 * name parts by index, and then joins two of them with a JointRecord. Control channel outputs or
 * body poses are set next, and applyControls turns them into a joint angle and a place for the
 * child part. The checks run from the ODE joints created, through placing and the hinge without
 * inputs, to breaking and rebuilding.
 */
#include "flight/parts/part_joint.h"

#include <gtest/gtest.h>
#include <ode/ode.h>

#include <numbers>
#include <string>
#include <vector>

#include "tests/flight/joint_rig.h"

namespace flight {
namespace {

using testrig::expectNear;
using testrig::expectRowNear;
using testrig::FakeCraft;
using testrig::JointRig;
using testrig::jointBetween;

constexpr float kPi = std::numbers::pi_v<float>;

d3dx::Vector3 odeVector(const dReal* v) { return fromOde(v); }

// ---- the ODE joints of every type ----

struct OdeJointCase {
    const char* name;
    std::int32_t type;
    // Copied to the child's useColl before the join. It decides the outcome for the fixed type,
    // where a child fused to its parent gets no ODE joint.
    bool childHasOwnBody;
    int expectedOdeType;  // dJointTypeNone: no ODE joint
};

class PartJointOde : public ::testing::TestWithParam<OdeJointCase> {
protected:
    // A root whose body sits 0.1 above its mesh origin, a fused middle part, and the
    // child hung on the middle part.
    PartJointOde() {
        rig.addPart(craft, 0, {.centreOffset = {0.0f, 0.1f, 0.0f}});
        // The second argument is the parent's index: this part hangs on the root and the next one
        // on this part. The hinge case thus has two different candidates for its first body, the
        // root's and the middle part's.
        rig.addPart(craft, 0, {.offset = {0.5f, 0.0f, 0.0f}});
        rig.addPart(craft, 1, {.offset = {1.0f, 0.0f, 0.5f}});
    }

    // Declared before craft, so it is built first and destroyed last; craft.parts holds plain
    // pointers to the bodies added through the rig.
    JointRig rig;
    FakeCraft craft;
};

TEST_P(PartJointOde, MakesTheJointOfItsTypeBetweenTheRightBodiesAtTheShiftedAnchor) {
    const OdeJointCase& c = GetParam();
    PhysicsBody& middle = *craft.parts[1];
    PhysicsBody& child = *craft.parts[2];
    // Has to be set before the join below, since the joint settles while it is being made whether
    // a fixed child gets an ODE joint.
    child.useColl = c.childHasOwnBody;
    JointRecord r = jointBetween(1, 2);
    r.anchor = {1.0f, 0.0f, 0.25f};
    // Of length 2, while ODE keeps its axes at unit length, so this axis must read back as (0, 0,
    // 1) below.
    r.axis1 = {0.0f, 0.0f, 2.0f};
    r.axis2 = {0.0f, 1.0f, 0.0f};
    r.maxAngle = 25.0f;
    r.targetVel = 0.5f;
    r.fMax = 3.0f;
    r.fudgeFactor = 0.4f;
    PartJoint& joint = rig.join(craft, c.type, r);

    EXPECT_EQ(joint.bi1, 1);
    EXPECT_EQ(joint.bi2, 2);
    // ODE's bodies stand where the model file's points less the root's centreOffset are.
    const d3dx::Vector3 odeAnchor{1.0f, -0.1f, 0.25f};
    // The anchor (1, 0, 0.25) less the centreOffset (0, 0.1, 0) gives (1, -0.1, 0.25); an
    // unshifted anchor would sit 0.1 too high among the ODE bodies.
    expectNear(joint.odeAnchor, odeAnchor);
    if (c.expectedOdeType == dJointTypeNone) {
        EXPECT_EQ(joint.odeJoint, nullptr);
        // Asking the body as well as the handle would reveal a joint that was made and then lost.
        // The return keeps the ODE getters below from being called without a joint.
        EXPECT_EQ(dBodyGetNumJoints(child.body), 0);
        return;
    }
    const dJointID j = joint.odeJoint.get();
    ASSERT_NE(j, nullptr);
    EXPECT_EQ(dJointGetType(j), c.expectedOdeType);
    // The user data leads from the ODE joint back to its PartJoint as a plain pointer, so the
    // PartJoint must keep its address for as long as the ODE joint exists.
    EXPECT_EQ(dJointGetData(j), &joint);
    // A hinge holds to the body that carries its parent part; the others to its own.
    EXPECT_EQ(dJointGetBody(j, 0), c.type == kJointHinge ? craft.parts[0]->body : middle.body);
    EXPECT_EQ(dJointGetBody(j, 1), child.body);
    dVector3 v;
    switch (c.type) {
        case kJointBall:
            dJointGetBallAnchor(j, v);
            expectNear(odeVector(v), odeAnchor);
            break;
        case kJointHinge: {
            dJointGetHingeAnchor(j, v);
            expectNear(odeVector(v), odeAnchor);
            dJointGetHingeAxis(j, v);
            expectNear(odeVector(v), {0.0f, 0.0f, 1.0f});
            EXPECT_DOUBLE_EQ(dJointGetHingeParam(j, dParamHiStop), 25.0);
            EXPECT_DOUBLE_EQ(dJointGetHingeParam(j, dParamLoStop), -25.0);
            // A hinge comes with a second ODE joint, an angular motor. It joins the middle part's
            // own body to the child, although the hinge itself holds to the root's body, and its
            // single axis is fixed to the first of its two bodies (rel 1).
            const dJointID m = joint.motor.get();
            ASSERT_NE(m, nullptr);
            EXPECT_EQ(dJointGetType(m), dJointTypeAMotor);
            EXPECT_EQ(dJointGetData(m), &joint);
            EXPECT_EQ(dJointGetBody(m, 0), middle.body);
            EXPECT_EQ(dJointGetBody(m, 1), child.body);
            EXPECT_EQ(dJointGetAMotorMode(m), dAMotorUser);
            EXPECT_EQ(dJointGetAMotorNumAxes(m), 1);
            EXPECT_EQ(dJointGetAMotorAxisRel(m, 0), 1);
            dJointGetAMotorAxis(m, 0, v);
            expectNear(odeVector(v), {0.0f, 0.0f, 1.0f});
            EXPECT_NEAR(dJointGetAMotorParam(m, dParamVel), 0.5, 1e-6);
            EXPECT_NEAR(dJointGetAMotorParam(m, dParamFMax), 3.0, 1e-6);
            // Needs a tolerance because 0.4f differs from the double 0.4 by about 6e-9; an exact
            // comparison would fail.
            EXPECT_NEAR(dJointGetAMotorParam(m, dParamFudgeFactor), 0.4, 1e-6);
            break;
        }
        // ODE's slider has an axis but no anchor, so for this type the shifted anchor is checked
        // through joint.odeAnchor alone.
        case kJointSlider:
            dJointGetSliderAxis(j, v);
            expectNear(odeVector(v), {0.0f, 0.0f, 1.0f});
            break;
        case kJointHinge2:
            dJointGetHinge2Anchor(j, v);
            expectNear(odeVector(v), odeAnchor);
            dJointGetHinge2Axis1(j, v);
            expectNear(odeVector(v), {0.0f, 0.0f, 1.0f});
            dJointGetHinge2Axis2(j, v);
            expectNear(odeVector(v), {0.0f, 1.0f, 0.0f});
            break;
        // Reached by the fixed joint to a child with its own body, for which the type, user data
        // and bodies above are the whole check.
        default:
            break;
    }
    if (c.type != kJointHinge) {
        EXPECT_EQ(joint.motor, nullptr);
    }
}

// The two fixed rows differ in childHasOwnBody alone and expect opposite outcomes. Type 5 gets a
// child with its own body, so its missing joint can be put down to the type.
INSTANTIATE_TEST_SUITE_P(
    Types, PartJointOde,
    ::testing::Values(OdeJointCase{"ball", kJointBall, false, dJointTypeBall},
                      OdeJointCase{"hinge", kJointHinge, false, dJointTypeHinge},
                      OdeJointCase{"slider", kJointSlider, false, dJointTypeSlider},
                      OdeJointCase{"hinge2", kJointHinge2, false, dJointTypeHinge2},
                      OdeJointCase{"fixed_to_a_body_of_its_own", kJointFixed, true, dJointTypeFixed},
                      OdeJointCase{"fixed_to_a_fused_part", kJointFixed, false, dJointTypeNone},
                      OdeJointCase{"unknown_type", 5, true, dJointTypeNone}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PartJointOdeGuard, MakesNoJointOfABodyToItselfAndNoHingeWithoutAxis) {
    JointRig rig;
    FakeCraft craft;
    PhysicsBody& root = rig.addPart(craft, 0);
    PhysicsBody& child = rig.addPart(craft, 0, {.offset = {1.0f, 0.0f, 0.0f}});
    PartJoint joint;
    // ODE ends the process on either; the joint makes none instead.
    joint.createBall(child, child, {});
    EXPECT_EQ(joint.odeJoint, nullptr);
    // The last argument is the axis; left empty it has zero length and gives the hinge no
    // direction. The motor has to be absent too, as it would need the same axis.
    joint.createHinge(root, child, {}, {});
    EXPECT_EQ(joint.odeJoint, nullptr);
    EXPECT_EQ(joint.motor, nullptr);
    // The axes (1, 0, 0) and (2, 0, 0) differ in length but are parallel, so their cross product
    // is zero and they span no plane for a hinge2.
    joint.createHinge2(root, child, {}, {1.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f});
    EXPECT_EQ(joint.odeJoint, nullptr);
    // An empty message list shows that the bad arguments were turned down before ODE could
    // complain about them.
    EXPECT_TRUE(testrig::odeMessages().empty());
    // Made twice, a joint keeps one set of ODE joints.
    joint.createHinge(root, child, {}, {0.0f, 1.0f, 0.0f});
    joint.createHinge(root, child, {}, {0.0f, 1.0f, 0.0f});
    // Two is one hinge plus its motor; four would mean that the second call left the first pair
    // attached.
    EXPECT_EQ(dBodyGetNumJoints(child.body), 2);
}

// ---- placing the child ----

TEST(PartJointPlacing, TurnsTheChildAboutTheAnchorAndCarriesItWithItsParent) {
    JointRig rig;
    FakeCraft craft;
    PhysicsBody& root = rig.addPart(craft, 0, {.centreOffset = {0.0f, 0.2f, 0.0f}});
    PhysicsBody& child = rig.addPart(craft, 0, {.offset = {1.0f, 0.0f, 0.0f}});
    JointRecord r = jointBetween(0, 1, {{0, -1}});
    // Half way between the root's origin and the child's, so a turn moves the child's origin as
    // well as its axes.
    r.anchor = {0.5f, 0.0f, 0.0f};
    r.axis1 = {0.0f, 0.0f, 1.0f};
    r.maxAngle = 90.0f;
    PartJoint& joint = rig.join(craft, kJointHinge, r);
    craft.controlBlock.channel(0).output = 1.0f;  // angle -(1 x -1 x 90 degrees): a quarter turn

    // The craft yawed a quarter turn about y and moved to (10, 5, 0).
    const d3dx::Matrix yaw = d3dx::matrixRotationY(kPi / 2.0f);
    // The root alone is moved by hand; the child must reach its new place through applyControls.
    root.setBodyRotation(yaw);
    dBodySetPosition(root.body, 10.0, 5.0, 0.0);
    JointRig::applyControls(craft);

    EXPECT_NEAR(joint.angle, kPi / 2.0, 1e-6);
    // The child's origin, 0.5 beyond the anchor along x, turns to 0.5 above it: (0.5,
    // 0.5, 0) in the craft, (0.5, 0.3, 0) from the root's body, yawed to (0, 0.3, -0.5).
    expectRowNear(child.worldMatrix, 3, {10.0f, 5.3f, -0.5f});
    expectRowNear(child.worldMatrix, 0, {0.0f, 1.0f, 0.0f});  // its x axis up
    expectRowNear(child.worldMatrix, 2, {1.0f, 0.0f, 0.0f});  // its z axis yawed
    // The child was given no centreOffset, so its body and its mesh share one frame.
    EXPECT_EQ(child.bodyMatrix, child.worldMatrix);
    expectNear(child.bodyPosition(), {10.0f, 5.3f, -0.5f});
    expectRowNear(child.bodyRotationMatrix(), 0, {0.0f, 1.0f, 0.0f});
    // Relative to the root, the child stands as it does in the craft's model.
    expectRowNear(child.craftRelativeMatrix, 3, {0.5f, 0.5f, 0.0f});
    // A quarter turn about z takes x to y and y to -x. The craft's yaw must not show up here,
    // because this matrix is relative to the root.
    expectRowNear(child.craftRelativeMatrix, 0, {0.0f, 1.0f, 0.0f});
    expectRowNear(child.craftRelativeMatrix, 1, {-1.0f, 0.0f, 0.0f});
}

TEST(PartJointPlacing, KeepsAChildOfATurnedParentAtItsModelPlaceWithItsBodyShifted) {
    JointRig rig;
    FakeCraft craft;
    rig.addPart(craft, 0);
    // A wing with a dihedral, and an aileron hung on it whose body sits off its mesh.
    PhysicsBody& wing = rig.addPart(craft, 0, {.offset = {1.0f, 0.0f, 0.0f}, .diRad = 0.4f});
    PhysicsBody& aileron =
        rig.addPart(craft, 1, {.offset = {2.0f, 0.3f, -0.5f}, .centreOffset = {0.0f, 0.0f, 0.1f}, .diRad = 0.4f});
    // Both parts carry the same 0.4 turn from the model. If the wing's turn were also applied to
    // the aileron's model offset, the aileron would leave its place at the first applyControls.
    JointRecord wingJoint = jointBetween(0, 1);
    wingJoint.anchor = wing.offset;
    rig.join(craft, kJointFixed, wingJoint);
    JointRecord r = jointBetween(1, 2);
    r.anchor = {2.0f, 0.3f, -0.4f};
    rig.join(craft, kJointFixed, r);
    // Placed where the model puts it, the aileron does not move however often it is.
    const d3dx::Vector3 modelPlace = aileron.bodyPosition();
    // Repeated because placing starts from the parent's current pose; a small error in one call
    // would add up over three.
    for (int i = 0; i < 3; ++i) JointRig::applyControls(craft);
    expectNear(aileron.bodyPosition(), modelPlace);
    // upAxis is kept apart from the rotation matrix, so it has to be brought into line with row 1
    // whenever the child is placed.
    expectNear(aileron.upAxis, {aileron.bodyRotationMatrix().m[1][0], aileron.bodyRotationMatrix().m[1][1],
                                aileron.bodyRotationMatrix().m[1][2]});
}

struct InputAngleCase {
    const char* name;
    std::vector<JointInput> inputs;
    std::vector<float> outputs;  // channels 0, 1, ...
    float maxAngleDeg;
    bool childBrokenOff;
    double expectedAngle;
};

class PartJointInputs : public ::testing::TestWithParam<InputAngleCase> {};

// The mean divides by the number of inputs, not by the sum of their weights. With inputs {1, 2}
// and {0, 3} and outputs 0.25 and 0.5, the sum is 0.5 x 2 + 0.25 x 3 = 1.75, the mean 0.875, and a
// range of 20 degrees gives -17.5 degrees.
TEST_P(PartJointInputs, AngleIsTheNegatedWeightedMeanOfTheInputsTimesTheRange) {
    const InputAngleCase& c = GetParam();
    JointRig rig;
    FakeCraft craft;
    rig.addPart(craft, 0);
    PhysicsBody& child = rig.addPart(craft, 0, {.offset = {0.0f, 0.0f, -1.0f}});
    JointRecord r = jointBetween(0, 1, c.inputs);
    r.maxAngle = c.maxAngleDeg;
    PartJoint& joint = rig.join(craft, kJointHinge, r);
    for (std::size_t i = 0; i < c.outputs.size(); ++i) {
        craft.controlBlock.channel(static_cast<int>(i)).output = c.outputs[i];
    }
    // Set after the join, so it has to be looked at when the controls are applied. The row that
    // uses it has full input, which would otherwise give -30 degrees.
    child.brokenOff = c.childBrokenOff;
    JointRig::applyControls(craft);
    EXPECT_NEAR(joint.angle, c.expectedAngle, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, PartJointInputs,
    ::testing::Values(
        InputAngleCase{"opposite_inputs_cancel", {{0, 1}, {1, 1}}, {1.0f, -1.0f}, 30.0f, false, 0.0},
        InputAngleCase{"one_input_at_full_travel", {{0, 1}}, {1.0f}, 30.0f, false, -std::numbers::pi / 6.0},
        InputAngleCase{"reversed_weight", {{0, -1}}, {0.5f}, 30.0f, false, std::numbers::pi / 12.0},
        InputAngleCase{"mean_of_a_still_and_a_full_input", {{0, 1}, {1, 1}}, {1.0f, 0.0f}, 30.0f, false,
                       -std::numbers::pi / 12.0},
        InputAngleCase{"weights_scale_the_range", {{1, 2}, {0, 3}}, {0.25f, 0.5f}, 20.0f, false,
                       -(0.5 * 2.0 + 0.25 * 3.0) / 2.0 * 20.0 * std::numbers::pi / 180.0},
        InputAngleCase{"child_off_the_root_hangs_still", {{0, 1}}, {1.0f}, 30.0f, true, 0.0}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- a free hinge ----

class FreeHinge : public ::testing::Test {
protected:
    FreeHinge() {
        rig.addPart(craft, 0);
        child = &rig.addPart(craft, 0, {.offset = {0.0f, 0.0f, -1.0f}});
        // The record is given no inputs, which is what makes this hinge free: its angle is then
        // read from ODE instead of being worked out from control channels.
        JointRecord r = jointBetween(0, 1);
        r.anchor = {0.0f, 0.0f, -0.5f};
        r.axis1 = {1.0f, 0.0f, 0.0f};
        // Has no effect until springOn is set; the first test below expects zero torque with this
        // rate in place.
        r.springRate = 2.0f;
        joint = &rig.join(craft, kJointHinge, r);
    }

    // The child turned by `angleRad` about the hinge axis, as the world step would leave it.
    void turnChild(double angleRad) {
        dMatrix3 turned;
        dRFromAxisAndAngle(turned, 1.0, 0.0, 0.0, angleRad);
        // Leaves the position alone: ODE measures a hinge's angle from the relative rotation of
        // its two bodies, so the child's centre need not swing round the anchor.
        dBodySetRotation(child->body, turned);
    }

    JointRig rig;
    FakeCraft craft;
    PhysicsBody* child = nullptr;
    PartJoint* joint = nullptr;
};

TEST_F(FreeHinge, TakesItsAngleFromOdeAndLeavesTheChildWhereOdeTurnedIt) {
    turnChild(0.3);
    // Taken before applyControls, so that a child placed again at some computed angle would show
    // up as a changed rotation.
    const d3dx::Matrix turned = child->bodyRotationMatrix();
    JointRig::applyControls(craft);
    EXPECT_NEAR(joint->angle, 0.3, 1e-5);
    for (int row = 0; row < 3; ++row) {
        expectRowNear(child->bodyRotationMatrix(), row, {turned.m[row][0], turned.m[row][1], turned.m[row][2]});
    }
    EXPECT_DOUBLE_EQ(dBodyGetTorque(child->body)[0], 0.0);
}

TEST_F(FreeHinge, SpringPullsTheChildTowardTheFarEndOfItsRange) {
    joint->springOn = true;
    turnChild(0.3);
    JointRig::applyControls(craft);
    // -(angle + 30 degrees) x springRate about the hinge axis, in the child's own frame.
    dVector3 local;
    // Read before a world step, because ODE clears the accumulated torque at the end of one. ODE
    // reports it in world axes, hence the conversion on the next line.
    const dReal* torque = dBodyGetTorque(child->body);
    dBodyVectorFromWorld(child->body, torque[0], torque[1], torque[2], local);
    // With angle 0.3 and rate 2 this is -(0.3 + 0.5236) x 2, about -1.647. The 30 degrees rest on
    // the default maxAngle, which the fixture does not set.
    expectNear(odeVector(local), {static_cast<float>(-(0.3 + std::numbers::pi / 6.0) * 2.0), 0.0f, 0.0f}, 1e-4f);
}

TEST(PartJointPlacing, ACraftOfEveryJointTypeFallsAsOneBody) {
    JointRig rig;
    FakeCraft craft;
    PhysicsBody& root = rig.addPart(craft, 0, {.centreOffset = {0.0f, 0.1f, 0.0f}});
    const std::vector<std::int32_t> types{kJointBall, kJointHinge, kJointSlider, kJointHinge2, kJointFixed};
    for (std::size_t i = 0; i < types.size(); ++i) {
        const float x = static_cast<float>(i) - 2.0f;
        rig.addPart(craft, 0, {.offset = {x, -0.3f, 1.0f}});
        // The same input goes to the slider, fixed, ball and hinge2 joints too: placing follows
        // the inputs whatever the joint's type.
        JointRecord r = jointBetween(0, static_cast<int>(i) + 1, {{1, 1}});
        r.anchor = {x, -0.3f, 0.8f};
        // Must not be parallel to axis1, which stays at its default along x, or the hinge2 would
        // be refused.
        r.axis2 = {0.0f, 0.0f, 1.0f};
        rig.join(craft, types[i], r);
    }
    craft.controlBlock.channel(1).output = 0.5f;
    for (int stepIndex = 0; stepIndex < 200; ++stepIndex) {
        // The order matters: forces go on the bodies first, the world step moves them,
        // applyControls then puts the children back on the root, and bodyPostStep sees the
        // children as placed.
        for (PhysicsBody* p : craft.parts) p->bodyPhysicsStep(testrig::kStepS);
        dWorldQuickStep(rig.bodies.world, testrig::kStepS);
        JointRig::applyControls(craft);
        for (std::size_t i = 1; i < craft.parts.size(); ++i) craft.parts[i]->bodyPostStep();
    }
    EXPECT_LT(root.bodyPosition().y, -10.0f);  // it fell
    for (std::size_t i = 1; i < craft.parts.size(); ++i) {
        const PhysicsBody& child = *craft.parts[i];
        SCOPED_TRACE(types[i - 1]);
        ASSERT_TRUE(isFinite(child.bodyPosition()));
        // Each child turned by a quarter of its range about x, at its anchor, as the
        // root's model frame says.
        const float x = static_cast<float>(i) - 3.0f;
        // Half input over the default 30 degree range gives -15 degrees. The child's origin lies
        // 0.2 beyond the anchor in z, and the turn takes that to about (0, 0.052, 0.193), so the
        // child is expected near (x, -0.248, 0.993).
        const float turn = -0.5f * 30.0f * kPi / 180.0f;
        const d3dx::Vector3 fromAnchor = d3dx::vec3TransformCoord({0.0f, 0.0f, 0.2f}, d3dx::matrixRotationX(turn));
        expectRowNear(child.craftRelativeMatrix, 3, d3dx::Vector3{x, -0.3f, 0.8f} + fromAnchor, 1e-3f);
    }
}

// ---- breaking and rebuilding ----

struct BreakCase {
    const char* name;
    std::vector<JointInput> jointInputs;
    std::vector<bool> parentInputsFailed;  // the parent's inputs on channels 3, 1, 0
};

class PartJointBreak : public ::testing::TestWithParam<BreakCase> {};

// Breaking reaches beyond the joint: the parent's inputs that share a channel with the joint are
// marked failed. inputFailed runs parallel to inputChannel, so the expected flags follow the
// parent's order 3, 1, 0 and not the channel numbers.
TEST_P(PartJointBreak, DestroysItsOdeJointsFailsTheParentsInputsOnItsChannelsAndStopsPlacing) {
    JointRig rig;
    FakeCraft craft;
    PhysicsBody& root = rig.addPart(craft, 0);
    root.inputCount = 3;
    root.inputChannel = {3, 1, 0, 0};
    PhysicsBody& child = rig.addPart(craft, 0, {.offset = {0.0f, 0.0f, -1.0f}});
    PartJoint& joint = rig.join(craft, kJointHinge, jointBetween(0, 1, GetParam().jointInputs));
    // The hinge and its motor; without this check the zero counts after the break could hold for a
    // joint that was never made.
    ASSERT_EQ(dBodyGetNumJoints(child.body), 2);

    joint.breakJoint();
    EXPECT_TRUE(joint.broken);
    EXPECT_EQ(joint.odeJoint, nullptr);
    EXPECT_EQ(joint.motor, nullptr);
    EXPECT_EQ(dBodyGetNumJoints(child.body), 0);
    EXPECT_EQ(dBodyGetNumJoints(root.body), 0);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(root.inputFailed[i], GetParam().parentInputsFailed[i]) << i;

    // The child now moves with its own body.
    dBodySetPosition(root.body, 0.0, 4.0, 0.0);
    // Recorded after the root has moved 4 up, so a child still being placed would jump by that
    // much in the next call.
    const d3dx::Vector3 childAt = child.bodyPosition();
    JointRig::applyControls(craft);
    expectNear(child.bodyPosition(), childAt);
}

// The middle row lists a third joint input, on channel 0, yet expects the parent's input on that
// channel to keep working: no more than the first two take effect.
INSTANTIATE_TEST_SUITE_P(
    Inputs, PartJointBreak,
    ::testing::Values(BreakCase{"no_inputs_fail_nothing", {}, {false, false, false}},
                      BreakCase{"two_inputs_fail_both_channels", {{3, 1}, {1, 1}, {0, 1}}, {true, true, false}},
                      BreakCase{"one_input_fails_only_its_channel", {{1, 1}}, {false, true, false}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PartJointRebuild, MakesTheJointAnewExtendedAtRestAndNoLongerJammed) {
    JointRig rig;
    FakeCraft craft;
    PhysicsBody& root = rig.addPart(craft, 0);
    PhysicsBody& leg = rig.addPart(craft, 0, {.offset = {0.0f, -0.5f, 0.0f}});
    PhysicsBody& wheel = rig.addPart(craft, 1, {.offset = {0.0f, -1.0f, 0.0f}});
    PhysicsBody& marker = rig.addPart(craft, 0, {.offset = {0.0f, 1.0f, 0.0f}});
    JointRecord legRecord = jointBetween(0, 1, {{4, 1}});
    // Marks the joint as gear, which decides whether rebuilding shows hidden parts; markerJoint
    // lacks the flag.
    legRecord.gear = true;
    PartJoint& legJoint = rig.join(craft, kJointHinge, legRecord);
    rig.join(craft, kJointFixed, jointBetween(1, 2));
    PartJoint& markerJoint = rig.join(craft, kJointHinge, jointBetween(0, 3));
    marker.hide = true;  // hidden by its record
    leg.hide = wheel.hide = true;
    // From here to the timer the joint is put into a jammed half-way state, with each value
    // different from what the rebuild must leave behind.
    legJoint.angle = 0.4;
    legJoint.gearFailed = true;
    legJoint.gearMoving = true;
    legJoint.gearDir = -1;
    legJoint.gearTimer = 2.0f;
    legJoint.breakJoint();
    markerJoint.breakJoint();

    legJoint.rebuildJoint();
    markerJoint.rebuildJoint();
    EXPECT_FALSE(legJoint.broken);
    ASSERT_NE(legJoint.odeJoint, nullptr);
    EXPECT_EQ(dJointGetType(legJoint.odeJoint.get()), dJointTypeHinge);
    EXPECT_EQ(dJointGetBody(legJoint.odeJoint.get(), 0), root.body);
    ASSERT_NE(legJoint.motor, nullptr);
    EXPECT_EQ(legJoint.angle, 0.0);
    EXPECT_FALSE(legJoint.gearFailed);
    EXPECT_FALSE(legJoint.gearMoving);
    EXPECT_EQ(legJoint.gearDir, 1);
    EXPECT_EQ(legJoint.gearTimer, 0.0f);
    // The gear's branch is shown; a part its record hides stays hidden.
    EXPECT_FALSE(leg.hide);
    // The wheel hangs on the leg by a joint that was not broken or rebuilt, so showing the gear
    // has to go down the branch past the rebuilt joint's own child.
    EXPECT_FALSE(wheel.hide);
    EXPECT_TRUE(marker.hide);
    EXPECT_NE(markerJoint.odeJoint, nullptr);
}

}  // namespace
}  // namespace flight
