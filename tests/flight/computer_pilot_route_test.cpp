// The computer pilot's flying without an enemy: steering to a waypoint,
// following a pickup's route, choosing the pickup, ground and obstacle
// avoidance, and shaking off a pursuer, each on a sensed state the test sets.

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <numbers>
#include <string>
#include <vector>

#include "engine/sys/rand15.h"
#include "flight/aircraft/aircraft.h"
#include "tests/flight/computer_pilot_rig.h"
#include "world/collision/collision_model.h"
#include "world/collision/collision_shape.h"

namespace flight {
namespace {

using testrig::PilotRig;
// Degrees per radian: multiplying turns an asin result into degrees, dividing turns degrees into
// the radians std::sin takes.
constexpr float kDeg = 180.0f / std::numbers::pi_v<float>;

// A direction `pitchDeg` above and `rightDeg` to the right of the nose,
// `distance` away.
d3dx::Vector3 pointAt(float distance, float upShare, float rightShare) {
  // The shares are components of a unit vector, that is, sines of the angles, and the forward part
  // is what remains to make the length 1. For shares -0.2 and 0.1 it is sqrt(1 - 0.04 - 0.01) =
  // 0.975, so 50 m away gives about (5, -10, 48.7). The squares of the two shares must not add up
  // to more than 1, or the root is not a number.
  const float ahead =
      std::sqrt(1.0f - upShare * upShare - rightShare * rightShare);
  return d3dx::Vector3{rightShare, upShare, ahead} * distance;
}

// `waypoint` is an offset from the aircraft, not a place in the world. Errors are in degrees: a
// positive pitch error means the point lies below the nose, a positive roll error that it lies to
// the right.
struct SteerCase {
  const char *name;
  d3dx::Vector3 waypoint;
  float angleOfAttack;
  float sideslip;
  float pitchError;
  float rollError;
  bool overshoot;
};

class SteerToWaypointTest : public ::testing::TestWithParam<SteerCase> {};

TEST_P(SteerToWaypointTest, GivesTheErrorsOfTheTable) {
  PilotRig r;
  r.flyLevel({0, 50, 0});
  AiPilot &p = *r.pilot;
  p.waypoints[0] = p.position + GetParam().waypoint;
  // The radius matters to the overshoot rule, which weighs the angle still to be turned against
  // the distance left.
  p.waypointRadii[0] = 1.0f;
  p.angleOfAttack = GetParam().angleOfAttack;
  p.sideslip = GetParam().sideslip;
  p.steerToWaypoint();
  EXPECT_NEAR(p.distance, vec3Length(GetParam().waypoint), 1e-3f);
  EXPECT_NEAR(p.pitchError, GetParam().pitchError, 0.01f);
  EXPECT_NEAR(p.rollError, GetParam().rollError, 0.01f);
  // An overshoot leaves both errors at zero, so the aircraft flies straight on instead of circling
  // a point it cannot turn to.
  EXPECT_EQ(p.waypointOvershoot, GetParam().overshoot);
}

// The distance factor stays between 1 and 1.2: 200 m would give 2.4 and is capped, 50 m would give
// 0.6 and leaves the errors as they are, and 100 m gives exactly 1.2. A roll error of 20 is
// dropped beside a pitch error of -40, but one of 52 is kept beside -35. Damping takes twice the
// angle of attack from the pitch error (5 gives -10) and the sideslip from the roll error (-3
// gives 3); at 15 and -12 neither is applied.
INSTANTIATE_TEST_SUITE_P(
    Waypoints, SteerToWaypointTest,
    ::testing::Values(
        // Far waypoints raise both errors by 0.012 per metre, at most 1.2
        // times.
        SteerCase{"far_waypoint_raises_its_errors", pointAt(200, -0.2f, 0.1f),
                  0, 0, std::asin(0.2f) * kDeg * 1.2f,
                  std::asin(0.1f) * kDeg * 1.2f, false},
        SteerCase{"near_waypoint_keeps_its_errors", pointAt(50, -0.2f, 0.1f), 0,
                  0, std::asin(0.2f) * kDeg, std::asin(0.1f) * kDeg, false},
        SteerCase{"behind_turns_the_pitch_error_over",
                  {0, 0, -100},
                  0,
                  0,
                  -150.0f * 1.2f,
                  180.0f * 1.2f,
                  false},
        SteerCase{"roll_waits_while_the_pitch_error_is_large",
                  pointAt(50, std::sin(40 / kDeg), std::sin(20 / kDeg)), 0, 0,
                  -40, 0, false},
        SteerCase{"a_large_roll_error_is_kept", pointAt(50, std::sin(35 / kDeg), std::sin(52 / kDeg)), 0, 0, -35, 52,
                  false},
        SteerCase{"angle_of_attack_and_sideslip_damped",
                  {0, 0, 50},
                  5,
                  -3,
                  -10,
                  3,
                  false},
        SteerCase{"stalled_flow_not_damped", {0, 0, 50}, 15, -12, 0, 0, false},
        // Radius 1 at 15 m needing 40 degrees: more than 2 degrees per metre.
        SteerCase{"too_close_for_its_turn", pointAt(15, std::sin(40 / kDeg), 0),
                  0, 0, 0, 0, true}),
    [](const auto &info) { return std::string(info.param.name); });

// Two calls walk a two-point route to its end. The first point is the overshoot case of the table
// above, 15 m away, and is passed without entering its 1 m radius; the second is really reached.
TEST(AiPilotRoute,
     AnOvershotWaypointWithin30MetresCountsAsReachedAndEndsTheRun) {
  PilotRig r;
  r.flyLevel({0, 50, 0});
  AiPilot &p = *r.pilot;
  p.mode = AiMode::PickupRun;
  p.wantedPickupType = kAiWantsFuel;
  p.targetPickup = 0;
  p.waypointCount = 2;
  p.waypoints[0] = p.position + pointAt(15, std::sin(40 / kDeg), 0);
  p.waypointRadii[0] = 1.0f;
  // Half a metre away and inside the 1 m radius, so the second call reaches it without the
  // aircraft having moved.
  p.waypoints[1] = p.position + d3dx::Vector3{0, 0, 0.5f};
  p.waypointRadii[1] = 1.0f;
  p.followRoute();
  EXPECT_EQ(p.waypointIndex, 1) << "overshot and within 30 m";
  // One call on a fuel run moves the timer on by exactly one tick.
  EXPECT_FLOAT_EQ(p.missileTimer, p.dt)
      << "a run for fuel holds back the first missile";
  p.followRoute();
  EXPECT_TRUE(p.routeDone) << "reached within its radius";
  // Finishing the last waypoint clears the route and the target together, and the mode goes back
  // to TakeOff, from which the next mode choice starts afresh.
  EXPECT_EQ(p.waypointIndex, 0);
  EXPECT_EQ(p.waypointCount, 0);
  EXPECT_EQ(p.targetPickup, -1);
  EXPECT_EQ(p.mode, AiMode::TakeOff);
}

// The waypoint is 200 m off and is never reached here, so the run can only end because the
// aircraft has rounds again.
TEST(AiPilotRoute,
     ARunForAmmunitionEndsAtItsFirstWaypointOnceTheAircraftIsArmed) {
  PilotRig r;
  r.flyLevel({0, 50, 0});
  AiPilot &p = *r.pilot;
  p.mode = AiMode::PickupRun;
  p.wantedPickupType = kAiWantsAmmunition;
  p.targetPickup = 0;
  p.waypointCount = 1;
  p.waypoints[0] = {0, 50, 200};
  p.waypointRadii[0] = 1.0f;
  // With no rounds aboard the run goes on; the same call with 5 rounds ends it.
  r.craft->ammo = 0;
  p.followRoute();
  EXPECT_EQ(p.mode, AiMode::PickupRun);
  r.craft->ammo = 5;
  // Cleared just before the call, so that the zero checked below shows this call adds nothing to
  // it.
  p.missileTimer = 0.0f;
  p.followRoute();
  EXPECT_EQ(p.mode, AiMode::TakeOff);
  // Ending early changes the mode but does not clear the route, unlike arriving at the last
  // waypoint.
  EXPECT_EQ(p.targetPickup, 0) << "the pickup and its route stay";
  EXPECT_EQ(p.waypointCount, 1);
  EXPECT_EQ(p.missileTimer, 0.0f);
}

// Rows sit close to the limits: 301 m calls for full throttle while 100 m does not, and a pitch of
// 10.5 degrees up or down leaves the cruise setting while 10 degrees down keeps it. A negative
// pitch is nose down.
struct ThrottleCase {
  const char *name;
  float speedMps;
  float distanceM;
  float pitchDeg;
  float throttle;
};

class RouteThrottleTest : public ::testing::TestWithParam<ThrottleCase> {};

TEST_P(RouteThrottleTest, FollowsSpeedDistanceAndPitch) {
  PilotRig r;
  r.flyLevel({0, 50, 0}, GetParam().speedMps);
  AiPilot &p = *r.pilot;
  // A cruise setting unlike 1 and -1 makes it plain which rule set the throttle.
  p.profile.criuseThrottle = 0.4f;
  p.pitchAttitude = GetParam().pitchDeg;
  p.wantedPickupType = kAiWantsFuel;
  p.waypointCount = 1;
  // Straight ahead at the aircraft's own height, so the distance equals the z value.
  p.waypoints[0] = {0, 50, GetParam().distanceM};
  p.waypointRadii[0] = 1.0f;
  p.followRoute();
  EXPECT_FLOAT_EQ(p.demand.throttle, GetParam().throttle);
}

INSTANTIATE_TEST_SUITE_P(
    Throttle, RouteThrottleTest,
    ::testing::Values(ThrottleCase{"slower_than_stall", 11.9f, 100, 0, 1.0f},
                      ThrottleCase{"far_waypoint", 20, 301, 0, 1.0f},
                      ThrottleCase{"climbing", 20, 100, 10.5f, 1.0f},
                      ThrottleCase{"cruising", 20, 100, 0, 0.4f},
                      ThrottleCase{"gently_down", 20, 100, -10, 0.4f},
                      ThrottleCase{"diving", 20, 100, -10.5f, -1.0f}),
    [](const auto &info) { return std::string(info.param.name); });

// The defaults describe a pickup the pilot may choose: the wanted type, low enough in difficulty,
// neither claimed nor taken. A table row then changes just the property it is about.
struct CandidateSpec {
  d3dx::Vector3 at;
  std::int32_t type = kAiWantsAmmunition;
  std::int32_t difficulty = 2;
  bool claimed = false;
  bool taken = false;
  bool missile = false;
  std::int32_t routeCount = 0;
  d3dx::Vector3 routeStart{};
};

// `lastPickup` and `chosen` are indices into the pickups in the order they are handed over; -1
// stands for none.
struct PickCase {
  const char *name;
  std::vector<CandidateSpec> candidates;
  std::int32_t mountCount;
  float missileWeight;
  std::int32_t lastPickup;
  std::int32_t chosen;
};

class PickRouteTest : public ::testing::TestWithParam<PickCase> {};

// Each row is one choice from a level aircraft at (0, 50, 0), with the pickups handed over in the
// order of the row.
TEST_P(PickRouteTest, ChoosesTheNearestPickupItMayGoFor) {
  PilotRig r;
  r.flyLevel({0, 50, 0});
  r.craft->mountCount = GetParam().mountCount;
  AiPilot &p = *r.pilot;
  p.mode = AiMode::PickupRun;
  p.wantedPickupType = kAiWantsAmmunition;
  p.missilePickupWeight = GetParam().missileWeight;
  p.lastPickup = GetParam().lastPickup;
  for (const CandidateSpec &c : GetParam().candidates) {
    PickupFacts facts;
    facts.type = c.type;
    facts.difficulty = c.difficulty;
    facts.claimed = c.claimed;
    facts.routeCount = c.routeCount;
    // Filled in every row, but it has a say only where routeCount is above 0.
    facts.route[0] = c.routeStart;
    facts.routeRadii[0] = 4.0f;
    PhysicsBody &body = r.pickup(c.at, facts);
    // A taken pickup stays in the list with its body hidden, so the indices of the others do not
    // move.
    body.hide = c.taken;
    if (c.missile)
      body.kind = kKindMissile;
  }
  p.pickRoute();
  EXPECT_EQ(p.targetPickup, GetParam().chosen);
  // The last pickup is overwritten even when nothing is found: "none_left" starts with 0 and ends
  // with -1, so the memory of the previous pickup does not outlast a failed choice.
  EXPECT_EQ(p.lastPickup, GetParam().chosen);
  if (GetParam().chosen >= 0) {
    // The claim is written back through the source, and it is what makes another pilot skip this
    // pickup.
    EXPECT_TRUE(
        r.source.facts[r.handed[static_cast<std::size_t>(GetParam().chosen)]]
            .claimed);
    EXPECT_FALSE(p.routeDone);
  } else {
    EXPECT_EQ(p.demand.elevator, 0.0f) << "no route is followed";
  }
}

// 100 m and 300 m straight ahead of the aircraft.
const d3dx::Vector3 kNear{0, 50, 100};
const d3dx::Vector3 kFar{0, 50, 300};

// Unless a rule forbids it, the smallest distance wins and the earlier of two equals is kept. A
// missile's distance is multiplied by the weight, so 300 x 0.2 = 60 beats 100, but it needs a
// mount to be considered at all. A pickup with a route is measured to the route's first point, so
// the near one counts as 850 m further than its place beside the 300 m one suggests: 900 m away.
// Difficulty must be below the pilot's skill; equal is refused.
INSTANTIATE_TEST_SUITE_P(
    Candidates, PickRouteTest,
    ::testing::Values(
        PickCase{"nearest_wins", {{kFar}, {kNear}}, 0, 0.5f, -1, 1},
        PickCase{"first_of_equals", {{kNear}, {kNear}}, 0, 0.5f, -1, 0},
        PickCase{"other_types_skipped",
                 {{kNear, kAiWantsFuel}, {kFar}},
                 0,
                 0.5f,
                 -1,
                 1},
        PickCase{"difficulty_equal_to_skill_skipped",
                 {{kNear, kAiWantsAmmunition, 3}, {kFar}},
                 0,
                 0.5f,
                 -1,
                 1},
        PickCase{"claimed_skipped",
                 {{kNear, kAiWantsAmmunition, 2, true}, {kFar}},
                 0,
                 0.5f,
                 -1,
                 1},
        PickCase{"taken_skipped",
                 {{kNear, kAiWantsAmmunition, 2, false, true}, {kFar}},
                 0,
                 0.5f,
                 -1,
                 1},
        PickCase{"last_pickup_skipped", {{kNear}, {kFar}}, 0, 0.5f, 0, 1},
        PickCase{"missile_without_mounts_skipped",
                 {{kNear, kAiWantsAmmunition, 2, false, false, true}, {kFar}},
                 0,
                 0.5f,
                 -1,
                 1},
        PickCase{"missile_distance_weighted",
                 {{kNear}, {kFar, kAiWantsAmmunition, 2, false, false, true}},
                 2,
                 0.2f,
                 -1,
                 1},
        PickCase{"route_start_counts",
                 {{kNear,
                   kAiWantsAmmunition,
                   2,
                   false,
                   false,
                   false,
                   1,
                   {0, 50, 900}},
                  {kFar}},
                 0,
                 0.5f,
                 -1,
                 1},
        PickCase{"beyond_99999_m_never", {{{0, 50, 120000}}}, 0, 0.5f, -1, -1},
        PickCase{
            "none_left", {{kNear, kAiWantsAmmunition, 4}}, 0, 0.5f, 0, -1}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(AiPilotRoute, AChosenPickupsRouteIsCopiedUpToSixteenPointsOrTheDirectOne) {
  {
    PilotRig r;
    r.flyLevel({0, 50, 0});
    AiPilot &p = *r.pilot;
    p.mode = AiMode::PickupRun;
    p.wantedPickupType = kAiWantsAmmunition;
    PickupFacts routed;
    routed.type = kAiWantsAmmunition;
    routed.difficulty = 0;
    // More points than the arrays hold, so the copy has to stop at the limit instead of trusting
    // the count.
    routed.routeCount = 20;
    for (int i = 0; i < kMaxPickupRoutePoints; ++i) {
      routed.route[static_cast<std::size_t>(i)] = {
          0, 50, 100.0f + 10.0f * static_cast<float>(i)};
      routed.routeRadii[static_cast<std::size_t>(i)] =
          2.0f + static_cast<float>(i);
    }
    r.pickup({0, 50, 500}, routed);
    p.pickRoute();
    ASSERT_EQ(p.targetPickup, 0);
    EXPECT_EQ(p.waypointCount, kMaxPickupRoutePoints);
    // The last point kept is index 15: 100 + 10 x 15 = 250, with radius 2 + 15 = 17.
    EXPECT_EQ(p.waypoints[15].z, 250.0f);
    EXPECT_EQ(p.waypointRadii[15], 17.0f);
  }
  PilotRig direct;
  direct.flyLevel({0, 50, 0});
  direct.pilot->mode = AiMode::PickupRun;
  direct.pilot->wantedPickupType = kAiWantsAmmunition;
  PickupFacts plain;
  plain.type = kAiWantsAmmunition;
  plain.difficulty = 0;
  // A negative count is treated like no route: the pickup's own position becomes the single
  // waypoint.
  plain.routeCount = -3;
  direct.pickup({5, 50, 80}, plain);
  direct.pilot->pickRoute();
  ASSERT_EQ(direct.pilot->targetPickup, 0);
  EXPECT_EQ(direct.pilot->waypointCount, 1);
  EXPECT_NEAR(direct.pilot->waypoints[0].x, 5.0f, 1e-4f);
  EXPECT_EQ(direct.pilot->waypointRadii[0], 1.0f)
      << "approached directly and reached within 1 m";
}

// A pickup run that finds nothing to fly to keeps its full margin above the ground and
// flies level; one on its way to a pickup lowers the margin as the waypoint nears.
TEST(AiPilotRoute, APickupRunWithNothingToFlyToStillAvoidsTheGround) {
  {
    PilotRig r;
    // The height is set 5 m above the ground whatever the y coordinate says, since the pilot works
    // from the sensed value.
    r.flyLevel({0, 50, 0}, 20.0f, 5.0f);
    AiPilot &p = *r.pilot;
    p.profile.waypointGroundAvoidance = 10.0f;
    p.mode = AiMode::PickupRun;
    p.wantedPickupType = kAiWantsAmmunition;
    // On the way to a waypoint the margin shrinks with this distance. Without a route it must be
    // ignored: taken at its word, 0 would shrink the margin to nothing and the pilot would not
    // pull up.
    p.distance = 0.0f;
    p.act();
    EXPECT_EQ(p.targetPickup, -1) << "nothing handed";
    EXPECT_EQ(p.demand.throttle, 1.0f);
    // 10 x 5 / 40 asks for more than full travel, yet the demand starts at 0 and the growth limit
    // lets through just one responseRate.
    EXPECT_FLOAT_EQ(p.demand.elevator, -p.profile.responseRate)
        << "pulling up 5 m below the margin, as fast as the demand may grow from rest";
  }
  {
    // High above the ground this time, so the elevator shows the levelling alone.
    PilotRig r;
    r.flyLevel({0, 50, 0});
    AiPilot &p = *r.pilot;
    p.profile.criuseThrottle = 0.4f;
    p.mode = AiMode::PickupRun;
    p.wantedPickupType = kAiWantsAmmunition;
    p.pitchAttitude = 10.0f;
    p.act();
    EXPECT_FLOAT_EQ(p.demand.elevator, 10.0f / 40.0f) << "nose 10 degrees up: toward the horizon";
    EXPECT_FLOAT_EQ(p.demand.throttle, 0.4f) << "at cruise throttle";
    p.speed = 5.0f;
    p.act();
    EXPECT_EQ(p.demand.throttle, 1.0f) << "below stallSpeed";
  }
  // With a pickup 2 m ahead the same height of 5 m lies above the lowered margin, so the strong
  // pull of the first case must not appear.
  PilotRig near;
  near.flyLevel({0, 50, 0}, 20.0f, 5.0f);
  AiPilot &q = *near.pilot;
  q.profile.waypointGroundAvoidance = 10.0f;
  q.mode = AiMode::PickupRun;
  q.wantedPickupType = kAiWantsAmmunition;
  PickupFacts below;
  below.type = kAiWantsAmmunition;
  below.difficulty = 0;
  near.pickup({0, 50, 2}, below);
  q.act();
  ASSERT_EQ(q.targetPickup, 0);
  EXPECT_GT(q.demand.elevator, -0.1f)
      << "2 m from the waypoint the margin is 2 m, and it is 5 m up";
}

// The demands are listed as aileron, elevator, rudder, throttle. The two heights are separate
// because rising ground ahead calls for a pull even when the aircraft itself is high.
struct GroundCase {
  const char *name;
  float heightM;
  float lookAheadHeightM;
  float rollDeg;
  AiDemands before;
  AiDemands after;
};

class GroundAvoidTest : public ::testing::TestWithParam<GroundCase> {};

// Neither scene nor aircraft is given: the method works from the sensed heights, the roll and the
// demand alone.
TEST_P(GroundAvoidTest, PullsUpNearTheGroundWithAMarginOf10) {
  AiPilot pilot(nullptr, nullptr);
  pilot.heightAboveGround = GetParam().heightM;
  pilot.lookAheadHeight = GetParam().lookAheadHeightM;
  pilot.rollAttitude = GetParam().rollDeg;
  pilot.demand = GetParam().before;
  pilot.groundAvoid(10.0f);
  EXPECT_NEAR(pilot.demand.aileron, GetParam().after.aileron, 1e-5f);
  EXPECT_NEAR(pilot.demand.elevator, GetParam().after.elevator, 1e-5f);
  EXPECT_NEAR(pilot.demand.throttle, GetParam().after.throttle, 1e-5f);
  EXPECT_EQ(pilot.demand.rudder, GetParam().before.rudder);
}

// In the first row 10 x 9 / 40 = 2.25 is cut to -1. In the second the elevator goes from -0.9 to
// -1.2 and the aileron from 0.2 to 1.4, both left beyond full travel because 60 m is outside five
// margins, which is 50 m. In the fourth, at 20 m, 0.9 + 0.3 = 1.2 is cut to 1. A bank of 30
// degrees at that height is left alone.
INSTANTIATE_TEST_SUITE_P(
    Heights, GroundAvoidTest,
    ::testing::Values(
        // 10 x (10 - 1) / 40 below full travel, clamped; full throttle.
        GroundCase{"one_metre_up", 1, 60, 0, {0, 0, 0, -0.5f}, {0, -1, 0, 1}},
        // 2 x 6 / 40 down and 6 x 8 / 40 of aileron; far above ground nothing
        // is clamped.
        GroundCase{"ground_rising_ahead",
                   60,
                   4,
                   8,
                   {0.2f, -0.9f, 0, 0},
                   {0.2f + 1.2f, -1.2f, 0, 1}},
        GroundCase{"far_above",
                   60,
                   60,
                   40,
                   {0.5f, 1.5f, 0, 0.3f},
                   {0.5f, 1.5f, 0, 0.3f}},
        // Within five margins a steep bank is eased by 0.3 x 40 / 40 and the
        // demands clamped.
        GroundCase{"banked_low",
                   20,
                   60,
                   40,
                   {0.9f, 1.5f, 0, 0.3f},
                   {1.0f, 1.0f, 0, 0.3f}},
        GroundCase{"gently_banked_low",
                   20,
                   60,
                   30,
                   {0.1f, 0.2f, 0, 0.3f},
                   {0.1f, 0.2f, 0, 0.3f}}),
    [](const auto &info) { return std::string(info.param.name); });

// Obstacles in the static grid: spheres the look-ahead points may fall into.
class LookAheadTest : public ::testing::Test {
protected:
  LookAheadTest() {
    r.rig.grids();
    r.flyLevel({0, 20, -80}, 10.0f);
    // lookAheadTime 2: points 10, 20, 40 and 80 m ahead.
    for (std::size_t i = 0; i < 4; ++i) {
      // The shift doubles the distance at each step, so the points stand at z = -70, -60, -40 and
      // 0; the obstacles below are placed on the first and the last.
      r.pilot->lookAhead[i] =
          r.pilot->position +
          d3dx::Vector3{0, 0, 10.0f * static_cast<float>(1 << i)};
    }
  }
  // The sphere's centre is given in world coordinates both to the bounds and to the collision
  // shape, so the model's transform stays the identity; any other would move the shape away from
  // its bounds.
  void obstacle(d3dx::Vector3 centre, float radius) {
    // A deque does not move its elements when it grows at the end, so an object already handed to
    // the grid keeps its address when another is added.
    world::SceneObject &o = obstacles.emplace_back();
    o.type = world::ObjectType::Standard;
    o.boundCentre = centre;
    o.boundRadius = radius;
    o.boundRadiusSq = radius * radius;
    o.collisionModel = std::make_unique<world::CollisionModel>(
        world::MeshBounds::fromBox({-1, -1, -1}, {1, 1, 1}));
    EXPECT_TRUE(o.collisionModel->addShape(
        std::make_unique<world::SphereShape>(centre, radius)));
    o.collisionModel->setTransform(d3dx::matrixIdentity());
    r.rig.scene->staticGrid->gridInsert(o);
  }
  // Declared before the rig and therefore destroyed after it, so the objects outlive the grid they
  // were inserted into.
  std::deque<world::SceneObject> obstacles;
  PilotRig r;
};

// The bank goes to the side the aircraft already leans to: from 10 degrees toward 30, and from -10
// toward -70. The far obstacle takes 0.3 from the elevator demand; the near one replaces it with a
// full pull.
TEST_F(LookAheadTest, AFarObstacleBanksGentlyAndANearOneOverridesIt) {
  obstacle({0, 20, 0}, 3.0f); // at the farthest point
  r.pilot->demand = {0.0f, 0.5f, 0.0f, 0.0f};
  r.pilot->rollAttitude = 10.0f;
  r.pilot->terrainLookAhead();
  EXPECT_NEAR(r.pilot->demand.elevator, 0.2f, 1e-5f);
  EXPECT_NEAR(r.pilot->demand.aileron, (10.0f - 30.0f) / 40.0f, 1e-5f);

  // The first obstacle is still in the grid, so both points are now blocked and the nearer one has
  // to win.
  obstacle({0, 20, -70}, 3.0f); // and at the half point
  r.pilot->demand = {0.0f, 0.5f, 0.0f, 0.0f};
  r.pilot->rollAttitude = -10.0f;
  r.pilot->terrainLookAhead();
  EXPECT_NEAR(r.pilot->demand.elevator, -1.0f, 1e-5f) << "set, not added to";
  EXPECT_NEAR(r.pilot->demand.aileron, (-10.0f + 70.0f) / 40.0f, 1e-5f)
      << "banked to 70, unclamped";
}

TEST_F(LookAheadTest, NoObstacleChangesNothing) {
  // 60 m to the side, so none of the four points falls inside its 3 m radius.
  obstacle({60, 20, 0}, 3.0f);
  r.pilot->demand = {0.3f, 0.5f, 0.1f, 0.2f};
  r.pilot->terrainLookAhead();
  EXPECT_EQ(r.pilot->demand.aileron, 0.3f);
  EXPECT_EQ(r.pilot->demand.elevator, 0.5f);
}

TEST(AiPilotAvoidance, APursuerOnTheTailWithinHundredMetresIsShakenOff) {
  {
    PilotRig r;
    r.flyLevel({0, 50, 0});
    AiPilot &p = *r.pilot;
    p.evasiveRollBias = -0.2f;
    p.evasivePull = 0.4f;
    p.rollAttitude = 4.0f;
    // Sixty metres straight behind and slightly to the right, armed and not computer flown: all
    // the conditions for evading hold.
    Aircraft &pursuer = r.otherCraft({3, 50, -60});
    pursuer.ammo = 10;
    p.demand = {0.1f, 0.0f, 0.0f, 0.5f};
    p.avoidAircraft();
    EXPECT_NEAR(p.demand.throttle, 0.9f, 1e-5f);
    // The bias sets a bank to aim for, -0.2 x 60 = -12, which with the roll of 4 gives -8 / 40 =
    // -0.2, so the aileron goes from 0.1 to -0.1.
    EXPECT_NEAR(p.demand.aileron, 0.1f + (-0.2f * 60.0f + 4.0f) / 40.0f, 1e-5f);
    EXPECT_NEAR(p.demand.elevator, -0.4f, 1e-5f);

    // Further along a route the steering is left alone and the throttle gains 0.2, where it gained
    // 0.4 at waypoint 0.
    p.waypointIndex = 1;
    p.demand = {0.1f, 0.0f, 0.0f, 0.9f};
    p.avoidAircraft();
    EXPECT_NEAR(p.demand.throttle, 1.1f, 1e-5f)
        << "beyond waypoint 0 only the throttle, unclamped";
    EXPECT_EQ(p.demand.aileron, 0.1f);
  }
  // Each variant starts from the pursuer that was evaded above and breaks one condition; an
  // unchanged throttle shows that no evasion began.
  for (const auto &[name, setUp] :
       std::vector<std::pair<const char *, void (*)(Aircraft &)>>{
           {"unarmed", [](Aircraft &a) { a.ammo = 0; }},
           {"computer_flown", [](Aircraft &a) { a.computerPiloted = true; }},
           {"beside", [](Aircraft &a) { a.moveCraft({40, 0, 60}); }},
           {"too_far", [](Aircraft &a) {
              // moveCraft shifts the craft from where it is: from z = -60 to -110, beyond 100 m.
              // In the row before, the shift brings it to z = 0, level with the pilot and no
              // longer behind.
              a.moveCraft({0, 0, -50});
            }}}) {
    PilotRig other;
    other.flyLevel({0, 50, 0});
    Aircraft &a = other.otherCraft({3, 50, -60});
    a.ammo = 10;
    setUp(a);
    other.pilot->demand = {0.1f, 0.0f, 0.0f, 0.5f};
    other.pilot->avoidAircraft();
    EXPECT_EQ(other.pilot->demand.throttle, 0.5f) << name;
  }
}

// The first draw gives both the new counter and the pull, the second the roll bias, so changing
// the order of the draws changes all three values.
TEST(AiPilotAvoidance,
     TheEvasiveValuesAreDrawnAgainEveryHundredAndOneTo400Ticks) {
  sys::srand15(11);
  sys::Rand15 expected(11);
  const int r1 = expected.next();
  const int r2 = expected.next();
  AiPilot pilot(nullptr, nullptr);
  pilot.evasionCounter = 100;
  pilot.avoidAircraft();
  // The counter restarts between 0 and -299 and must climb to 100 before the next draw: from 0
  // that comes on call 101, from -299 on call 400.
  EXPECT_EQ(pilot.evasionCounter, -(r1 % 300));
  EXPECT_FLOAT_EQ(pilot.evasiveRollBias,
                  static_cast<float>(r2 % 10) * 0.2f - 1.0f);
  EXPECT_FLOAT_EQ(pilot.evasivePull, static_cast<float>(r1 % 5) * 0.2f);
  // One short of the limit: the call only counts up and the drawn values stay.
  pilot.evasionCounter = 99;
  pilot.avoidAircraft();
  EXPECT_EQ(pilot.evasionCounter, 100) << "not yet";
}

// The correction is the share times roll / 40: 0.2 x 20 / 40 = 0.1. Added to 0.95 it would give
// 1.05, which is cut to 1.
TEST(AiPilotAvoidance, WingLevellingAddsItsShareAndClamps) {
  AiPilot pilot(nullptr, nullptr);
  pilot.rollAttitude = 20.0f;
  pilot.demand.aileron = 0.1f;
  pilot.stabilise(0.2f);
  EXPECT_NEAR(pilot.demand.aileron, 0.1f + 0.2f * 20.0f / 40.0f, 1e-6f);
  pilot.demand.aileron = 0.95f;
  pilot.stabilise(0.2f);
  EXPECT_EQ(pilot.demand.aileron, 1.0f);
}

} // namespace
} // namespace flight
