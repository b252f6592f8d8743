// The computer pilot's attack: the target it picks, the intercept geometry, the aim point
// and throttle, the manoeuvre, the firing cones, gun ranges and cadences, and the break
// turn from a homing missile, on a sensed state the test sets.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "flight/aircraft/aircraft.h"
#include "flight/weapons/missile.h"
#include "tests/flight/computer_pilot_rig.h"

namespace flight {
namespace {

using testrig::PilotRig;
// Places a pilot and other aircraft in a PilotRig, writes the pilot's state directly, and reads
// back the demands, flags and errors it leaves. Many cases go through tick(), which runs the whole
// of aiAttack(), the choice of a target included. The geometry and aim cases call single steps
// instead, so they set the target by hand and run interceptGeometry() before throttleAndAim().
// Timers stay in the pilot from one tick to the next, and the cadence cases depend on that. The
// evasion case builds its own rig and calls evadeMissile() without the attack.
constexpr float kDeg = 180.0f / std::numbers::pi_v<float>;

// The pilot level at the origin, 50 m up, heading +z at 20 m/s; aim errors used as they are.
class AttackTest : public ::testing::Test {
protected:
    AttackTest() {
        r.flyLevel({0, 50, 0});
        // The fine aim multiplies the pitch error by this factor, so 1 leaves the error unscaled;
        // the break-off case sets 5 to make the factor visible.
        r.pilot->profile.lowAngleAdjust = 1.0f;
        r.pilot->mode = AiMode::Attack;
    }
    // The enemy `distance` ahead, `rightDeg` to the right of the nose, level with the pilot.
    Aircraft& enemyAt(float distance, float rightDeg, d3dx::Vector3 velocity = {}) {
        // Dividing by kDeg turns degrees into radians. The angle runs from +z toward +x, so 0 is
        // dead ahead and 180 straight behind.
        const float a = rightDeg / kDeg;
        return r.otherCraft({distance * std::sin(a), 50, distance * std::cos(a)}, velocity);
    }
    // Clears the outputs before the attack runs, so whatever a test reads afterwards was set in
    // this very tick. The target, the attack time and the weapon timers are left alone and carry
    // on across calls.
    void tick() {
        r.pilot->demand = {};
        r.pilot->fireGuns = false;
        r.pilot->releaseMissile = false;
        r.pilot->aiAttack();
    }
    PilotRig r;
};

struct ConeCase {
    const char* name;
    float distanceM;
    float offDeg;
    bool missileMounted;
    bool guns;
};

// Takes the parameter through WithParamInterface because AttackTest already derives from
// testing::Test; TestWithParam would bring in that base a second time.
class FiringConeTest : public AttackTest, public ::testing::WithParamInterface<ConeCase> {};

TEST_P(FiringConeTest, FiresTheGunsOnlyInsideTheConeAndTheRange) {
    enemyAt(GetParam().distanceM, GetParam().offDeg);
    Missile missile(r.rig.scene->world());
    if (GetParam().missileMounted) {
        // The craft holds a plain pointer to this local missile. The fixture's rig outlives the
        // test body, so the slot and the count are cleared at the end, before the pointer would
        // dangle.
        r.craft->mounted[0] = &missile;
        r.craft->mountedCount = 1;
    }
    tick();
    EXPECT_EQ(r.pilot->fireGuns, GetParam().guns);
    EXPECT_FALSE(r.pilot->releaseMissile) << "no seeker holds the target";
    r.craft->mounted[0] = nullptr;
    r.craft->mountedCount = 0;
}

INSTANTIATE_TEST_SUITE_P(
    Cones, FiringConeTest,
    ::testing::Values(
        // shootAngle 2, doubled: 4 degrees beyond 20 m.
        ConeCase{"inside_the_cone_at_30_m", 30, 3.9f, false, true},
        ConeCase{"outside_the_cone_at_30_m", 30, 4.1f, false, false},
        // At 10 m: 2 x (2 + 5) = 14 degrees, and 140 with a missile mounted.
        ConeCase{"inside_the_near_cone", 10, 13.5f, false, true},
        ConeCase{"outside_the_near_cone", 10, 14.5f, false, false},
        ConeCase{"wide_with_a_missile", 10, 80.0f, true, true},
        // Never more than 1.5 radians off the nose.
        ConeCase{"too_far_off_the_nose", 10, 87.0f, true, false},
        ConeCase{"nearer_than_gun_range", 4.9f, 0.0f, false, false},
        ConeCase{"just_in_gun_range", 5.5f, 0.0f, false, true},
        ConeCase{"at_the_far_gun_range", 59.0f, 0.0f, false, true},
        ConeCase{"beyond_gun_range", 61.0f, 0.0f, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AttackTest, GunBurstsFollowOneAnotherAfterAFifthOfShootTimeMax) {
    enemyAt(30, 0);
    // A fifth of 1.05 s is 0.21 s, which puts the successive bursts ten ticks apart.
    r.pilot->profile.shootTimeMax = 1.05f;  // 0.21 s
    std::vector<int> fired;
    for (int i = 0; i < 40; ++i) {
        tick();
        if (r.pilot->fireGuns) fired.push_back(i);
    }
    // The timer starts at dt and is back at 0 in the tick it passes 0.21 s, 10 ticks on.
    EXPECT_EQ(fired, (std::vector<int>{0, 10, 20, 30}));
}

TEST_F(AttackTest, AMissileLeavesOnlyWhenItsSeekerHoldsTheTargetAndTheNextFollowsThreeSecondsLater) {
    Aircraft& enemy = enemyAt(100, 0);
    Missile missile(r.rig.scene->world());
    missile.mountedOn(*r.craft);
    // One missile fills both slots, which is enough here: the test reads only the release flag and
    // leaves the mounts as they are, so the same seeker can serve the second release.
    r.craft->mounted[0] = &missile;
    r.craft->mounted[1] = &missile;
    r.craft->mountedCount = 2;
    tick();
    EXPECT_FALSE(r.pilot->releaseMissile) << "the seeker holds nothing";
    PhysicsBody* const roots[] = {r.craft->rootBody(), enemy.rootBody()};
    // The span holds the pilot's own root as well as the enemy's; the check that follows shows
    // that the seeker settles on the enemy.
    missile.seek(roots);
    ASSERT_EQ(missile.currentTarget(), enemy.rootBody()) << "the enemy lies ahead within the seeker's cone";
    std::vector<int> released;
    for (int i = 0; i < 400; ++i) {
        tick();
        if (r.pilot->releaseMissile) released.push_back(i);
    }
    ASSERT_GE(released.size(), 2u);
    // The earlier tick without a seeker lock released nothing and started no waiting time, so the
    // first tick with a lock releases at once.
    EXPECT_EQ(released[0], 0);
    // missileReleasedTimeMax 5: the timer restarts at 2 s and clears once past 5 s.
    EXPECT_NEAR(static_cast<float>(released[1] - released[0]) * r.pilot->dt, 3.0f, 0.03f);
    r.craft->mountedCount = 0;
    r.craft->mounted = {};
}

TEST_F(AttackTest, TheTargetIsTheNearestLiveAircraftWithTheLeaderPreferredAndTheSpoonSpared) {
    Aircraft& near = enemyAt(50, 0);
    Aircraft& far = enemyAt(150, 0);
    r.pilot->pickTarget();
    EXPECT_EQ(r.pilot->target, &near);

    // The target is emptied before picking again, so the result comes from the comparison alone
    // and not from the earlier choice.
    r.pilot->target = nullptr;
    near.spoon = true;
    r.pilot->pickTarget();
    EXPECT_EQ(r.pilot->target, &far) << "the spoon holder is spared";

    near.spoon = false;
    far.crown = true;
    r.pilot->leaderWeight = 0.1f;  // 150^2 x 0.1 < 50^2
    r.pilot->target = nullptr;
    r.pilot->pickTarget();
    EXPECT_EQ(r.pilot->target, &far) << "the leader is preferred";

    far.dead = true;
    r.pilot->pickTarget();
    EXPECT_EQ(r.pilot->target, &near) << "a dead target is dropped";

    near.dead = true;
    r.pilot->pickTarget();
    EXPECT_EQ(r.pilot->target, nullptr);
    // Calls aiAttack() directly, because tick() would zero the demands and hide whether they were
    // left untouched.
    r.pilot->demand = {0.1f, 0.2f, 0.3f, 0.4f};
    r.pilot->aiAttack();
    EXPECT_EQ(r.pilot->demand.elevator, 0.2f) << "no target, no demands";
    EXPECT_EQ(r.pilot->demand.throttle, 0.4f);
}

TEST_F(AttackTest, InterceptGeometryMeasuresTheClosingSpeedAndTheHeadOnPass) {
    enemyAt(100, 0, {0, 0, -10});
    r.pilot->target = r.rig.scene->aircraft(1);
    r.pilot->interceptGeometry();
    EXPECT_NEAR(r.pilot->distance, 100.0f, 1e-3f);
    // The pilot flies +z at 20 m/s and the enemy -z at 10 m/s, so the gap shrinks by 20 + 10 = 30
    // m/s.
    EXPECT_NEAR(r.pilot->closingSpeed, 30.0f, 1e-3f);
    EXPECT_NEAR(r.pilot->headingDifference, 180.0f, 1e-3f);
    EXPECT_TRUE(r.pilot->headOn);

    r.pilot->target->setCraftLinearVelocity({});
    r.pilot->interceptGeometry();
    // A target without velocity has no heading to compare; the difference is then 90 degrees,
    // which does not count as head-on.
    EXPECT_NEAR(r.pilot->headingDifference, 90.0f, 1e-3f) << "a still target";
    EXPECT_FALSE(r.pilot->headOn);
}

struct AimCase {
    const char* name;
    float distanceM;
    float targetHeightM;
    d3dx::Vector3 targetVelocity;
    float speedMps;
    d3dx::Vector3 aimOffset;  // from the target
    float throttle;
};

class AimAndThrottleTest : public AttackTest, public ::testing::WithParamInterface<AimCase> {};

TEST_P(AimAndThrottleTest, LeadsTheTargetAndLimitsTheClosingSpeed) {
    const AimCase& c = GetParam();
    Aircraft& enemy = r.otherCraft({0, c.targetHeightM, c.distanceM}, c.targetVelocity);
    // Velocity and speed are separate fields of the sensed state, so both are set and have to
    // agree.
    r.pilot->velocity = {0, 0, c.speedMps};
    r.pilot->speed = c.speedMps;
    r.pilot->target = &enemy;
    // Starts away from 0 to show that aiming resets the index to the slot that receives the aim
    // point.
    r.pilot->waypointIndex = 3;
    r.pilot->interceptGeometry();
    r.pilot->throttleAndAim();
    EXPECT_EQ(r.pilot->waypointIndex, 0);
    const d3dx::Vector3 aim = r.pilot->waypoints[0] - enemy.craftPosition();
    EXPECT_NEAR(aim.x, c.aimOffset.x, 1e-3f);
    EXPECT_NEAR(aim.y, c.aimOffset.y, 1e-3f);
    EXPECT_NEAR(aim.z, c.aimOffset.z, 1e-3f);
    EXPECT_FLOAT_EQ(r.pilot->demand.throttle, c.throttle);
}

// At 20 m the lead is 0.02 x 20 = 0.4 of the velocity, so 10 m/s sideways gives 4 m; at 90 m the
// 30 m cap gives 0.6, so 15 m/s gives 9 m. The two cases at 90 m close at 20 and at 5 m/s, and
// only the faster one idles. The two at 9 m differ in the pilot's own speed: at 11 m/s it keeps
// full throttle even inside the bubble.
INSTANTIATE_TEST_SUITE_P(
    Aim, AimAndThrottleTest,
    ::testing::Values(
        // Leads over at most 30 m: 0.02 x 30 of the target's velocity, and of height when lower.
        AimCase{"far_and_above", 200, 80, {10, 0, 0}, 20, {6, 0.6f, 0}, 1.0f},
        AimCase{"near_and_level", 20, 50, {10, 0, 0}, 20, {4, 0, 0}, 1.0f},
        AimCase{"inside_the_attack_bubble", 9, 50, {}, 20, {}, -1.0f},
        AimCase{"closing_too_fast", 90, 50, {}, 20, {}, -1.0f},
        AimCase{"closing_slowly", 90, 50, {0, 0, 15}, 20, {0, 0, 9}, 1.0f},
        AimCase{"too_slow_to_idle", 9, 50, {}, 11, {}, 1.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AttackTest, AnAimPointStraightBehindTurnsOverAndGivesFullTravel) {
    enemyAt(100, 180);
    tick();
    EXPECT_NEAR(r.pilot->pitchError, -150.0f, 1e-3f);
    EXPECT_NEAR(r.pilot->rollError, 180.0f, 1e-3f);
    // Demands are the errors over 40, limited to full travel: -150 / 40 = -3.75 becomes -1, and
    // 180 / 40 = 4.5 becomes 1.
    EXPECT_EQ(r.pilot->demand.elevator, -1.0f);
    EXPECT_EQ(r.pilot->demand.aileron, 1.0f);
    EXPECT_EQ(r.pilot->demand.rudder, -1.0f);
    EXPECT_FALSE(r.pilot->fireGuns);
}

TEST_F(AttackTest, AfterTimeInAttackItBreaksOffFromATargetFarOffInPitch) {
    r.otherCraft({0, 90, 80});  // 26.6 degrees above the nose
    r.pilot->profile.timeInAttackModeMax = 2.0f;
    // Starts exactly at the limit, so the break-off shows in the first tick.
    r.pilot->attackTime = 2.0f;
    r.pilot->profile.lowAngleAdjust = 5.0f;
    tick();
    EXPECT_TRUE(r.pilot->noFire);
    EXPECT_EQ(r.pilot->rollError, 0.0f);
    // getOutLift -1, then the fine aim multiplies by 5.
    EXPECT_NEAR(r.pilot->pitchError, -5.0f, 1e-4f);
    EXPECT_NEAR(r.pilot->demand.elevator, -5.0f / 40.0f, 1e-5f);

    // Ten times 2 s is 20 s; one more tick carries 19.99 past it, the time wraps to 0 and firing
    // is allowed again.
    r.pilot->attackTime = 19.99f;
    tick();
    EXPECT_NEAR(r.pilot->attackTime, 0.0f, 1e-6f) << "the cycle of ten times timeInAttackModeMax";
    EXPECT_FALSE(r.pilot->noFire);
}

TEST_F(AttackTest, AHeadOnPassNearerThanChickenBreaksAway) {
    enemyAt(15, 0, {0, 0, -20});
    tick();
    EXPECT_NEAR(r.pilot->pitchError, -90.0f, 1e-4f);
    EXPECT_NEAR(r.pilot->rollError, 30.0f, 1e-4f);
    EXPECT_EQ(r.pilot->demand.elevator, -1.0f);
    // The roll error of 30 over 40 gives 0.75, inside full travel, while the pitch error of -90 is
    // cut to -1.
    EXPECT_NEAR(r.pilot->demand.aileron, 0.75f, 1e-5f);
}

TEST_F(AttackTest, AVeryNearTargetAheadBreaksAwayWithTheThrottleBelowIdle) {
    // The enemy stands still, so this is not a head-on pass; the nearness alone causes the break.
    enemyAt(1.5f, 0);
    r.pilot->speed = 20.0f;
    tick();
    EXPECT_NEAR(r.pilot->pitchError, -90.0f, 1e-4f);
    EXPECT_FLOAT_EQ(r.pilot->demand.throttle, -2.0f) << "idle inside the bubble, then 1 lower";
}

TEST(AiPilotMissileEvasion, BreaksHardDuringTheFirstSecondOfANearThreat) {
    PilotRig r;
    PhysicsBody& root = *r.craft->rootBody();
    r.pilot->uprightSign = 1;
    root.missileWarning = true;
    // The limit lies at a squared distance of 20000, about 141 m; 19999 is just inside it and
    // 20001 further down just outside.
    root.missileDistanceSq = 19999.0f;
    std::vector<float> elevator;
    for (int i = 0; i < 60; ++i) {
        r.pilot->demand = {};
        r.pilot->evadeMissile();
        elevator.push_back(r.pilot->demand.elevator);
    }
    EXPECT_EQ(elevator[0], -0.8f);
    EXPECT_EQ(r.pilot->demand.aileron, 0.0f) << "after the first second";
    EXPECT_EQ(elevator[48], -0.8f);
    // Entries 48 and 50 bracket the end of the first second; the tick between them is not checked.
    EXPECT_EQ(elevator[50], 0.0f);

    root.missileWarning = false;
    r.pilot->evadeMissile();
    // Losing the warning resets the timer, so the far threat below starts with a fresh first
    // second and only its distance can hold back the break.
    EXPECT_EQ(r.pilot->evasionTimer, 0.0f);
    root.missileWarning = true;
    root.missileDistanceSq = 20001.0f;
    r.pilot->demand = {};
    r.pilot->evadeMissile();
    EXPECT_EQ(r.pilot->demand.elevator, 0.0f) << "too far to break";
    root.missileWarning = false;
}

}  // namespace
}  // namespace flight
