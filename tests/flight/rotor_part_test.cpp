/*
 * Reads RotorParts from record text into a small craft, then steps them or calls single stages of
 * their work. A record gives the blade geometry and curves; in a step the engine's drivenOmega
 * gives the rotor speed, the control outputs give the blade pitch, and the resulting force is read
 * back from the root body. The fixture's `values` and `base` are shared input for the record, so a
 * test changes them before readRotor. Later tests cover the tail rotor's trim, blades striking
 * something, and the choice, fading and turning of the drawn mesh.
 */
#include "flight/parts/rotor_part.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <ostream>
#include <string>
#include <utility>

#include "engine/mesh/mesh.h"
#include "engine/render/render_state_layer.h"
#include "flight/parts/airfoil_part_record.h"
#include "flight/parts/engine_part.h"
#include "flight/parts/fuel_tank_part.h"
#include "flight/parts/rotor_part_record.h"
#include "tests/flight/part_rig.h"
#include "tests/support/recording_renderer.h"
#include "tests/support/temp_folder.h"

namespace {

using flight::EnginePart;
using flight::RotorPart;
using flight::RotorRecord;
using flight::testrig::addPart;
using flight::testrig::BodyRig;
using flight::testrig::expectNear;
using flight::testrig::FakeOwner;
using flight::testrig::heldForce;
using flight::testrig::heldTorque;
using flight::testrig::kStepS;

constexpr float kPi = std::numbers::pi_v<float>;

// The wing lines go before the rotor's own lines; a test that does not care about the wing gets a
// default one.
std::string rotorText(const RotorRecord& rotor, const flight::PartRecord& base,
                      const flight::AirfoilRecord& wing = {}) {
    std::string own;
    flight::writeAirfoilRecordText(own, wing);
    flight::writeRotorRecordText(own, rotor);
    return flight::testrig::partText(flight::kKindRotor, base, own);
}

// A craft of `craftKind` with a root, a tank and an engine (parts 0 to 2); rotors read
// from their records come after them.
class RotorTest : public ::testing::Test {
protected:
    explicit RotorTest(std::int32_t craftKind = 1) {
        // Set before any rotor is read, because the blades' curves are chosen by the craft kind at
        // reading.
        craft.craftKind = craftKind;
        root = &rig.part(craft);
        tank = &addPart<flight::FuelTankPart>(rig, craft);
        engine = &addPart<EnginePart>(rig, craft);
        engine->tankIndex = tank->index;
        engine->setEnginePower(1.0f, 18000.0f);
        // The record refers to its engine by part index, so the engine has to be in the craft
        // before this can be filled in.
        values.drivingEngineIndex = engine->index;
        base.name = "prop";
    }

    // Uses `values` and `base` as they stand at the call; changing them afterwards does not alter
    // a rotor already read.
    RotorPart& readRotor(const flight::PartAssets& assets = {}) {
        return flight::testrig::readPart<RotorPart>(rig, craft, rotorText(values, base), assets);
    }
    // Inputs 0, 1 and 2 of a rotor on channels 2, 0 and 1, weight 1.
    void giveInputs(RotorPart& rotor) {
        rotor.inputCount = 3;
        // The channels are deliberately not in input order, so a rotor that took the input number
        // for the channel number would fail the pitch tests.
        rotor.inputChannel = {2, 0, 1, 0};
        rotor.inputWeight = {1, 1, 1, 1};
    }
    void setOutputs(float in0, float in1, float in2) {
        craft.controlBlock.channel(2).output = in0;
        craft.controlBlock.channel(0).output = in1;
        craft.controlBlock.channel(1).output = in2;
    }

