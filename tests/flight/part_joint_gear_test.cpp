// Retracting gear legs: when a leg starts, how it moves after its delay, where it stops,
// and its branch hidden while retracted.

#include <gtest/gtest.h>

#include <numbers>
#include <string>

#include "flight/parts/part_joint.h"
#include "tests/flight/joint_rig.h"

namespace flight {
namespace {

using testrig::expectNear;
using testrig::FakeCraft;
using testrig::JointRig;
using testrig::jointBetween;

constexpr int kGearChannel = 4;
constexpr float kGearRangeDeg = 90.0f;
// The leg's range as the joint takes it, in radians.
const double kRetracted = static_cast<double>(kGearRangeDeg) * (std::numbers::pi / 180.0);

// A leg hung from the root on a hinge about x, and a wheel fixed to the leg.
class GearLeg : public ::testing::Test {
protected:
    GearLeg() {
        rig.addPart(craft, 0);
        leg = &rig.addPart(craft, 0, {.offset = {0.0f, -0.5f, 0.0f}});
        wheel = &rig.addPart(craft, 1, {.offset = {0.0f, -1.0f, 0.0f}});
        JointRecord r = jointBetween(0, 1, {{kGearChannel, 1}});
        r.gear = true;
        r.maxAngle = kGearRangeDeg;
        r.gearSpeed = 1.0f;
        r.retractDelay = 0.5f;
        r.axis1 = {1.0f, 0.0f, 0.0f};
        joint = &rig.join(craft, kJointHinge, r);
        rig.join(craft, kJointFixed, jointBetween(1, 2));
    }

    void command(float output) { craft.controlBlock.channel(kGearChannel).output = output; }
    void step(bool live = true) { JointRig::applyControls(craft, testrig::kStepS, live); }

    JointRig rig;
    FakeCraft craft;
    PhysicsBody* leg = nullptr;
    PhysicsBody* wheel = nullptr;
    PartJoint* joint = nullptr;
};

struct GearStartCase {
    const char* name;
    float command;
    bool retracted;
    bool otherGearMoving;
    bool jammed;
    bool live;
    bool starts;
    std::int32_t direction;
};

class GearStart : public GearLeg, public ::testing::WithParamInterface<GearStartCase> {};

TEST_P(GearStart, StartsOnlyOnAClearCommandTowardTheOtherEndWhileNoGearMoves) {
    const GearStartCase& c = GetParam();
    joint->angle = c.retracted ? kRetracted : 0.0;
    joint->gearFailed = c.jammed;
    craft.gearMoving = c.otherGearMoving;
    command(c.command);
    step(c.live);
    EXPECT_EQ(joint->gearMoving, c.starts);
    if (c.starts) {
        EXPECT_EQ(joint->gearDir, c.direction);
        EXPECT_EQ(joint->gearTimer, 0.0f);
    }
    // The step that starts a leg does not yet turn it.
    EXPECT_EQ(joint->angle, c.retracted ? kRetracted : 0.0);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, GearStart,
    ::testing::Values(GearStartCase{"up_command_retracts", 1.0f, false, false, false, true, true, 1},
                      GearStartCase{"down_command_extends", -1.0f, true, false, false, true, true, -1},
                      GearStartCase{"just_beyond_the_threshold", 0.21f, false, false, false, true, true, 1},
                      GearStartCase{"at_the_threshold", 0.2f, false, false, false, true, false, 0},
                      GearStartCase{"at_the_negative_threshold", -0.2f, true, false, false, true, false, 0},
                      GearStartCase{"centred", 0.0f, false, false, false, true, false, 0},
                      GearStartCase{"another_gear_moving", 1.0f, false, true, false, true, false, 0},
                      GearStartCase{"jammed", 1.0f, false, false, true, true, false, 0},
                      GearStartCase{"craft_moved_not_stepped", 1.0f, false, false, false, false, false, 0},
                      GearStartCase{"up_when_retracted", 1.0f, true, false, false, true, false, 0},
                      GearStartCase{"down_when_extended", -1.0f, false, false, false, true, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GearLeg, RetractsAfterItsDelayAtItsSpeedAndHidesItsBranchWhenUp) {
    command(1.0f);
    step();
    ASSERT_TRUE(joint->gearMoving);
    // Still for its first 0.5 s.
    int steps = 0;
    while (joint->angle == 0.0 && steps < 100) {
        ASSERT_LE(joint->gearTimer, 0.5f) << "moved only after " << joint->gearTimer << " s";
        step();
        ++steps;
    }
    EXPECT_GT(joint->gearTimer, 0.5f);
    EXPECT_GE(steps, 25);
    // Then gearSpeed x dt per step, until the range is reached.
    double before = joint->angle;
    while (joint->gearMoving && steps < 300) {
        EXPECT_FALSE(leg->hide);
        step();
        ++steps;
        if (joint->gearMoving) {
            EXPECT_NEAR(joint->angle - before, 0.02, 1e-6);
        }
        before = joint->angle;
    }
    EXPECT_EQ(joint->angle, kRetracted);
    EXPECT_TRUE(leg->hide);
    EXPECT_TRUE(wheel->hide);
    // Turned up about x, the leg lies along -z and carries its wheel with it.
    expectNear(leg->bodyPosition(), {0.0f, 0.0f, -0.5f});
    expectNear(wheel->bodyPosition(), {0.0f, 0.0f, -1.0f});
    // At rest it stays there.
    step();
    EXPECT_FALSE(joint->gearMoving);
    EXPECT_EQ(joint->angle, kRetracted);
}

TEST_F(GearLeg, ExtendingShowsTheBranchAtOnceAndStopsDown) {
    joint->angle = kRetracted;
    leg->hide = wheel->hide = true;
    command(-1.0f);
    step();
    EXPECT_TRUE(joint->gearMoving);
    EXPECT_FALSE(leg->hide);
    EXPECT_FALSE(wheel->hide);
    for (int i = 0; i < 200 && joint->gearMoving; ++i) step();
    EXPECT_FALSE(joint->gearMoving);
    EXPECT_EQ(joint->angle, 0.0);
    expectNear(leg->bodyPosition(), {0.0f, -0.5f, 0.0f});
    expectNear(wheel->bodyPosition(), {0.0f, -1.0f, 0.0f});
}

TEST_F(GearLeg, AJammedGearStopsWhereItIs) {
    command(1.0f);
    for (int i = 0; i < 40; ++i) step();
    const double stuck = joint->angle;
    ASSERT_GT(stuck, 0.0);
    joint->gearFailed = true;
    for (int i = 0; i < 40; ++i) step();
    EXPECT_EQ(joint->angle, stuck);
    // Its own flag stays until it is rebuilt; the craft leaves jammed legs out of its own.
    EXPECT_TRUE(joint->gearMoving);
}

}  // namespace
}  // namespace flight
