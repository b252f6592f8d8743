/*
 * Checks a wing part along the path its data takes. Planform fields and record curves go through
 * updateWingPlanform, which derives area, ratios, shifted curve points and a lift table by degree;
 * the coefficient methods read these at the current angleOfAttack, and bodyPhysicsStep turns the
 * result into a force on the craft's root. The last group covers record text, defaults and
 * mirroring, where the planform has to be derived again. The wing's step is called with no world
 * step after it, so ODE still holds the force when a test reads it.
 */
#include "flight/parts/airfoil_part.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "flight/parts/airfoil_part_record.h"
#include "tests/flight/part_rig.h"

namespace {

using flight::AirfoilPart;
using flight::CurveValues;
using flight::testrig::addPart;
using flight::testrig::BodyRig;
using flight::testrig::expectNear;
using flight::testrig::FakeOwner;
using flight::testrig::heldForce;
using flight::testrig::heldTorque;
using flight::testrig::kStepS;

constexpr float kDegToRad = 3.14159265f / 180.0f;

class AirfoilTest : public ::testing::Test {
protected:
    AirfoilTest() {
        // The root has to come first: part() makes a craft's first part its own parent, and the
        // tests look for the wing's force on this body.
        root = &rig.part(craft);
        wing = &addPart<AirfoilPart>(rig, craft);
    }

    // Lift and drag at `alphaDeg` with the given increments.
    std::pair<float, float> coefficients(float alphaDeg, float liftIncrement = 0.0f, float dragIncrement = 0.0f) {
        wing->angleOfAttack = alphaDeg;
        float lift = 0.0f;
        float drag = 0.0f;
        float third = 0.0f;
        wing->airfoilCoefficients(lift, drag, third, 0.0f, liftIncrement, dragIncrement);
        return {lift, drag};
    }
    // What the wing's lift adds to its drag.
    float inducedDrag(float lift) const {
        // Reads the ratios the wing holds now, so a changed planform must be derived first. With
        // aspect ratio 2 and taper ratio 1 it is 1.163 * 0.318 / 2 = 0.185 times lift squared: a
        // lift of 0.5 adds about 0.046.
        return (1.0f + AirfoilPart::taperFactor(wing->taperRatio)) * lift * lift * 0.318f / wing->aspectRatio;
    }

