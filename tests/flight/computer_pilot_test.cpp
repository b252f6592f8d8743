// The computer pilot's tick: the direction angles it steers by, the channel commands it
// writes, the shaping of its demands, its sensing and its choice among the three modes.

#include "flight/pilot/computer_pilot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include "flight/aircraft/aircraft.h"
#include "tests/flight/computer_pilot_rig.h"

namespace flight {
namespace {

using testrig::PilotRig;
constexpr float kPi = std::numbers::pi_v<float>;

// `point` is an offset from the aircraft. Errors are in degrees, with negative pitch for a point
// above the nose and negative roll for one to the left.
struct AngleCase {
    const char* name;
    d3dx::Vector3 point;
    float yawRad;  // the body's heading turned about y
    float pitchError;
    float rollError;
};

class DirectionAngleTest : public ::testing::TestWithParam<AngleCase> {};

TEST_P(DirectionAngleTest, GivesThePitchAndRollErrorTowardThePoint) {
    AiPilot pilot(nullptr, nullptr);
    // A position away from the origin, so that using the point without subtracting the position
    // would fail.
    pilot.position = {1.0f, 2.0f, 3.0f};
    pilot.bodyRotation = d3dx::matrixRotationY(GetParam().yawRad);
    float pitch = 0.0f;
    float roll = 0.0f;
    pilot.directionErrors(pilot.position + GetParam().point, pitch, roll);
    EXPECT_NEAR(pitch, GetParam().pitchError, 1e-3f);
    EXPECT_NEAR(roll, GetParam().rollError, 1e-3f);
}

// Past the wings the angles go on beyond 90: 45 degrees up ahead is a pitch error of -45, but 45
// degrees up behind is -135 with a roll error of 180. A quarter turn points the nose along +x, so
// a point on +z is then on the left. A point at the aircraft's own position has no direction and
// must give zeros.
INSTANTIATE_TEST_SUITE_P(
    Points, DirectionAngleTest,
    ::testing::Values(AngleCase{"ahead", {0, 0, 10}, 0, 0, 0}, AngleCase{"above", {0, 10, 0}, 0, -90, 0},
                      AngleCase{"below", {0, -10, 0}, 0, 90, 0}, AngleCase{"right", {10, 0, 0}, 0, 0, 90},
                      AngleCase{"left", {-10, 0, 0}, 0, 0, -90}, AngleCase{"behind", {0, 0, -10}, 0, 180, 180},
                      AngleCase{"ahead_and_up", {0, 10, 10}, 0, -45, 0},
                      AngleCase{"behind_and_up", {0, 10, -10}, 0, -135, 180},
                      AngleCase{"ahead_of_a_turned_nose", {10, 0, 0}, kPi / 2, 0, 0},
                      AngleCase{"left_of_a_turned_nose", {0, 0, 10}, kPi / 2, 0, -90},
                      AngleCase{"on_the_spot", {0, 0, 0}, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// `command` has a meaning only where `written` is true; otherwise the output must be left
// untouched.
struct CommandCase {
    const char* name;
    float value;
    bool written;
    std::int32_t command;
};

class ChannelCommandTest : public ::testing::TestWithParam<CommandCase> {};

TEST_P(ChannelCommandTest, TruncatesTowardZeroWithinTheIntegerRange) {
    // A value none of the rows produces, so that an output left alone can be told from one that
    // was written.
    std::int32_t out = 7;
    EXPECT_EQ(channelCommand(GetParam().value, out), GetParam().written);
    EXPECT_EQ(out, GetParam().written ? GetParam().command : 7);
}

// The two ends of the range differ: -2147483648 is both a float and a valid 32-bit integer, while
// the largest integer, 2147483647, has no exact float and rounds up to 2147483648, which is
// already out of range. Converting such a value, or one that is not finite, is undefined in C++,
// so it has to be refused beforehand.
INSTANTIATE_TEST_SUITE_P(
    Values, ChannelCommandTest,
    ::testing::Values(CommandCase{"positive", 299.97f, true, 299}, CommandCase{"negative", -299.97f, true, -299},
                      CommandCase{"lowest", -2147483648.0f, true, std::numeric_limits<std::int32_t>::min()},
                      CommandCase{"above_the_range", 2147483648.0f, false, 0},
                      CommandCase{"far_below_the_range", -1e20f, false, 0},
                      CommandCase{"not_a_number", std::numeric_limits<float>::quiet_NaN(), false, 0},
                      CommandCase{"infinite", std::numeric_limits<float>::infinity(), false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AiPilotChannels, DemandsBecomeChannelsThroughTheStrengthsAndBadOnesWriteNothing) {
    PilotRig r;
    ControlBlock& controls = r.craft->controlBlock;
    r.pilot->demand = {0.3333f, -0.5f, 0.25f, 0.75f};
    r.pilot->writeChannels();
    // Aileron and rudder change sign on the way to their channels, elevator and throttle do not.
    // 0.3333 x 900 = 299.97 is cut to 299 and not rounded; the throttle is scaled by 1000 and has
    // no strength in the profile.
    EXPECT_EQ(controls.channel(kAileronChannel).rawValue, -299);
    EXPECT_EQ(controls.channel(kElevatorChannel).rawValue, -450);
    EXPECT_EQ(controls.channel(kThrottleChannel).rawValue, 750);
    EXPECT_EQ(controls.channel(kRudderChannel).rawValue, -225);

    r.pilot->demand.aileron = std::numeric_limits<float>::quiet_NaN();
    // Here the demand itself is fine and the product, -0.5 x 1e30, is what does not fit.
    r.pilot->profile.elevStrength = 1e30f;
    r.pilot->demand.throttle = -0.5f;
    r.pilot->writeChannels();
    EXPECT_EQ(controls.channel(kAileronChannel).rawValue, -299) << "a demand that is not finite";
    EXPECT_EQ(controls.channel(kElevatorChannel).rawValue, -450) << "a command beyond the integer range";
    // The two refused channels before it do not stop the throttle from being written.
    EXPECT_EQ(controls.channel(kThrottleChannel).rawValue, -500);
}

TEST(AiPilotChannels, TheFirstTickSwitchesExpoOffOnEveryChannel) {
    PilotRig r;
    r.craft->controlBlock.setExpoAll(true);
    // Switching expo off needs a tick; creating the pilot is not what the test relies on, since
    // the setting is turned on after the rig is built.
    r.pilot->aiTick({}, 0.02f);
    for (int c = 0; c < kControlChannelCount; ++c) EXPECT_FALSE(r.craft->controlBlock.channel(c).expo) << c;
    // Turned on again by hand, to show that later ticks leave the setting to others.
    r.craft->controlBlock.setExpoAll(true);
    r.pilot->aiTick({}, 0.02f);
    EXPECT_TRUE(r.craft->controlBlock.channel(0).expo) << "only once";
}

struct GrowthCase {
    const char* name;
    float previous;
    float wanted;
    float limited;
};

class DemandGrowthTest : public ::testing::TestWithParam<GrowthCase> {};

// With the default profile a demand may jump by up to 0.3, and a larger growth is cut to a step of
// 0.2 from the previous demand: 0.1 to 0.5 becomes 0.3. Going back toward zero is free, so 0.9 may
// drop to 0.1 at once, but crossing to the other side is limited: 0.9 to -0.9 becomes 0.7.
TEST_P(DemandGrowthTest, LimitsGrowthBeyondTheGapOnly) {
    AiPilot pilot(nullptr, nullptr);
    pilot.previousDemand.aileron = GetParam().previous;
    pilot.previousDemand.elevator = GetParam().previous;
    pilot.previousDemand.throttle = GetParam().previous;
    pilot.demand = {GetParam().wanted, GetParam().wanted, GetParam().wanted, GetParam().wanted};
    pilot.limitDemandGrowth();
    EXPECT_FLOAT_EQ(pilot.demand.aileron, GetParam().limited);
    EXPECT_FLOAT_EQ(pilot.demand.elevator, GetParam().limited);
    EXPECT_FLOAT_EQ(pilot.demand.throttle, GetParam().wanted) << "the throttle is never limited";
}

INSTANTIATE_TEST_SUITE_P(Demands, DemandGrowthTest,
                         ::testing::Values(GrowthCase{"growing_past_the_gap", 0.1f, 0.5f, 0.3f},
                                           GrowthCase{"falling_past_the_gap", -0.1f, -0.5f, -0.3f},
                                           GrowthCase{"back_toward_zero", 0.9f, 0.1f, 0.1f},
                                           GrowthCase{"reversing_steps_from_the_previous_demand", 0.9f, -0.9f, 0.7f},
                                           GrowthCase{"within_the_gap", 0.0f, 0.3f, 0.3f},
                                           GrowthCase{"slow_growth", 0.6f, 0.7f, 0.7f}),
                         [](const auto& info) { return std::string(info.param.name); });

// Each row is a complete state for the mode choice; `mounted` counts missiles on the aircraft.
struct ModeCase {
    const char* name;
    AiMode mode;
    float heightM;
    float speedMps;
    bool routeDone;
    float fuelPercent;
    std::int32_t ammo;
    std::int32_t mounted;
    AiMode expected;
    std::int32_t wantedType;  // 0: unchanged
};

class ModeChoiceTest : public ::testing::TestWithParam<ModeCase> {};

TEST_P(ModeChoiceTest, TheFirstRuleThatAppliesDecides) {
    PilotRig r;
    const ModeCase& c = GetParam();
    r.pilot->mode = c.mode;
    r.pilot->heightAboveGround = c.heightM;
    r.pilot->speed = c.speedMps;
    r.pilot->routeDone = c.routeDone;
    r.pilot->fuelPercent = c.fuelPercent;
    // Neither 9 here nor 3 below is a result the choice would give, so whatever it leaves alone
    // stays recognisable.
    r.pilot->wantedPickupType = 9;
    r.pilot->targetPickup = 3;
    r.craft->ammo = c.ammo;
    r.craft->mountedCount = c.mounted;
    r.pilot->aiChooseMode();
    EXPECT_EQ(r.pilot->mode, c.expected);
    EXPECT_EQ(r.pilot->wantedPickupType, c.wantedType == 0 ? 9 : c.wantedType);
    // Going for ammunition or attacking drops the old target; for the remaining rows the target is
    // not checked.
    if (c.wantedType == kAiWantsAmmunition || c.expected == AiMode::Attack) {
        EXPECT_EQ(r.pilot->targetPickup, -1);
    }
    // The count was set without mounting anything, so it is put back to 0 before the aircraft is
    // destroyed.
    r.craft->mountedCount = 0;
}

// The limits belong to the upper side: 4.0 m is enough to leave take-off, 0.5 m/s is fast enough,
// and 20 percent fuel is not yet short. A single missile counts as being armed even with no
// rounds. A run that is not done goes on even with full tanks, and after a finished run without
// rounds the mode stays with the wanted type unchanged.
INSTANTIATE_TEST_SUITE_P(
    Rules, ModeChoiceTest,
    ::testing::Values(
        ModeCase{"at_rest_on_the_ground", AiMode::TakeOff, 0.3f, 0.0f, false, 100, 160, 0, AiMode::TakeOff, 0},
        ModeCase{"climbing_below_take_off_height", AiMode::TakeOff, 3.9f, 20.0f, false, 100, 160, 0, AiMode::TakeOff,
                 0},
        ModeCase{"above_take_off_height", AiMode::TakeOff, 4.0f, 20.0f, false, 100, 160, 0, AiMode::Attack, 0},
        ModeCase{"stopped_in_attack", AiMode::Attack, 30.0f, 0.4f, false, 100, 160, 0, AiMode::TakeOff, 0},
        ModeCase{"just_fast_enough", AiMode::Attack, 30.0f, 0.5f, false, 100, 160, 0, AiMode::Attack, 0},
        ModeCase{"run_not_done_though_refuelled", AiMode::PickupRun, 30.0f, 20.0f, false, 100, 160, 0,
                 AiMode::PickupRun, 0},
        ModeCase{"fuel_19_full_ammunition", AiMode::Attack, 30.0f, 20.0f, false, 19, 160, 0, AiMode::PickupRun,
                 kAiWantsFuel},
        ModeCase{"fuel_20_no_rounds_one_missile", AiMode::Attack, 30.0f, 20.0f, false, 20, 0, 1, AiMode::Attack, 0},
        ModeCase{"no_rounds_no_missile", AiMode::Attack, 30.0f, 20.0f, false, 50, 0, 0, AiMode::PickupRun,
                 kAiWantsAmmunition},
        ModeCase{"no_rounds_after_a_run", AiMode::PickupRun, 30.0f, 20.0f, true, 50, 0, 0, AiMode::PickupRun, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AiPilotSensing, ReadsPoseHeightsAndLookAheadFromTheAircraftAndTheScene) {
    PilotRig r;
    r.rig.ground(2.0f);
    // With D3DX row vectors the left matrix acts first: the craft is banked about its own long
    // axis and then turned to face +x. The other order would bank it about the wrong axis.
    r.craft->setCraftRotation(d3dx::matrixRotationZ(kPi / 6) * d3dx::matrixRotationY(kPi / 2));
    r.craft->moveCraft({10.0f, 30.0f, -5.0f});
    r.craft->setCraftLinearVelocity({15.0f, 0.0f, 0.0f});
    r.pilot->sense();
    const AiPilot& p = *r.pilot;
    EXPECT_NEAR(p.position.x, 10.0f, 1e-4f);
    EXPECT_NEAR(p.heightAboveGround, 28.0f, 1e-3f);
    EXPECT_NEAR(p.speed, 15.0f, 1e-4f);
    EXPECT_NEAR(p.forward.x, 1.0f, 1e-4f) << "heading +x";
    EXPECT_NEAR(p.waypoints[0].x, 60.0f, 1e-3f) << "the take-off point 50 m ahead";
    // The look-ahead points lie at half, one, two and four times the look-ahead time, here 1 s for
    // the first and 8 s for the last.
    EXPECT_NEAR(p.lookAhead[0].x, 10.0f + 15.0f * 1.0f, 1e-3f);
    EXPECT_NEAR(p.lookAhead[3].x, 10.0f + 15.0f * 8.0f, 1e-3f);
    EXPECT_NEAR(p.lookAheadHeight, 28.0f, 1e-3f);
    EXPECT_NEAR(p.rollAttitude, 30.0f, 0.01f) << "the right wing up";
    EXPECT_NEAR(p.pitchAttitude, 0.0f, 0.01f);
    EXPECT_EQ(p.uprightSign, 1);
    // Zero would send such a craft on an endless run for fuel, since the mode choice reacts below
    // 20.
    EXPECT_EQ(p.fuelPercent, 100.0f) << "a craft without an engine has no fuel to run short of";
}

// The stopped time is a running total: 3 s, then a pause that adds nothing and clears nothing,
// then 1.98 s and two more ticks to 5.02 s.
TEST(AiPilotSensing, AStopTotallingMoreThanFiveSecondsSinceTheResetAsksForARestart) {
    PilotRig r;
    r.craft->stopped = true;
    for (int i = 0; i < 150; ++i) r.pilot->aiTick({}, 0.02f);
    EXPECT_FALSE(r.pilot->restartRequest) << "3 s";
    r.craft->stopped = false;
    for (int i = 0; i < 100; ++i) r.pilot->aiTick({}, 0.02f);
    EXPECT_NEAR(r.pilot->stoppedTime, 3.0f, 0.01f) << "kept while moving";
    r.craft->stopped = true;
    for (int i = 0; i < 99; ++i) r.pilot->aiTick({}, 0.02f);
    EXPECT_FALSE(r.pilot->restartRequest) << "4.98 s";
    for (int i = 0; i < 2; ++i) r.pilot->aiTick({}, 0.02f);
    EXPECT_TRUE(r.pilot->restartRequest) << "past 5 s";
    // Taking the request also clears it and resets the pilot, so a second call finds nothing and
    // the count starts again from zero.
    EXPECT_TRUE(r.pilot->takeRestartRequest());
    EXPECT_FALSE(r.pilot->takeRestartRequest());
    EXPECT_EQ(r.pilot->stoppedTime, 0.0f);
    EXPECT_EQ(r.pilot->mode, AiMode::TakeOff);
}

TEST(AiPilotTakeOff, OnTheGroundAtRestItHoldsFullThrottleAndPullsTowardTheTakeOffAngle) {
    PilotRig r;
    r.rig.ground(0.0f);
    // At 0.2 per tick the demand needs nine ticks to reach -1.625, so twenty leave it settled.
    for (int i = 0; i < 20; ++i) r.pilot->aiTick({}, 0.02f);
    EXPECT_EQ(r.pilot->mode, AiMode::TakeOff);
    EXPECT_EQ(r.craft->controlBlock.channel(kThrottleChannel).rawValue, 1000);
    // Level, so the elevator demand goes toward -65/40 = -1.625, at most 0.2 further per tick.
    EXPECT_NEAR(r.pilot->demand.elevator, -1.625f, 1e-4f);
    // -1.625 x 900 = -1462.5, cut toward zero. The demand is more than full travel and is passed
    // on unclamped.
    EXPECT_EQ(r.craft->controlBlock.channel(kElevatorChannel).rawValue, -1462);
    EXPECT_EQ(r.pilot->demand.rudder, 0.0f);

    r.pilot->aiReset();
    // Cleared explicitly so that the next tick grows from zero and not from the settled -1.625.
    r.pilot->previousDemand = {};
    r.pilot->aiTick({}, 0.02f);
    EXPECT_NEAR(r.pilot->demand.elevator, -0.2f, 1e-6f) << "the first tick's growth";
}

// The take-off keeps the heading it began on: a nose that swings off is steered back
// with the rudder, harder while it is still swinging, and a new take-off holds its own
// heading.
TEST(AiPilotTakeOff, TheRudderHoldsTheHeadingTheTakeOffBeganOn) {
    AiPilot pilot(nullptr, nullptr);
    pilot.dt = 0.02f;
    // Each call is one tick of take-off with the nose at the given heading, positive to the right.
    // The swing rate is the change since the previous call divided by dt, so 1 degree between
    // calls means 50 degrees per second.
    const auto nose = [&pilot](float yawDeg) {
        const float a = yawDeg * kPi / 180.0f;
        pilot.forward = {std::sin(a), 0.0f, std::cos(a)};
        pilot.takeOff();
    };
    nose(30.0f);
    // The first call stores 30 degrees as the heading to hold, so its error is zero.
    EXPECT_EQ(pilot.demand.rudder, 0.0f) << "on the heading it began on";
    nose(40.0f);
    EXPECT_EQ(pilot.demand.rudder, 1.0f) << "10 degrees right in one tick: full left rudder";
    nose(40.0f);
    EXPECT_NEAR(pilot.demand.rudder, 10.0f / 40.0f, 1e-4f) << "swing stopped: the error alone, by rollSensitivity";
    nose(25.0f);
    EXPECT_EQ(pilot.demand.rudder, -1.0f) << "swinging back past it: right rudder";
    nose(28.0f);
    // The heading error is still -2 degrees, but the swing of 150 degrees per second counts 0.6 x
    // 150 = 90 the other way and wins: 88 / 40 is cut to 1.
    EXPECT_EQ(pilot.demand.rudder, 1.0f) << "closing on it fast: checked with opposite rudder";
    nose(29.0f);
    // The unclamped sum is (-1 + 30) / 40 = 0.725, so the swing still outweighs the error.
    EXPECT_NEAR(pilot.demand.rudder, -(1.0f - 0.6f * 50.0f) / 40.0f, 1e-4f) << "1 degree off, closing at 50 deg/s";

    pilot.mode = AiMode::Attack;
    // One tick of another mode is enough to forget the stored heading. Without that, the nose at
    // 90 would be 60 degrees off the old 30 and get full rudder.
    pilot.act();
    pilot.mode = AiMode::TakeOff;
    nose(90.0f);
    EXPECT_EQ(pilot.demand.rudder, 0.0f) << "after another mode the heading is taken anew";
    pilot.aiReset();
    nose(-60.0f);
    EXPECT_EQ(pilot.demand.rudder, 0.0f) << "and after a reset";
    nose(-70.0f);
    EXPECT_EQ(pilot.demand.rudder, -1.0f) << "swung left of the new heading: right rudder";
}

}  // namespace
}  // namespace flight
