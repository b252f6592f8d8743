/*
 * Steps single ODE bodies and small craft by hand and compares the resulting forces, speeds and
 * smoke with values worked out beside each test. A part samples its airflow from its carrier's
 * velocity, the wind and the propeller wash, turns it into drag and lift, and hands the force to
 * the ODE body of whichever part carries it. Except in the long fall, the world itself is not
 * stepped, so ODE's force accumulators still hold what was applied and can be read directly. Parts
 * take their index from the order in which they are made, and tests that name a parent by index
 * rely on that order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <ostream>
#include <string>

#include "engine/sys/rand15.h"
#include "flight/body/body_vector.h"
#include "flight/body/physics_body.h"
#include "tests/flight/body_rig.h"

namespace {

using flight::PhysicsBody;
using flight::testrig::BodyRig;
using flight::testrig::expectNear;
using flight::testrig::FakeOwner;
using flight::testrig::kStepS;

// One component of a unit vector halfway between two axes: 0.7071 squared, taken twice, sums to 1,
// so a direction built from it and multiplied by 10 is still a speed of 10 m/s.
constexpr float kRootHalf = 0.70710678f;

d3dx::Vector3 odeVector(const dReal* v) { return flight::fromOde(v); }

// ---- directions ----

struct NormalizeCase {
    const char* name;
    d3dx::Vector3 v;
    d3dx::Vector3 expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name on failure, where
// it would otherwise dump the raw bytes of the struct.
void PrintTo(const NormalizeCase& c, std::ostream* os) { *os << c.name; }

class NormalizeSafeTest : public ::testing::TestWithParam<NormalizeCase> {};

// The last case needs the length worked out beyond float range: 3e30 squared is 9e60, past the
// largest float of about 3.4e38, yet the result must still be 0.6 and 0.8. A tiny component is
// dropped even when the length is sound, so 0.00005 beside a 1 becomes 0.
TEST_P(NormalizeSafeTest, DividesOnlyByARealLengthAndDropsTinyComponents) {
    expectNear(flight::normalizeSafe(GetParam().v), GetParam().expected, 1e-7f);
}

INSTANTIATE_TEST_SUITE_P(
    Vectors, NormalizeSafeTest,
    ::testing::Values(NormalizeCase{"unit_of_a_long_vector", {3, 0, 4}, {0.6f, 0, 0.8f}},
                      NormalizeCase{"zero_stays_zero", {0, 0, 0}, {0, 0, 0}},
                      // Length 0.0001 is not divided by; its components are then below
                      // the threshold and vanish.
                      NormalizeCase{"length_at_the_threshold_is_not_divided", {0.00006f, 0.00008f, 0}, {0, 0, 0}},
                      NormalizeCase{"tiny_component_of_a_unit_vector", {1, 0.00005f, 0}, {1, 0, 0}},
                      NormalizeCase{"squares_beyond_a_float", {3e30f, 0, 4e30f}, {0.6f, 0, 0.8f}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- plain-body aerodynamics ----

class BodyStepTest : public ::testing::Test {
protected:
    BodyRig rig;
};

struct AttackCase {
    const char* name;
    d3dx::Vector3 motion;  // unit direction the body moves in, part frame
    // Signed: motion along the part's +z is 0, motion leaning towards -x counts positive and
    // towards +x negative.
    float alphaDeg;
    float drag;
    float lift;
};

void PrintTo(const AttackCase& c, std::ostream* os) { *os << c.name; }

class AngleOfAttackTest : public BodyStepTest, public ::testing::WithParamInterface<AttackCase> {};

// The body moves at 10 m/s through still air, so the flow it meets is the opposite of its motion.
// One step has to leave the angle, the coefficients and the summed force in agreement with each
// other.
TEST_P(AngleOfAttackTest, DragAndLiftFollowTheAngleOfTheFlow) {
    const AttackCase& c = GetParam();
    FakeOwner& craft = rig.owner();
    PhysicsBody& root = rig.part(craft);
    root.dragCo = 0.2f;
    root.maxDragCo = 1.0f;
    root.liftCo = 2.0f;
    root.setBodyLinearVelocity(c.motion * 10.0f);
    root.bodyPhysicsStep(kStepS);

    EXPECT_NEAR(root.angleOfAttack, c.alphaDeg, 1e-3f);
    // Starting at -1 shows up an output that the call leaves unwritten, above all the third one,
    // whose expected value is 0.
    float lift = -1, drag = -1, extra = -1;
    root.aeroCoefficient(lift, drag, extra);
    EXPECT_NEAR(drag, c.drag, 1e-5f);
    EXPECT_NEAR(lift, c.lift, 1e-5f);
    EXPECT_EQ(extra, 0.0f);
    // Drag along the flow n, lift along the x axis less its share along n.
    const d3dx::Vector3 n = -c.motion;
    // This is the x axis less n times their dot product; for a unit n, 1 - n.x * n.x equals n.y *
    // n.y + n.z * n.z. It is not normalized. At 45 degrees n is (0.707, 0, -0.707) and this is
    // (0.5, 0, 0.5), so drag 0.6 and lift 2 add up to about (1.424, 0, 0.576), or (87.2, 0, 35.3)
    // N.
    const d3dx::Vector3 across{n.y * n.y + n.z * n.z, -n.x * n.y, -n.x * n.z};
    // Half the air density times an area of 1 times the speed squared: 61.25 N for each unit of
    // coefficient.
    const float q = 0.5f * 1.225f * 1.0f * 100.0f;
    expectNear(root.forceSum, (n * c.drag + across * c.lift) * q, 1e-3f);
}

// Drag runs from dragCo 0.2 along the part to maxDragCo 1.0 across it, so 45 degrees gives the
// middle value 0.6. Lift reaches liftCo 2.0 at 45 degrees, is back at 0 at 90 and changes sign
// with the angle. Turning the part back to front, at 135 degrees, changes neither value.
INSTANTIATE_TEST_SUITE_P(
    Flows, AngleOfAttackTest,
    ::testing::Values(AttackCase{"along_the_part", {0, 0, 1}, 0.0f, 0.2f, 0.0f},
                      AttackCase{"across_the_part", {-1, 0, 0}, 90.0f, 1.0f, 0.0f},
                      AttackCase{"at_45", {-kRootHalf, 0, kRootHalf}, 45.0f, 0.6f, 2.0f},
                      AttackCase{"at_135", {-kRootHalf, 0, -kRootHalf}, 135.0f, 0.6f, 2.0f},
                      AttackCase{"at_minus_45", {kRootHalf, 0, kRootHalf}, -45.0f, 0.6f, -2.0f},
                      AttackCase{"from_behind", {0, 0, -1}, 180.0f, 0.2f, 0.0f}),
    [](const auto& info) { return std::string(info.param.name); });

struct DragCase {
    const char* name;
    d3dx::Vector3 rootVelocity;
    d3dx::Vector3 wind;
    d3dx::Vector3 thrust;
    float yawRad;               // of the carried part and the root alike
    d3dx::Vector3 worldForce;  // on the root's body
};

void PrintTo(const DragCase& c, std::ostream* os) { *os << c.name; }

class PlainDragTest : public BodyStepTest, public ::testing::WithParamInterface<DragCase> {};

// 0.5 x 1.225 x 1 m^2 x (10 m/s)^2 x 0.198 with every default.
constexpr float kTenMetreDragN = 12.1275f;

// The tail computes the force from its own wind and thrust, but the force must land on the root's
// ODE body. Each part keeps its own forceSum, so the root's stays zero even while its body is
// being pushed.
TEST_P(PlainDragTest, ACarriedPartPushesItsRootWithTheDragOfItsAirflow) {
    const DragCase& c = GetParam();
    FakeOwner& craft = rig.owner();
    PhysicsBody& root = rig.part(craft);
    PhysicsBody& tail = rig.part(craft, 0);
    root.passive = true;  // only the carried part's forces are measured
    // Both bodies are turned alike, as one rigid craft. In the turned case a quarter turn about y
    // takes the part's +z onto world +x, so moving along world +x is still flow along the part and
    // the drag comes out along -x.
    for (PhysicsBody* p : {&root, &tail}) p->setBodyRotation(d3dx::matrixRotationY(c.yawRad));
    root.setBodyLinearVelocity(c.rootVelocity);
    tail.wind = c.wind;
    tail.craftThrust = c.thrust;

    root.bodyPhysicsStep(kStepS);
    tail.bodyPhysicsStep(kStepS);
    EXPECT_NEAR(flight::vectorLength(tail.forceSum), kTenMetreDragN, 1e-3f);
    expectNear(odeVector(dBodyGetForce(root.body)), c.worldForce, 1e-3f);
    expectNear(odeVector(dBodyGetForce(tail.body)), {0, 0, 0});
    EXPECT_EQ(root.forceSum, (d3dx::Vector3{0, 0, 0}));
}

// Each case produces an airflow of 10 m/s along the part, so one drag figure serves them all. The
// wash case gets there with thrust -100: a tenth of it, -10, counts like wind, and the part feels
// what it would feel moving forward at 10.
INSTANTIATE_TEST_SUITE_P(
    Airflows, PlainDragTest,
    ::testing::Values(DragCase{"moving_forward", {0, 0, 10}, {}, {}, 0.0f, {0, 0, -kTenMetreDragN}},
                      DragCase{"standing_in_wind", {}, {0, 0, 10}, {}, 0.0f, {0, 0, kTenMetreDragN}},
                      // A tenth of the craft's thrust blows back over the part.
                      DragCase{"in_propeller_wash", {}, {}, {0, 0, -100}, 0.0f, {0, 0, -kTenMetreDragN}},
                      DragCase{"turned_craft", {10, 0, 0}, {}, {}, std::numbers::pi_v<float> / 2,
                               {-kTenMetreDragN, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// The tail is sampled first, while the root still moves at full speed, to show that sampling a
// carried part reads its carrier's velocity without clamping or changing it.
TEST_F(BodyStepTest, SelfCarriedBodyIsHeldToTheSpeedLimitsAlongItsAirflowAndACarriedPartNever) {
    FakeOwner& craft = rig.owner();
    PhysicsBody& root = rig.part(craft);
    PhysicsBody& tail = rig.part(craft, 0);
    root.setBodyLinearVelocity({200, 0, 0});
    root.setBodyAngularVelocity({0, 20, 0});
    root.wind = {0, 0, 50};
    root.passive = true;
    tail.passive = true;

    ASSERT_TRUE(tail.sampleVelocities());
    expectNear(tail.airVelocity, {200, 0, 0});
    expectNear(tail.localAngularVelocity, {0, 20, 0});
    expectNear(root.bodyLinearVelocity(), {200, 0, 0});

    // The root's airflow is (200, 0, -50), about 206.2 long, and is scaled down to 150, giving
    // roughly (145.5, 0, -36.4). The spin of 20 is cut to 10.
    root.bodyPhysicsStep(kStepS);
    // The airflow (velocity less wind) is clamped, and the body moves with it.
    const d3dx::Vector3 held = flight::normalizeSafe({200, 0, -50}) * 150.0f;
    expectNear(root.airVelocity, held, 1e-3f);
    expectNear(root.bodyLinearVelocity(), held, 1e-3f);
    expectNear(root.bodyAngularVelocity(), {0, 10, 0});
}

// The spin velocity is the carrier's angular velocity crossed with the part's place in the model:
// (0, 1, 0) x (2, 0, 0) = (0, 0, -2).
TEST_F(BodyStepTest, CarriedPartFeelsTheSpinOfItsPlaceInTheCraft) {
    FakeOwner& craft = rig.owner();
    PhysicsBody& root = rig.part(craft);
    PhysicsBody& wingTip = rig.part(craft, 0);
    wingTip.modelPosition = {2, 0, 0};
    root.setBodyAngularVelocity({0, 1, 0});
    ASSERT_TRUE(wingTip.sampleVelocities());
    expectNear(wingTip.spinVelocity, {0, 0, -2});
    expectNear(wingTip.airVelocity, {0, 0, -2});

    // Once broken off, the part turns about its own centre and its place in the craft adds
    // nothing. Its own body is given the same spin, so the zero does not come from a body at rest.
    wingTip.brokenOff = true;
    wingTip.setBodyAngularVelocity({0, 1, 0});
    ASSERT_TRUE(wingTip.sampleVelocities());
    expectNear(wingTip.spinVelocity, {0, 0, 0});
}

TEST_F(BodyStepTest, AirflowThatIsNoNumberAppliesNothingAndTouchesNoBody) {
    FakeOwner& craft = rig.owner();
    PhysicsBody& root = rig.part(craft);
    root.setBodyLinearVelocity({10, 0, 0});
    root.craftThrust = {3e38f, 0, 0};
    // 3e38 still fits a float, but ten times that does not, so the product is infinite.
    root.engEffect = -10.0f;  // the wash overflows a float
    EXPECT_FALSE(root.sampleVelocities());
    EXPECT_EQ(root.airVelocity, (d3dx::Vector3{0, 0, 0}));
    root.bodyPhysicsStep(kStepS);
    expectNear(root.bodyLinearVelocity(), {10, 0, 0});
    expectNear(odeVector(dBodyGetForce(root.body)), {0, 0, 0});
    EXPECT_EQ(root.forceSum, (d3dx::Vector3{0, 0, 0}));
}

// A force with a NaN or a point at infinity is dropped whole, from the part's sum as well as from
// ODE. Just the third call counts, and its torque is (1, 0, 0) x (0, 2, 0) = (0, 0, 2).
TEST_F(BodyStepTest, ForceThatIsNoNumberIsNotApplied) {
    PhysicsBody& b = rig.freeBody();
    b.addForceAtRelPoint({std::nanf(""), 0, 0}, {0, 0, 0});
    b.addForceAtRelPoint({1, 0, 0}, {INFINITY, 0, 0});
    b.addForceAtRelPoint({0, 2, 0}, {1, 0, 0});
    expectNear(b.forceSum, {0, 2, 0});
    expectNear(odeVector(dBodyGetForce(b.body)), {0, 2, 0});
    expectNear(odeVector(dBodyGetTorque(b.body)), {0, 0, 2});
}

TEST_F(BodyStepTest, ForceAtAPointOfTheTurnedPartActsOnItsAssemblyInTheWorld) {
    FakeOwner& craft = rig.owner();
    PhysicsBody& root = rig.part(craft);
    PhysicsBody& fin = rig.part(craft, 0);
    // The fin's own body sits 1 m up and is turned a quarter about y: its +z is world +x.
    fin.setBodyPosition({0, 1, 0});
    fin.setBodyRotation(d3dx::matrixRotationY(std::numbers::pi_v<float> / 2));
    fin.addForceAtRelPoint({0, 0, 5}, {0, 0, 0});
    expectNear(odeVector(dBodyGetForce(root.body)), {5, 0, 0});
    // Applied 1 m above the root's centre: torque r x F = (0, 1, 0) x (5, 0, 0).
    expectNear(odeVector(dBodyGetTorque(root.body)), {0, 0, -5});
    // The part's own sum stays in the part's axes, while ODE received the same push as world +x.
    expectNear(fin.forceSum, {0, 0, 5});
}

// ---- damping ----

struct DampingCase {
    const char* name;
    float spinRadPerS;
    float spinAfter;
};

void PrintTo(const DampingCase& c, std::ostream* os) { *os << c.name; }

class DampingTest : public BodyStepTest, public ::testing::WithParamInterface<DampingCase> {};

// Linear speed loses one per cent a step: 10 becomes 9.9. Spin loses the same share and then a
// fixed 0.01 towards zero, so 1 becomes 0.99 and then 0.98. The fixed amount must stop at zero:
// 0.01 becomes 0.0099, which is less than 0.01, and ends at 0 instead of reversing.
TEST_P(DampingTest, FreeBodyLosesAShareAndThenAFixedAmountOfItsSpin) {
    PhysicsBody& b = rig.freeBody();
    b.setBodyLinearVelocity({0, 0, 10});
    b.setBodyAngularVelocity({GetParam().spinRadPerS, 0, 0});
    b.update(kStepS);
    expectNear(b.bodyLinearVelocity(), {0, 0, 9.9f}, 1e-5f);
    expectNear(b.bodyAngularVelocity(), {GetParam().spinAfter, 0, 0}, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(Spins, DampingTest,
                         ::testing::Values(DampingCase{"at_the_step_amount", 0.01f, 0.0f},
                                           DampingCase{"below_the_step_amount", 0.005f, 0.0f},
                                           DampingCase{"spinning", 1.0f, 0.98f},
                                           DampingCase{"spinning_backwards", -1.0f, -0.98f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BodyStepTest, WhoIsDampedAndWhoFeelsTheAir) {
    FakeOwner& craft = rig.owner();
    PhysicsBody& root = rig.part(craft);
    PhysicsBody& carried = rig.part(craft, 0);
    PhysicsBody& loose = rig.part(craft, 0);
    // Index 2 is the loose part, the third one made. This part is not broken off itself, yet it
    // flies with the loose part and is damped like it.
    PhysicsBody& belowLoose = rig.part(craft, 2);
    loose.brokenOff = true;
    // With the root passive, any force found on its body comes from the carried part.
    root.passive = true;
    for (PhysicsBody* p : {&root, &carried, &loose, &belowLoose}) p->setBodyLinearVelocity({0, 0, 10});

    carried.update(kStepS);
    expectNear(odeVector(dBodyGetForce(root.body)), {0, 0, 0});
    EXPECT_EQ(carried.bodyLinearVelocity().z, 10.0f) << "an owned part's update does nothing";

    for (PhysicsBody* p : {&root, &carried, &loose, &belowLoose}) p->bodyPhysicsStep(kStepS);
    EXPECT_EQ(root.bodyLinearVelocity().z, 10.0f) << "the root is neither damped nor, passive, pushed";
    EXPECT_LT(dBodyGetForce(root.body)[2], 0.0) << "the carried part's drag acts on the root";
    EXPECT_EQ(carried.bodyLinearVelocity().z, 10.0f);
    EXPECT_NEAR(loose.bodyLinearVelocity().z, 9.9f, 1e-5f);
    EXPECT_NEAR(belowLoose.bodyLinearVelocity().z, 9.9f, 1e-5f) << "no longer carried by the root";
    EXPECT_EQ(loose.brokenOffSteps, 1);
    for (PhysicsBody* p : {&root, &carried, &loose, &belowLoose}) EXPECT_EQ(p->waterDepth, -1.0f);
}

// Sleep is read from the body that carries the part, so disabling the root's body is enough to
// stop the carried part's step. The depth of 0.3 is a marker that the step must leave alone.
TEST_F(BodyStepTest, SleepingAssemblyDoesNothing) {
    FakeOwner& craft = rig.owner();
    PhysicsBody& root = rig.part(craft);
    PhysicsBody& carried = rig.part(craft, 0);
    root.setBodyLinearVelocity({0, 0, 10});
    carried.waterDepth = 0.3f;
    dBodyDisable(root.body);
    carried.bodyPhysicsStep(kStepS);
    EXPECT_EQ(carried.waterDepth, 0.3f);
    EXPECT_EQ(carried.airVelocity, (d3dx::Vector3{0, 0, 0}));
    expectNear(odeVector(dBodyGetForce(root.body)), {0, 0, 0});
}

// The run of 3000 steps is 60 s, long enough for both to settle. Without a limit the undamped body
// would reach about 589 m/s.
TEST_F(BodyStepTest, FreeBodyFallsToItsDampedSpeedOrIsHeldAtTheLimit) {
    PhysicsBody& damped = rig.freeBody({0, 1000, 0});
    PhysicsBody& undamped = rig.freeBody({10, 1000, 0});
    undamped.linDamp = 0.0f;
    for (int i = 0; i < 3000; ++i) rig.step();
    // Each step takes 1 % off and gravity adds 9.81 x 0.02: they balance at 9.81 / 0.5.
    EXPECT_NEAR(damped.bodyLinearVelocity().y, -9.81f / 0.5f, 1e-3f);
    // The clamp acts inside the body's step and gravity is added afterwards by the world step, so
    // the body ends one step of gravity, about 0.196 m/s, beyond the limit while the sampled
    // airflow is exactly 150.
    EXPECT_FLOAT_EQ(flight::vectorLength(undamped.airVelocity), 150.0f);
    EXPECT_NEAR(undamped.bodyLinearVelocity().y, -150.0f - 9.81f * kStepS, 1e-3f);
}

// ---- damage smoke ----

struct SmokeCase {
    const char* name;
    int index;
    bool smokes;
};

void PrintTo(const SmokeCase& c, std::ostream* os) { *os << c.name; }

class DamageSmokeTest : public BodyStepTest, public ::testing::WithParamInterface<SmokeCase> {};

// Two windows run from the moment of breaking off: fire every third step before step 80, and black
// smoke by a random draw before step 50. The step count goes on after both have closed.
TEST_P(DamageSmokeTest, BrokenOffPartSmokesForItsFirstStepsOnlyBelowIndexTen) {
    FakeOwner& craft = rig.owner();
    PhysicsBody* part = nullptr;
    // Making index + 1 parts gives the last one the index under test.
    for (int i = 0; i <= GetParam().index; ++i) part = &rig.part(craft, 0);
    part->brokenOff = true;
    part->setBodyPosition({5, 6, 7});
    ASSERT_TRUE(part->fireSmoke && part->blackSmoke);
    // A fixed seed makes the draws repeatable, so the loose bounds on the black puffs cannot fail
    // by chance.
    sys::srand15(7);

    std::vector<int> fireSteps;
    int black = 0;
    int blackAfterWindow = 0;
    for (int step = 1; step <= 100; ++step) {
        const int fireBefore = rig.particlesOf(*part->fireSmoke);
        const int blackBefore = rig.particlesOf(*part->blackSmoke);
        part->bodyPhysicsStep(kStepS);
        // The emitters stand still: the world does not step.
        if (rig.particlesOf(*part->fireSmoke) > fireBefore) fireSteps.push_back(step);
        const int puffs = rig.particlesOf(*part->blackSmoke) - blackBefore;
        black += puffs;
        if (step >= 50) blackAfterWindow += puffs;
    }
    EXPECT_EQ(part->brokenOffSteps, 100);
    EXPECT_EQ(blackAfterWindow, 0);
    if (!GetParam().smokes) {
        EXPECT_TRUE(fireSteps.empty());
        EXPECT_EQ(black, 0);
        return;
    }
    std::vector<int> expected;
    // Steps 3, 6 and so on up to 78, which is 26 puffs.
    for (int step = 3; step < 80; step += 3) expected.push_back(step);
    EXPECT_EQ(fireSteps, expected);
    EXPECT_GT(black, 0) << "one draw in ten over 49 steps";
    EXPECT_LT(black, 49);
    expectNear(part->fireSmoke->boundCentre, {5, 6, 7});
    EXPECT_EQ(part->fireSmoke->scene, rig.scene.get());
}

INSTANTIATE_TEST_SUITE_P(Parts, DamageSmokeTest,
                         ::testing::Values(SmokeCase{"index_9", 9, true}, SmokeCase{"index_10", 10, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BodyStepTest, SmokeEmittersCarryTheirSettings) {
    PhysicsBody& b = rig.freeBody();
    ASSERT_TRUE(b.blackSmoke && b.fireSmoke);
    const world::ParticleEmitter& black = *b.blackSmoke;
    const world::ParticleEmitter& fire = *b.fireSmoke;
    EXPECT_EQ(black.textureName, "blackSmoke.qxi");
    EXPECT_EQ(fire.textureName, "fireSmoke.qxi");
    EXPECT_TRUE(black.particleQuad() && fire.particleQuad());
    EXPECT_EQ(black.intervalS, 0.0f);
    EXPECT_EQ(fire.intervalS, 0.0f);
    EXPECT_EQ(black.speedMaxMps, 5.0f);
    EXPECT_EQ(fire.speedMinMps, 0.1f);
    EXPECT_EQ(black.direction, (d3dx::Vector3{0, 0, 1}));
    EXPECT_EQ(fire.coneMaxDeg, 180.0f);
    EXPECT_EQ(black.lifeMaxS, 8.0f);
    EXPECT_EQ(fire.lifeMinS, 0.1f);
    EXPECT_EQ(black.fadeFraction, 0.001f);
    EXPECT_EQ(fire.endScaleMax, 5.5f);
    EXPECT_EQ(black.startScaleMin, 0.2f);
    EXPECT_EQ(black.slowing, 0.0001f);
    EXPECT_EQ(black.gravity, (d3dx::Vector3{0, 0.05f, 0}));
    EXPECT_EQ(fire.gravity, (d3dx::Vector3{0, 0, 0}));
    // The emitter holds degrees: 10.1 rad is about 578.7 degrees, more than a full turn.
    EXPECT_NEAR(fire.spinMaxDeg * std::numbers::pi_v<float> / 180.0f, 10.1f, 1e-5f);

    PhysicsBody plain(rig.world);
    EXPECT_FALSE(plain.blackSmoke || plain.fireSmoke) << "no graphics, no smoke";
}

}  // namespace