    BodyRig rig;
    FakeOwner& craft = rig.owner();
    flight::PhysicsBody* root = nullptr;
    AirfoilPart* wing = nullptr;
};

// ---- planform ----

struct PlanformCase {
    const char* name;
    // Inputs first, then what they must give: area is span times the mean chord and aspect ratio
    // is span squared over area, so span 1 with both chords 0.5 gives 0.5 and 2.
    float span, rootChord, tipChord;
    float area, aspectRatio, taperRatio;
    CurveValues effAngles;
    // The suffixes are curve indices: 3 and 5 are the points on either side of zero, where the cap
    // can apply; 2 and 6 are the next ones out, which keep their lift.
    float lift2, lift3, lift5, lift6;
};

void PrintTo(const PlanformCase& c, std::ostream* os) { *os << c.name; }

class AirfoilPlanformTest : public AirfoilTest, public ::testing::WithParamInterface<PlanformCase> {};

TEST_P(AirfoilPlanformTest, DerivesRatiosShiftsThePointsAndCapsTheInnerLift) {
    const PlanformCase& c = GetParam();
    wing->span = c.span;
    wing->rootChord = c.rootChord;
    wing->tipChord = c.tipChord;
    wing->updateWingPlanform();
    EXPECT_NEAR(wing->area, c.area, 1e-5f);
    EXPECT_NEAR(wing->aspectRatio, c.aspectRatio, 1e-5f);
    EXPECT_NEAR(wing->taperRatio, c.taperRatio, 1e-5f);
    for (std::size_t i = 0; i < flight::kCurvePoints; ++i) {
        EXPECT_NEAR(wing->effAngles[i], c.effAngles[i], 0.01f) << "point " << i;
    }
    EXPECT_NEAR(wing->effLift[2], c.lift2, 0.001f);
    EXPECT_NEAR(wing->effLift[3], c.lift3, 0.001f);
    EXPECT_NEAR(wing->effLift[5], c.lift5, 0.001f);
    EXPECT_NEAR(wing->effLift[6], c.lift6, 0.001f);
    // The lift table follows the effective points.
    EXPECT_NEAR(wing->liftTable[90], 0.0f, 1e-5f);
    EXPECT_NEAR(wing->liftCurveAt(wing->effAngles[5]), wing->effLift[5], 1e-5f);
}

// The shift falls as aspect ratio grows. Points 5 and 6 start at 10 and 24 degrees, so aspect
// ratio 2 moves both by 11.67 and aspect ratio 1 by 23.33; point 7 moves half as far, and 0 and 90
// stay. The cap is proportional to aspect ratio, 0.471 at 1 and 0.943 at 2; at 4 it would exceed
// the curve's own 1.1 and has no effect. Without a root chord, tip over root cannot be formed and
// the ratio is 0.3.
INSTANTIATE_TEST_SUITE_P(
    Wings, AirfoilPlanformTest,
    ::testing::Values(
        PlanformCase{"default_wing", 1.0f, 0.5f, 0.5f, 0.5f, 2.0f, 1.0f,
                     {-90, -50.83f, -35.67f, -21.67f, 0, 21.67f, 35.67f, 50.83f, 90}, -1.0f, -0.943f, 0.943f, 1.0f},
        // A short wing loses lift at the inner points and has them pushed far out.
        PlanformCase{"aspect_ratio_1", 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f,
                     {-90, -56.67f, -47.33f, -33.33f, 0, 33.33f, 47.33f, 56.67f, 90}, -1.0f, -0.471f, 0.471f, 1.0f},
        // No area: aspect ratio 1 and its shift, but no caps.
        PlanformCase{"zero_span", 0.0f, 0.5f, 0.5f, 0.0f, 1.0f, 1.0f,
                     {-90, -56.67f, -47.33f, -33.33f, 0, 33.33f, 47.33f, 56.67f, 90}, -1.0f, -1.1f, 1.1f, 1.0f},
        PlanformCase{"zero_root_chord", 1.0f, 0.0f, 0.5f, 0.25f, 4.0f, 0.3f,
                     {-90, -47.55f, -29.09f, -15.09f, 0, 15.09f, 29.09f, 47.55f, 90}, -1.0f, -1.1f, 1.1f, 1.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AirfoilTest, TaperFactorInterpolatesTheTableAndHoldsItsEnds) {
    EXPECT_FLOAT_EQ(AirfoilPart::taperFactor(-1.0f), 0.163f);
    EXPECT_NEAR(AirfoilPart::taperFactor(0.25f), 0.01f, 1e-6f);
    EXPECT_NEAR(AirfoilPart::taperFactor(0.625f), 0.0725f, 1e-6f);
    EXPECT_FLOAT_EQ(AirfoilPart::taperFactor(1.0f), 0.163f);
    EXPECT_FLOAT_EQ(AirfoilPart::taperFactor(7.0f), 0.163f);
}

TEST_F(AirfoilTest, NoLiftAtTheTenDegreePointLeavesTheCurvesWithoutShiftOrCap) {
    wing->liftCurve[5] = 0.0f;
    wing->updateWingPlanform();
    EXPECT_EQ(wing->effAngles, wing->curveAngles);
    EXPECT_EQ(wing->effLift, wing->liftCurve);
    for (float lift : wing->liftTable) ASSERT_TRUE(std::isfinite(lift));
}

TEST_F(AirfoilTest, RepeatedAngleTakesTheLowerPointOfItsEmptyInterval) {
    // Without a shift the record angles are the effective ones; the first two meet.
    wing->liftCurve[5] = 0.0f;
    // Points 0 and 1 now enclose an interval of zero width, where interpolation would divide by
    // zero. Lift 0.25 marks the lower point and drag 5 the upper one, so taking the wrong end
    // would show.
    wing->curveAngles[1] = -90.0f;
    wing->liftCurve[0] = 0.25f;
    wing->dragCurve[1] = 5.0f;
    wing->updateWingPlanform();
    EXPECT_FLOAT_EQ(wing->liftCurveAt(-90.0f), 0.25f);
    const auto [lift, drag] = coefficients(-90.0f);
    EXPECT_FLOAT_EQ(lift, wing->liftTable[0]);
    EXPECT_FLOAT_EQ(drag, wing->dragCurve[0] + inducedDrag(lift));
}

// ---- coefficients ----

TEST_F(AirfoilTest, LiftTableIsCyclicOverHalfATurn) {
    // Filling the table by hand works because the coefficients read it without rebuilding it;
    // updateWingPlanform here would overwrite it. It has one entry per degree, so +90 wraps to
    // entry 0, and 89.5 lies halfway between entries 179 and 0: (3 + 1) / 2 = 2.
    wing->liftTable.fill(0.0f);
    wing->liftTable[0] = 1.0f;    // -90 degrees
    wing->liftTable[179] = 3.0f;  // +89 degrees
    EXPECT_FLOAT_EQ(coefficients(90.0f).first, 1.0f);
    EXPECT_FLOAT_EQ(coefficients(-90.0f).first, 1.0f);
    EXPECT_FLOAT_EQ(coefficients(89.5f).first, 2.0f);
    EXPECT_FLOAT_EQ(coefficients(89.0f).first, 3.0f);
}

TEST_F(AirfoilTest, AirFromBehindReadsTheMirrorAngleAtSevenTenthsOfTheLift) {
    const auto [frontLift, frontDrag] = coefficients(10.0f);
    const auto [backLift, backDrag] = coefficients(170.0f);
    ASSERT_GT(frontLift, 0.5f);
    EXPECT_FLOAT_EQ(backLift, 0.7f * frontLift);
    // The curve's drag is not reduced from behind, but the induced part follows the smaller lift
    // and is 0.49 of the front one. Taking it out on both sides leaves equal curve drag.
    EXPECT_NEAR(backDrag - inducedDrag(backLift), frontDrag - inducedDrag(frontLift), 1e-6f);
}

TEST_F(AirfoilTest, FlapIncrementsCountFullyInsideTheInnerPointsAndFadeBeyond) {
    EXPECT_NEAR(coefficients(10.0f, 0.3f).first - coefficients(10.0f).first, 0.3f, 1e-6f);
    // 40 degrees lies beyond the +24 point (35.67 on the default wing): 20/40 of it.
    EXPECT_NEAR(coefficients(40.0f, 0.3f).first - coefficients(40.0f).first, 0.15f, 1e-6f);
    // A drag increment adds its size, whatever its sign.
    const float lift = coefficients(10.0f).first;
    EXPECT_NEAR(coefficients(10.0f, 0.0f, -0.05f).second - coefficients(10.0f).second, 0.05f, 1e-6f);
    EXPECT_NEAR(coefficients(10.0f).second, wing->effDrag[4] + (wing->effDrag[5] - wing->effDrag[4]) * 10.0f / 21.67f +
                                                inducedDrag(lift),
                1e-3f);
}

TEST_F(AirfoilTest, TwoInputsAverageTheirFlapsAndOneInputActsAlone) {
    wing->inputChannel = {6, 7, 0, 0};
    craft.controlBlock.channel(6).output = 1.0f;
    craft.controlBlock.channel(7).output = -1.0f;
    wing->angleOfAttack = 5.0f;
    const float plain = coefficients(5.0f).first;
    float lift = 0.0f;
    float drag = 0.0f;
    float extra = 1.0f;
    wing->aeroCoefficient(lift, drag, extra);
    EXPECT_NEAR(lift, plain, 1e-6f) << "+0.3 and -0.3 average out";
    EXPECT_EQ(extra, 0.0f);
    // Channel 7 drops out and input 0 is not halved: its 0.3 at output 1 counts in full.
    wing->inputCount = 1;
    wing->aeroCoefficient(lift, drag, extra);
    EXPECT_NEAR(lift, plain + 0.3f, 1e-6f) << "input 0 alone, at full travel";
}

// ---- the step ----

TEST_F(AirfoilTest, FlowFromBelowLiftsAcrossTheFlowAndDragsAlongIt) {
    const float alpha = 5.0f * kDegToRad;
    const float speed = 20.0f;
    // Moving forward and slightly down makes the air come from below. The velocity is set on the
    // root alone, since that is the body whose motion the wing uses.
    root->setBodyLinearVelocity(d3dx::Vector3{0.0f, -std::sin(alpha), std::cos(alpha)} * speed);
    wing->bodyPhysicsStep(kStepS);
    EXPECT_NEAR(wing->angleOfAttack, 5.0f, 1e-3f) << "air from below is a positive angle";
    EXPECT_FLOAT_EQ(wing->airDensity, 1.225f * 1.1f);
    float lift = 0.0f;
    float drag = 0.0f;
    float extra = 0.0f;
    wing->aeroCoefficient(lift, drag, extra);
    // Five stations of a fifth each: the whole wing's dynamic pressure.
    const float q = 0.5f * 1.225f * 1.1f * wing->area * speed * speed;
    // Perpendicular to the flow but not of unit length: it is the unit normal times cos(alpha),
    // about 0.996 here. flowDir is the unit vector opposite to the motion.
    const d3dx::Vector3 liftDir{0.0f, std::cos(alpha) * std::cos(alpha), std::sin(alpha) * std::cos(alpha)};
    const d3dx::Vector3 flowDir{0.0f, std::sin(alpha), -std::cos(alpha)};
    expectNear(heldForce(root->body), (liftDir * lift + flowDir * drag) * q, 1e-3f);
    expectNear(wing->forceSum, (liftDir * lift + flowDir * drag) * q, 1e-3f);
}

TEST_F(AirfoilTest, YawingWingDragsMoreOnItsOuterHalf) {
    // Turning at +1 rad/s about y makes a point at x = -0.2 go forward at 20.2 m/s and one at +0.2
    // at 19.8. The faster side has more drag, and a larger pull along -z at negative x gives a
    // negative torque about y.
    root->setBodyLinearVelocity({0.0f, 0.0f, 20.0f});
    root->setBodyAngularVelocity({0.0f, 1.0f, 0.0f});
    wing->bodyPhysicsStep(kStepS);
    EXPECT_LT(heldTorque(root->body).y, 0.0f) << "the drag torque opposes the yaw";
}

TEST_F(AirfoilTest, StillAirGivesNoForce) {
    wing->angleOfAttack = 33.0f;
    wing->bodyPhysicsStep(kStepS);
    EXPECT_EQ(wing->angleOfAttack, 0.0f);
    expectNear(heldForce(root->body), {}, 0.0f);
}

struct IdleWingCase {
    const char* name;
    bool brokenOff;
    bool passive;
    bool ownParent;  // carried by a part of its own rather than the root
};

void PrintTo(const IdleWingCase& c, std::ostream* os) { *os << c.name; }

class AirfoilIdleTest : public AirfoilTest, public ::testing::WithParamInterface<IdleWingCase> {};

TEST_P(AirfoilIdleTest, WingNotCarriedByTheRootMakesNoWingForce) {
    const IdleWingCase& c = GetParam();
    wing->brokenOff = c.brokenOff;
    wing->passive = c.passive;
    if (c.ownParent) wing->useColl = true;
    // Both bodies get the same flow, 5.7 degrees from below, so a wing that still made lift would
    // show it whichever of the two it read or pushed.
    root->setBodyLinearVelocity({0.0f, -2.0f, 20.0f});
    wing->setBodyLinearVelocity({0.0f, -2.0f, 20.0f});
    wing->bodyPhysicsStep(kStepS);
    expectNear(heldForce(root->body), {}, 0.0f);
    expectNear(heldForce(wing->body), {}, 0.0f);
    expectNear(wing->forceSum, {}, 0.0f);
    EXPECT_FLOAT_EQ(wing->airDensity, 1.225f);
}

INSTANTIATE_TEST_SUITE_P(Wings, AirfoilIdleTest,
                         ::testing::Values(IdleWingCase{"broken_off", true, false, false},
                                           IdleWingCase{"passive", false, true, false},
                                           IdleWingCase{"carried_by_itself", false, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- records, defaults and mirroring ----

std::string wingText(const AirfoilPart& part) {
    // The name differs from the default "body", which lets the refused-record test tell whether
    // the base record was taken.
    flight::PartRecord base = part.partRecord();
    base.name = "wing";
    std::string own;
    flight::writeAirfoilRecordText(own, part);
    return flight::testrig::partText(flight::kKindAirfoil, base, own);
}

TEST_F(AirfoilTest, RecordReadsBackToTheSameTextAndDerivesFlapDrag) {
    wing->span = 2.0f;
    wing->tipChord = 0.25f;
    wing->flapLift = {0.4f, 0.6f};
    wing->liftCurve[5] = 1.3f;
    AirfoilPart& read = flight::testrig::readPart<AirfoilPart>(rig, craft, wingText(*wing));
    EXPECT_EQ(read.span, 2.0f);
    EXPECT_EQ(read.liftCurve[5], 1.3f);
    EXPECT_FLOAT_EQ(read.flapDrag[0], 0.08f);
    EXPECT_FLOAT_EQ(read.flapDrag[1], 0.12f);
    EXPECT_NEAR(read.area, 2.0f * 0.75f * 0.5f, 1e-6f) << "the planform is derived from the record";
    std::string written;
    ASSERT_EQ(read.writePartRecord(written, false), S_OK);
    // This compares the part's own writer with the text built by the test; the last check shows
    // that another read and write changes nothing.
    EXPECT_EQ(written, wingText(read));
    std::string again;
    ASSERT_EQ(flight::testrig::readPart<AirfoilPart>(rig, craft, written).writePartRecord(again, false), S_OK);
    EXPECT_EQ(again, written);
}

TEST_F(AirfoilTest, RefusedRecordSaysWhyAndLeavesTheWingAsItWas) {
    const std::string full = wingText(*wing);
    // Not a part of the craft, hence without owner. Being local, it is destroyed before the
    // fixture's rig destroys the ODE world its body lives in.
    AirfoilPart fresh(rig.world);
    fresh.span = 3.0f;
    // One text is cut 12 characters short; the other has its last line replaced by one with a
    // letter among the numbers. rfind starts before the final newline, otherwise it would find
    // that one and the last line would stay.
    for (const std::string& text : {full.substr(0, full.size() - 12), full.substr(0, full.rfind('\n', full.size() - 2)) +
                                                                          "\n1 2 x 4 5 6 7 8 9 10 11 12 13 14\n"}) {
        sys::TokenReader in(text);
        std::int32_t kind = 0;
        std::string error;
        ASSERT_TRUE(flight::readPartHeader(in, kind, error));
        EXPECT_EQ(fresh.readPartRecord(in, {}, craft, error), E_FAIL);
        EXPECT_NE(error.find("wing record"), std::string::npos) << error;
        EXPECT_EQ(fresh.span, 3.0f);
        EXPECT_EQ(fresh.name, "body") << "the body's part of the record was not taken either";
        EXPECT_EQ(fresh.owner, nullptr);
    }
}

TEST_F(AirfoilTest, DefaultsKeepAtMostTwoFlapInputs) {
    // More inputs than there are flap values to keep, so storing and restoring must stop at two
    // instead of following the count.
    wing->inputCount = 4;
    wing->flapLift = {0.7f, 0.8f};
    wing->span = 1.5f;
    wing->curveAngles[6] = 30.0f;
    wing->storeBodyDefaults();
    EXPECT_EQ(wing->defFlapLift, (flight::FlapValues{0.7f, 0.8f}));
    EXPECT_EQ(wing->defSpan, 1.5f);
    wing->flapLift = {0.0f, 0.0f};
    wing->span = 4.0f;
    wing->curveAngles[6] = 26.0f;
    wing->restoreBodyDefaults();
    EXPECT_EQ(wing->flapLift, (flight::FlapValues{0.7f, 0.8f}));
    EXPECT_EQ(wing->span, 1.5f);
    EXPECT_EQ(wing->curveAngles[6], 30.0f);
    EXPECT_NEAR(wing->area, 0.75f, 1e-6f) << "the planform is derived again";
}

TEST_F(AirfoilTest, MirroredWingTakesPlanformCurvesAndTheSourcesFlaps) {
    wing->span = 1.8f;
    wing->liftCurve[6] = 0.9f;
    wing->inputCount = 1;
    // With one input just the first value goes over; the 0.3 in second place is the target's own
    // default. The offset changes sign in x, and span 1.8 times the mean chord 0.5 gives area 0.9.
    wing->flapLift = {0.5f, 0.9f};
    wing->offset = {1.0f, 0.0f, 0.0f};
    AirfoilPart other(rig.world);
    wing->copyMirroredInto(other);
    EXPECT_EQ(other.span, 1.8f);
    EXPECT_EQ(other.liftCurve[6], 0.9f);
    EXPECT_EQ(other.flapLift, (flight::FlapValues{0.5f, 0.3f})) << "only the source's one input";
    EXPECT_EQ(other.offset.x, -1.0f);
    EXPECT_NEAR(other.area, 0.9f, 1e-6f);
}

}  // namespace