    // Declared before `craft`, which is a reference obtained from it during member initialisation.
    BodyRig rig;
    FakeOwner& craft = rig.owner();
    flight::PhysicsBody* root = nullptr;
    flight::FuelTankPart* tank = nullptr;
    EnginePart* engine = nullptr;
    RotorRecord values;
    flight::PartRecord base;
};

class HelicopterRotorTest : public RotorTest {
protected:
    HelicopterRotorTest() : RotorTest(3) { values.pitchMode = flight::kPitchCollectiveCyclic; }
};

// ---- record and geometry ----

TEST_F(RotorTest, TenBySixPropellerHasItsBladeAndStationTwist) {
    // The opposite of the expected sign, so the -1 checked below can only come from the reading.
    values.spinDirection = 1.0f;
    RotorPart& prop = readRotor();
    // A ten inch propeller has a five inch blade, and 5 * 0.0254 = 0.127 m.
    EXPECT_NEAR(prop.span, 0.127f, 1e-6f);
    EXPECT_NEAR(prop.rootChord, 0.02085f, 1e-5f);
    EXPECT_NEAR(prop.tipChord, 0.01814f, 1e-5f);
    EXPECT_NEAR(prop.area, (prop.rootChord + prop.tipChord) * 0.5f * 0.127f, 1e-8f);
    // The twist is atan(pitch / (2 * pi * r)). With a six inch pitch, the first station at half an
    // inch gives atan(6 / 3.1416) = 62.36 degrees and the last at five inches gives atan(6 /
    // 31.416) = 10.81.
    EXPECT_NEAR(prop.stationTwist[0], 62.36f, 0.01f);
    EXPECT_NEAR(prop.stationTwist[9], 10.81f, 0.01f);
    for (std::size_t i = 1; i < prop.stationTwist.size(); ++i) {
        EXPECT_LT(prop.stationTwist[i], prop.stationTwist[i - 1]) << "the twist falls towards the tip";
    }
    EXPECT_EQ(prop.pitchMax, 0.0f);
    // The aspect ratio and the inertia keep what the wing lines gave.
    EXPECT_FLOAT_EQ(prop.aspectRatio, 2.0f);
    EXPECT_FLOAT_EQ(prop.mass, 0.0625f);
    expectNear(prop.inertia, {0.0125f, 0.0625f, 0.0125f}, 1e-7f);
    // The blades turn the negative way whatever the record said.
    EXPECT_EQ(prop.spinDirection, -1.0f);
    // The radial vectors reach to the middle of the blade, 0.127 / 2 = 0.0635, and blade 1 lies a
    // quarter turn from blade 0.
    expectNear(prop.bladeRadial[0], {0.0635f, 0.0f, 0.0f});
    expectNear(prop.bladeRadial[1], {0.0f, 0.0f, 0.0635f});
    expectNear(prop.bladeForward[0], {0.0f, 0.0f, 1.0f});
}

struct CurveCase {
    const char* name;
    std::int32_t craftKind;
    float dragCo, maxDragCo, zeroDrag;
};

void PrintTo(const CurveCase& c, std::ostream* os) { *os << c.name; }

// Builds its own rig instead of using RotorTest, because the craft kind comes from the parameter.
class RotorCurveTest : public ::testing::TestWithParam<CurveCase> {};

TEST_P(RotorCurveTest, BladesTakeTheFixedCurvesOfTheirCraftKind) {
    const CurveCase& c = GetParam();
    BodyRig rig;
    FakeOwner& craft = rig.owner();
    craft.craftKind = c.craftKind;
    rig.part(craft);
    RotorRecord values;
    values.pitchMode = flight::kPitchCollectiveCyclic;
    flight::PartRecord base;
    RotorPart& rotor = flight::testrig::readPart<RotorPart>(rig, craft, rotorText(values, base));
    EXPECT_EQ(rotor.curveAngles, (flight::CurveValues{-90, -45, -20, -16, 0, 16, 20, 45, 90}));
    // Curve entries pair with curveAngles by index: entry 5 is the lift at 16 degrees, and entry 4
    // below is the drag at 0 degrees.
    EXPECT_EQ(rotor.liftCurve[5], 1.7f);
    EXPECT_EQ(rotor.dragCurve[4], c.zeroDrag);
    EXPECT_EQ(rotor.dragCo, c.dragCo);
    EXPECT_EQ(rotor.maxDragCo, c.maxDragCo);
    EXPECT_EQ(rotor.pitchMax, 7.0f) << "no propeller geometry without fixed pitch";
    EXPECT_EQ(rotor.stationTwist[0], 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Crafts, RotorCurveTest,
                         ::testing::Values(CurveCase{"propeller_craft", 1, 0.02f, 2.0f, 0.08f},
                                           CurveCase{"rotor_craft", 3, 0.04f, 1.4f, 0.04f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RotorTest, RecordReadsBackToTheSameTextAndARefusalChangesNothing) {
    // Collective pitch: a fixed-pitch record would write its propeller's planform.
    values.pitchMode = flight::kPitchCollectiveCyclic;
    values.gearRatio = 2.5f;
    values.noStrike = true;
    values.cyclicGain = {5.0f, 6.0f};
    RotorPart& rotor = readRotor();
    std::string written;
    ASSERT_EQ(rotor.writePartRecord(written, false), S_OK);
    EXPECT_NE(written.find("spinDirection -1 "), std::string::npos);
    std::string again;
    // Comparing a second writing with the first covers the whole record without naming its fields.
    ASSERT_EQ(flight::testrig::readPart<RotorPart>(rig, craft, written).writePartRecord(again, false), S_OK);
    EXPECT_EQ(again, written);

    values.drivingEngineIndex = 0;
    std::string text = rotorText(values, base);
    // The 13 characters replaced are the line with both its newlines. If the writer's format
    // changes and the line is not found, replace throws rather than letting the test pass on an
    // unaltered text.
    text.replace(text.find("\n0 0.25 0.25\n"), 13, "\n77 0.25 0.25\n");
    // Built by hand, not through readRotor, so that the part can be inspected after the refusal.
    // The header has to be taken off the text first, because readPartRecord continues after it.
    RotorPart fresh(rig.world);
    sys::TokenReader in(text);
    std::int32_t kind = 0;
    std::string error;
    ASSERT_TRUE(flight::readPartHeader(in, kind, error));
    EXPECT_EQ(fresh.readPartRecord(in, {}, craft, error), E_FAIL);
    EXPECT_NE(error.find("rotor record"), std::string::npos) << error;
    // These are the values of a part that has read nothing. The record's name is "prop", so a
    // refusal that came after a partial copy would show here.
    EXPECT_EQ(fresh.name, "body");
    EXPECT_EQ(fresh.span, 1.0f);
}

// ---- the propeller ----

TEST_F(RotorTest, FixedPitchPropellerDrivenByItsEnginePushesAlongItsSpinAxis) {
    // Without gravity the speed gained below comes from the propeller alone.
    dWorldSetGravity(rig.world, 0, 0, 0);
    base.inc = kPi / 2.0f;  // the spin axis along the craft's z
    RotorPart& prop = readRotor();
    expectNear(prop.upAxis, {0.0f, 0.0f, 1.0f});
    craft.controlBlock.channel(flight::kThrottleChannel).output = 1.0f;
    engine->start();
    ASSERT_TRUE(engine->running);
    for (int i = 0; i < 25; ++i) rig.step();
    EXPECT_GT(prop.rotorSpeed, 100.0f);
    EXPECT_EQ(prop.rotorSpeed, engine->drivenOmega);
    EXPECT_LT(engine->omega, 1.2f * engine->maxOmega) << "the blades load the engine";
    const d3dx::Vector3 v = root->bodyLinearVelocity();
    EXPECT_GT(v.z, 0.5f);
    EXPECT_LT(std::fabs(v.x), 0.1f * v.z);
    EXPECT_LT(std::fabs(v.y), 0.1f * v.z);
}

TEST_F(RotorTest, PropellerWashBlowsBackAlongTheSpinAxisAtEveryStation) {
    RotorPart& prop = readRotor();
    // Sets the engine's output speed directly, so the wash can be worked out from one known number
    // without running the engine.
    engine->drivenOmega = 200.0f;
    prop.bodyPhysicsStep(kStepS);
    float expected = 0.0f;
    for (int k = 1; k <= flight::kBladeStations; ++k) {
        // Station speed grows with k while the tangent of the twist shrinks equally. Station 1 has
        // 2.54 m/s * 1.91 and station 10 has 25.4 m/s * 0.191, both about 4.85, so the stations
        // add nearly equal shares.
        const float speed = 200.0f * prop.span * static_cast<float>(k) / 10.0f;
        expected -= 4.0f * std::tan(prop.stationTwist[static_cast<std::size_t>(k - 1)] * kPi / 180.0f) * speed *
                    0.0001f * prop.windAdj * prop.propDiameter;
    }
    EXPECT_LT(expected, 0.0f);
    // The wash is handed to the engine as its reaction; it points along negative y because this
    // rotor's spin axis is y.
    expectNear(engine->reaction, {0.0f, expected, 0.0f}, 1e-4f);
}

TEST_F(RotorTest, GearRatioDividesTheEngineSpeedAndZeroCountsAsOne) {
    RotorPart& prop = readRotor();
    engine->drivenOmega = 60.0f;
    // 60 / 2 gives 30, while 0 and -3 leave the speed at 60. A ratio that is not positive thus
    // neither divides by zero nor reverses the rotor.
    for (const auto& [ratio, speed] : {std::pair{2.0f, 30.0f}, std::pair{0.0f, 60.0f}, std::pair{-3.0f, 60.0f}}) {
        prop.gearRatio = ratio;
        prop.bodyPhysicsStep(kStepS);
        EXPECT_EQ(prop.rotorSpeed, speed) << "ratio " << ratio;
    }
}

TEST_F(RotorTest, RotorWithoutAnEngineKeepsItsSpeedAndMakesNoForce) {
    // The index is valid but names a tank, so the rotor finds a part there that is not an engine.
    values.drivingEngineIndex = tank->index;
    RotorPart& prop = readRotor();
    prop.rotorSpeed = 33.0f;
    // The craft moves through the air and the rotor has a speed, so the zero force below is not
    // just the result of everything standing still.
    root->setBodyLinearVelocity({0.0f, 0.0f, 10.0f});
    prop.bodyPhysicsStep(kStepS);
    EXPECT_EQ(prop.rotorSpeed, 33.0f);
    expectNear(heldForce(root->body), {}, 0.0f);
}

// ---- the rotor disc ----

struct PitchCase {
    const char* name;
    std::int32_t mode;
    float in0, in1, in2;
    // In degrees, and added to the angle of attack the blade already has.
    std::array<float, 4> pitch;  // per blade
};

void PrintTo(const PitchCase& c, std::ostream* os) { *os << c.name; }

class BladePitchTest : public HelicopterRotorTest, public ::testing::WithParamInterface<PitchCase> {};

TEST_P(BladePitchTest, CollectivePlusCyclicByBlade) {
    const PitchCase& c = GetParam();
    RotorPart& rotor = readRotor();
    rotor.pitchMode = c.mode;
    giveInputs(rotor);
    setOutputs(c.in0, c.in1, c.in2);
    for (int b = 0; b < flight::kRotorBlades; ++b) {
        // Reset for each blade, because applyBladePitch adds to the angle and the blades' pitches
        // would otherwise pile up.
        rotor.angleOfAttack = 1.0f;
        rotor.applyBladePitch(b);
        EXPECT_NEAR(rotor.angleOfAttack, 1.0f + c.pitch[static_cast<std::size_t>(b)], 1e-5f) << "blade " << b;
        EXPECT_NEAR(rotor.lastBladePitch, c.pitch[static_cast<std::size_t>(b)], 1e-5f);
    }
}

// The collective runs from -3 to 7, so its centre is 2 and full travel adds or takes 5. A full
// cyclic input adds 7 on one blade and takes 7 on the opposite one: 2 + 7 = 9 and 2 - 7 = -5. The
// scaled mode gives 7 * 0.5 = 3.5 and ignores the other two inputs.
INSTANTIATE_TEST_SUITE_P(
    Modes, BladePitchTest,
    ::testing::Values(PitchCase{"collective_down_is_the_least_pitch", 3, -1, 0, 0, {-3, -3, -3, -3}},
                      PitchCase{"collective_up_is_the_greatest_pitch", 3, 1, 0, 0, {7, 7, 7, 7}},
                      PitchCase{"collective_centre", 3, 0, 0, 0, {2, 2, 2, 2}},
                      PitchCase{"cyclic_input_1_tilts_blades_0_and_2", 3, 0, 1, 0, {9, 2, -5, 2}},
                      PitchCase{"cyclic_input_2_tilts_blades_1_and_3", 3, 0, 0, -1, {2, -5, 2, 9}},
                      // f(0.5) = 2/3 of the gain.
                      PitchCase{"half_cyclic", 3, 0, 0.5f, 0, {2 + 14.0f / 3.0f, 2, 2 - 14.0f / 3.0f, 2}},
                      PitchCase{"input_scaled", 2, 0.5f, 1, 1, {3.5f, 3.5f, 3.5f, 3.5f}},
                      PitchCase{"fixed", 1, 0.5f, 1, 1, {7, 7, 7, 7}},
                      PitchCase{"unknown_mode_has_none", 9, 0.5f, 1, 1, {0, 0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HelicopterRotorTest, CollectiveLiftsAndCyclicRollsTheCraft) {
    RotorPart& rotor = readRotor();
    giveInputs(rotor);
    engine->drivenOmega = 150.0f;
    struct Step {
        float in0, in1;
    };
    float lift[2] = {};
    float roll[2] = {};
    // Both inputs change sign between the two passes, so lift and roll must both change sign too.
    const Step steps[2] = {{1.0f, 1.0f}, {-1.0f, -1.0f}};
    for (int i = 0; i < 2; ++i) {
        // Forces and torques add up on an ODE body until the world is stepped. No world step runs
        // here, so the second pass would otherwise include the first.
        dBodySetForce(root->body, 0, 0, 0);
        dBodySetTorque(root->body, 0, 0, 0);
        setOutputs(steps[i].in0, steps[i].in1, 0.0f);
        rotor.bodyPhysicsStep(kStepS);
        lift[i] = heldForce(root->body).y;
        // An upward force on the +x side gives a positive torque about z, which is why more lift
        // there reads as positive roll.
        roll[i] = heldTorque(root->body).z;
    }
    EXPECT_GT(lift[0], 0.0f) << "collective up lifts";
    EXPECT_LT(lift[1], 0.0f) << "collective down pushes down";
    EXPECT_GT(roll[0], 0.0f) << "more lift on the +x blade";
    EXPECT_LT(roll[1], 0.0f);
}

class TailRotorTest : public HelicopterRotorTest {
protected:
    // The sub kind and the feedback gain go into the record, so they must be in place before a
    // test reads its tail rotor.
    TailRotorTest() {
        base.subCode = flight::kTailRotorSubKind;
        values.torqueFeedback = 0.5f;
    }
    // Runs the trim alone at a share of the engine's greatest speed and returns the pitch it
    // chose. `tail` has to be set first; it is null until the test reads its rotor.
    float trimAt(float engineShare) {
        engine->drivenOmega = engineShare * engine->maxOmega;
        tail->tailRotorTrim(*engine, {}, {});
        return tail->pitchOffset;
    }
    RotorPart* tail = nullptr;
};

TEST_F(TailRotorTest, YawDampingIsBoundedByTheEngineSpeedBeforeTheTorqueFeedback) {
    tail = &readRotor();
    // Spins fast enough for the damping to hit its bound, so the results show the bound and not
    // the gain.
    tail->spinVelocity = {0.0f, 100.0f, 0.0f};
    EXPECT_NEAR(trimAt(0.8f), -7.0f, 1e-4f) << "above 55 % the bound is the full greatest pitch";
    // The factor is 0.4 * 0.4 = 0.16, which brings the bound down to 1.12 degrees.
    EXPECT_NEAR(trimAt(0.4f), -7.0f * 0.16f, 1e-4f) << "below it scaled by e^2";
    // The torque stays on the body because no world step follows. Half of it is taken off the
    // bounded pitch, giving -7 - 1 = -8, beyond the bound itself.
    dBodyAddTorque(root->body, 0, 2, 0);
    EXPECT_NEAR(trimAt(0.8f), -7.0f - 2.0f * 0.5f, 1e-4f) << "the feedback acts after the bound";
}

TEST_F(TailRotorTest, HeadingErrorPastTheLimitMovesTheReferenceHalfwayToTheNose) {
    tail = &readRotor();
    values.gyroGain = 1.0f;
    // The craft yawed 30 degrees from its reference; the limit is 5.
    d3dx::Matrix yaw = d3dx::matrixRotationY(30.0f * kPi / 180.0f);
    root->setBodyRotation(yaw);
    tail->headingRef = {0.0f, 0.0f, 1.0f};
    const float offset = trimAt(0.8f);
    // The reference points at 0 degrees and the nose at 30, so the reference moves to 15.
    const float halfway = 15.0f * kPi / 180.0f;
    expectNear(tail->headingRef, {std::sin(halfway), 0.0f, std::cos(halfway)});
    // The trim leaves the heading error in the root part's angleOfAttack, where it can be read
    // back.
    EXPECT_NEAR(std::fabs(root->angleOfAttack), 5.0f, 1e-4f) << "the error is held at the limit";
    EXPECT_NEAR(std::fabs(offset), 7.0f, 1e-4f);

    // Within the limit the reference stays.
    const d3dx::Vector3 before = tail->headingRef;
    // The nose now stands at 17 degrees and the reference at 15. The error of 2 is below the limit
    // of 5, so the reference must not move.
    root->setBodyRotation(d3dx::matrixRotationY(halfway + 2.0f * kPi / 180.0f));
    (void)trimAt(0.8f);
    expectNear(tail->headingRef, before);
}

TEST_F(TailRotorTest, ReferenceBehindTheNoseStartsAgainFromTheNose) {
    tail = &readRotor();
    // Directly opposite the nose there is no halfway direction: the two vectors sum to zero, which
    // cannot be normalised. The finite check below guards against that result reaching the pitch.
    tail->headingRef = {0.0f, 0.0f, -1.0f};
    (void)trimAt(0.8f);
    expectNear(tail->headingRef, {0.0f, 0.0f, 1.0f});
    EXPECT_TRUE(std::isfinite(tail->pitchOffset));
}

// ---- blade strike ----

struct StrikeCase {
    const char* name;
    int contacts;
    float rotorSpeed;
    // A depth of -1 stands for a rotor that is not in water.
    float waterDepth;
    bool noStrike;
    bool strikes;
    bool kickBounded = false;  // the blades' push is held to what they struck
};

void PrintTo(const StrikeCase& c, std::ostream* os) { *os << c.name; }

class BladeStrikeTest : public RotorTest, public ::testing::WithParamInterface<StrikeCase> {};

TEST_P(BladeStrikeTest, TurningBladesThatTouchBreakTheRotorOff) {
    const StrikeCase& c = GetParam();
    dWorldSetGravity(rig.world, 0, 0, 0);
    values.noStrike = c.noStrike;
    RotorPart& rotor = readRotor();
    engine->start();
    // Moves the rotor down against the contacts, whose normals point up, so that solving them
    // yields a real push.
    rotor.setBodyLinearVelocity({0.0f, -5.0f, 0.0f});
    dJointGroupID group = dJointGroupCreate(0);
    for (int i = 0; i < c.contacts; ++i) {
        dContact contact{};
        contact.geom.pos[0] = 0.1 * i;
        contact.geom.normal[1] = 1.0;
        contact.geom.depth = 0.01;
        contact.surface.mu = 1.0;
        dJointID joint = dJointCreateContact(rig.world, group, &contact);
        dJointAttach(joint, rotor.body, nullptr);
        // The contact has to be registered before the world step, because the solver's forces are
        // read from the feedback kept in the rotor's contact entry.
        rotor.registerContactJoint(joint, 1);
    }
    dWorldQuickStep(rig.world, kStepS);
    // Set after the world step and just before the check, so that forceCheck sees exactly the
    // case's values.
    rotor.rotorSpeed = c.rotorSpeed;
    rotor.waterDepth = c.waterDepth;
    rotor.forceCheck();
    // forceCheck must come before this, while the joints it was given still exist.
    dJointGroupDestroy(group);

    EXPECT_EQ(rotor.brokenOff, c.strikes);
    EXPECT_EQ(!craft.breaks.empty(), c.strikes);
    if (c.strikes) {
        EXPECT_EQ(craft.breaks[0], (FakeOwner::Break{rotor.index, -2}));
        EXPECT_EQ(craft.messageRecord.code, flight::kMessageHit);
        EXPECT_EQ(rotor.rotorSpeed, 0.0f);
        EXPECT_FALSE(engine->running) << "a broken rotor stops its engine";
        // Kicked along the contact's push, by the carrier's mass x span x speed x 3, but
        // no harder than the struck contact pushed: a harder push launches the craft.
        const dJointFeedback& fb = rotor.contacts[0].feedback;
        // The feedback is held in the rotor's own contact entry, so it can still be read after the
        // count went to zero and the joints were destroyed.
        const auto struckN = static_cast<float>(flight::vectorLength(flight::fromOde(fb.f1) + flight::fromOde(fb.f2)));
        const float formulaN = root->mass * rotor.span * c.rotorSpeed * 3.0f;
        EXPECT_EQ(struckN < formulaN, c.kickBounded) << "struck " << struckN << " N, formula " << formulaN << " N";
        expectNear(heldForce(root->body), {0.0f, std::min(formulaN, struckN), 0.0f}, 1e-3f);
    } else {
        EXPECT_TRUE(engine->running);
    }
    // Contacts and water depth are cleared whether or not the blades struck, so the next check
    // starts afresh.
    EXPECT_EQ(rotor.contactCount, 0);
    EXPECT_EQ(rotor.waterDepth, -1.0f);
}

// The cases sit on both sides of the conditions: one contact is spared and two strike, a depth of
// 0.05 is spared and 0.06 strikes. The no-strike setting wins even with three contacts.
INSTANTIATE_TEST_SUITE_P(Contacts, BladeStrikeTest,
                         ::testing::Values(StrikeCase{"two_contacts_turning", 2, 50.0f, -1.0f, false, true},
                                           StrikeCase{"full_speed_held_to_the_contact", 2, 1000.0f, -1.0f, false, true, true},
                                           StrikeCase{"one_contact", 1, 50.0f, -1.0f, false, false},
                                           StrikeCase{"too_slow", 2, 5.0f, -1.0f, false, false},
                                           StrikeCase{"dipping_into_water", 2, 50.0f, 0.05f, false, false},
                                           StrikeCase{"deep_in_water", 2, 50.0f, 0.06f, false, true},
                                           StrikeCase{"no_strike_set", 3, 50.0f, -1.0f, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- meshes and drawing ----

class RotorMeshTest : public RotorTest {
protected:
    RotorMeshTest() {
        // The files must exist before a rotor is read with assets(). The second box is twice as
        // wide, so the two meshes differ.
        rig.sceneRig.writeBoxMesh(folder, "prop.x", {-0.1f, 0.0f, -0.1f}, {0.1f, 0.01f, 0.1f});
        rig.sceneRig.writeBoxMesh(folder, "prop2.x", {-0.2f, 0.0f, -0.2f}, {0.2f, 0.01f, 0.2f});
    }
    flight::PartAssets assets() { return {&rig.sceneRig.device(), &rig.sceneRig.textures, folder}; }
    // Draws the rotor at `speed` and answers whether depth writes were off for it.
    bool drawnWithoutDepthWrites(RotorPart& rotor, float speed) {
        rotor.rotorSpeed = speed;
        gfx::RecordingDevice& device = testsupport::recordingDevice(rig.sceneRig.renderer);
        // Dropping the earlier calls leaves only this draw's calls to search.
        device.clearCalls();
        rotor.drawGeometry(layer);
        return !device.callsStartingWith("setRenderState(ZWriteEnable, 0)").empty();
    }

    // These members are built in the order of declaration, and it must be kept: the folder needs
    // the temporary path and the layer needs the states.
    testsupport::TempFolder temp;
    sys::ContentFolder folder{temp.path()};
    render::RenderStateLayer states{rig.sceneRig.renderer};
    world::DrawLayer layer{states, rig.sceneRig.device()};
};

TEST_F(RotorMeshTest, SpinningMeshShowsOnlyAboveTwentyRadiansPerSecond) {
    RotorPart& rotor = readRotor(assets());
    ASSERT_NE(rotor.restingMesh, nullptr);
    ASSERT_NE(rotor.spinningMesh, nullptr);
    // The limit is strict: exactly 20 keeps the resting mesh and 20.5 changes it. The last entry
    // checks that the rotor goes back when it slows down.
    for (const auto& [speed, spinning] : {std::pair{20.0f, false}, std::pair{20.5f, true}, std::pair{19.0f, false}}) {
        engine->drivenOmega = speed;
        rotor.bodyPhysicsStep(kStepS);
        EXPECT_EQ(rotor.mesh, spinning ? rotor.spinningMesh.get() : rotor.restingMesh) << speed;
        EXPECT_EQ(rotor.alphaBlend, spinning);
        // Any value other than -1 will do, so that a -1 afterwards must come from selectShadowLod.
        rotor.shadowLod = 2;
        rotor.selectShadowLod();
        EXPECT_EQ(rotor.shadowLod == -1, spinning) << speed;
    }
}

TEST_F(RotorMeshTest, BladesFadeWithSpeedAndSortNearerWhileTurning) {
    RotorPart& rotor = readRotor(assets());
    // The expected alphas follow 1 - speed / 100 down to a floor: 50 gives 0.5, 80 gives 0.2, and
    // 300 is held at 0.2.
    for (const auto& [speed, alpha] : {std::pair{0.0f, 1.0f}, std::pair{50.0f, 0.5f}, std::pair{80.0f, 0.2f}, std::pair{300.0f, 0.2f}}) {
        const bool noDepthWrites = drawnWithoutDepthWrites(rotor, speed);
        EXPECT_NEAR(rotor.mesh->meshMaterials()[0].diffuse.a, alpha, 1e-6f) << speed;
        EXPECT_NEAR(rotor.mesh->material(0).ambient.a, alpha, 1e-6f) << speed;
        EXPECT_EQ(noDepthWrites, speed > 20.0f) << speed;
    }
    // Sorting uses a lower limit than the depth writes: 10 still counts as resting, while 11
    // brings the key nearer by four times the squared bounding radius.
    rotor.rotorSpeed = 10.0f;
    rotor.updateDistanceKey({0.0f, 0.0f, 10.0f});
    const float still = rotor.distanceKey;
    rotor.rotorSpeed = 11.0f;
    rotor.updateDistanceKey({0.0f, 0.0f, 10.0f});
    EXPECT_NEAR(rotor.distanceKey, still - 4.0f * rotor.boundRadiusSq, 1e-4f);
}

TEST_F(RotorMeshTest, MeshWithoutMaterialsDrawsWithNothingToFade) {
    std::unique_ptr<d3dx::Mesh> container;
    ASSERT_EQ(d3dx::Mesh::create(1, 3, container), S_OK);
    mesh::Mesh bare(rig.sceneRig.device(), rig.sceneRig.textures, std::move(container));
    ASSERT_EQ(bare.materialCount(), 0);
    RotorPart& rotor = readRotor();
    rotor.mesh = &bare;
    rotor.restingMesh = &bare;
    EXPECT_TRUE(drawnWithoutDepthWrites(rotor, 50.0f));
    EXPECT_EQ(bare.materialCount(), 0);
    // `bare` is a local that is destroyed at the end of this test, so the rotor must not keep
    // pointers to it.
    rotor.mesh = nullptr;
    rotor.restingMesh = nullptr;
}

TEST_F(RotorMeshTest, DrawnBladesTurnByTheBladeAngle) {
    RotorPart& rotor = readRotor(assets());
    engine->drivenOmega = kPi / 2.0f / kStepS;  // a quarter turn per step
    rotor.bodyPhysicsStep(kStepS);
    // The step turns the blades by 90 degrees, and the angle is negative because the spin
    // direction is -1.
    EXPECT_NEAR(rotor.bladeAngle, -90.0f, 1e-3f);
    // The world matrix is brought up to date here, so it has to run before the matrix is checked.
    rotor.bodyPostStep();
    // A blade along +x is drawn along +z after a negative quarter turn about y.
    expectNear(d3dx::vec3TransformNormal({1.0f, 0.0f, 0.0f}, rotor.worldMatrix), {0.0f, 0.0f, 1.0f});
}

}  // namespace
