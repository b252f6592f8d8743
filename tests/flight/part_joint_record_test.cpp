/*
 * Checks the text form of a joint record and the building of a joint from it. A record is written
 * to text, often damaged or altered there, and read back, so writer and reader are held to one
 * format. The type number stands ahead of the record and is consumed by the caller before the
 * record is read. Two layers refuse bad input: the text reader checks words, numbers and fixed
 * ranges, while readJoint checks the parts the craft really has and the axes its type needs. A
 * refusal must name its reason and leave the record or joint as it was.
 */
#include "flight/parts/part_joint_record.h"

#include <gtest/gtest.h>

#include <string>

#include "flight/parts/part_joint.h"
#include "tests/flight/joint_rig.h"

namespace flight {
namespace {

using testrig::FakeCraft;
using testrig::JointRig;

// The numbers on the maxAngle line all differ, as do the speed and delays of the gear line, so two
// swapped fields show up in the text. The refusal cases search for pieces of this record's text; a
// changed value here has to be changed there too.
JointRecord sampleRecord() {
    JointRecord r;
    r.bi1 = 2;
    r.bi2 = 3;
    r.anchor = {0.5f, -0.25f, 1.125f};
    r.axis1 = {0.0f, 0.0f, 1.0f};
    r.axis2 = {0.0f, 1.0f, 0.0f};
    r.maxAngle = 45.0f;
    r.targetVel = 0.3f;
    r.fMax = 12.5f;
    r.fudgeFactor = 0.2f;
    r.inputCount = 2;
    r.inputs[0] = {1, -2};
    r.inputs[1] = {6, 3};
    r.springRate = 1.5f;
    r.springRate2 = 2.5f;
    r.springOn = true;
    r.gear = true;
    r.gearSpeed = 0.75f;
    r.retractDelay = 0.5f;
    r.extendDelay = 0.1f;
    r.anchorFromPart = false;
    r.hideWhenRetracted = false;
    return r;
}

TEST(JointRecordText, WritesTheTypeLineThenEightLinesEachItemFollowedByASpace) {
    std::string text;
    // Floats appear in their short form, 0.3 and not 0.300000012, and flags as 1 or 0. The inputs
    // line gives the count and then channel and weight in pairs: 2, then 1 -2, then 6 3.
    writeJointRecordText(text, kJointHinge, sampleRecord());
    EXPECT_EQ(text,
              "2 \n"
              "bi1 2 bi2 3 \n"
              "anchor 0.5 -0.25 1.125 \n"
              "axis1 0 0 1 \n"
              "axis2 0 1 0 \n"
              "maxAngle 45 targetVel 0.3 fMax 12.5 fudgeFactor 0.2 \n"
              "inputs 2 1 -2 6 3 \n"
              "1.5 2.5 1 \n"
              "gear 1 0.75 0.5 0.1 0 0 \n");
}

TEST(JointRecordText, ReadsBackWhatItWrote) {
    JointRecord written = sampleRecord();
    // Four inputs is the most a record keeps, so this fills it. The axis is deliberately not of
    // unit length: the text layer must return it untouched, as normalising belongs to readJoint.
    written.inputCount = 4;
    written.inputs[2] = {7, 0};
    written.inputs[3] = {0, 100};
    written.axis1 = {0.1f, 0.7f, -0.3f};
    std::string text;
    writeJointRecordText(text, kJointSlider, written);
    sys::TokenReader in(text);
    std::int32_t type = 0;
    ASSERT_TRUE(in.value(type));
    EXPECT_EQ(type, kJointSlider);
    JointRecord read;
    std::string error;
    ASSERT_TRUE(readJointRecordText(in, read, error)) << error;
    // The records are compared for equality without tolerance, so the written digits of values
    // such as 0.1 and 0.7 must lead back to the very same floats.
    EXPECT_EQ(read, written);
    EXPECT_TRUE(in.atEnd());
}

TEST(JointRecordText, KeepsFourInputsAndReadsPastTheRest) {
    // The six pairs run 0 1, 1 2 and so on up to 5 6, so input i has weight i + 1. If the last two
    // pairs were left unread, 4 and 5 would be taken for the spring rates instead of 7.5 and 8.5.
    const std::string text =
        "bi1 0 bi2 1 anchor 0 0 0 axis1 1 0 0 axis2 0 1 0 "
        "maxAngle 30 targetVel 0 fMax 0 fudgeFactor 0.1 "
        "inputs 6 0 1 1 2 2 3 3 4 4 5 5 6 "
        "7.5 8.5 1 gear 1 2 3 4 0 1";
    sys::TokenReader in(text);
    JointRecord r;
    std::string error;
    ASSERT_TRUE(readJointRecordText(in, r, error)) << error;
    EXPECT_EQ(r.inputCount, 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(r.inputs[static_cast<std::size_t>(i)].channel, i);
        EXPECT_EQ(r.inputs[static_cast<std::size_t>(i)].weight, i + 1);
    }
    // The values after the dropped inputs land where they belong.
    EXPECT_FLOAT_EQ(r.springRate, 7.5f);
    EXPECT_FLOAT_EQ(r.springRate2, 8.5f);
    EXPECT_TRUE(r.springOn);
    EXPECT_TRUE(r.gear);
    EXPECT_FLOAT_EQ(r.extendDelay, 4.0f);
    EXPECT_TRUE(in.atEnd());
}

struct RefusedCase {
    const char* name;
    const char* from;  // replaced in the written sample record
    // An empty replacement means that the text ends at this place, not merely that the word is
    // missing.
    const char* to;
    const char* reason;
};

class JointRecordRefusal : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(JointRecordRefusal, RefusesTheRecordWithItsReasonAndChangesNothing) {
    std::string text;
    writeJointRecordText(text, kJointHinge, sampleRecord());
    // The search takes the first match in the text, so a pattern has to be long enough to hit the
    // intended field. A pattern that matches nothing fails the test at once instead of leaving an
    // undamaged record.
    text = text.substr(text.find('\n') + 1);  // the loader has read the type
    const std::string from = GetParam().from;
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), GetParam().to);
    if (std::string(GetParam().to).empty()) text.resize(at);  // cut short there

    sys::TokenReader in(text);
    JointRecord r;
    std::string error;
    EXPECT_FALSE(readJointRecordText(in, r, error));
    EXPECT_NE(error.find(GetParam().reason), std::string::npos) << error;
    // Even when the damage comes late, as in the gear line, the fields read correctly before it
    // must not show in the caller's record.
    EXPECT_EQ(r, JointRecord{});
}

// The root, part 0, may be a parent but never a child, hence 0..49 for bi1 and 1..49 for bi2. The
// fifth input of channel_of_dropped_input would not be kept, yet its channel 9 is still refused:
// dropped inputs are checked like the others.
INSTANTIATE_TEST_SUITE_P(
    Damaged, JointRecordRefusal,
    ::testing::Values(RefusedCase{"empty", "bi1", "", "ends before \"bi1\""},
                      RefusedCase{"cut_inside_anchor", "-0.25", "", "no number for anchor"},
                      RefusedCase{"cut_inside_inputs", "6 3", "", "no integer for an input channel"},
                      RefusedCase{"cut_before_gear_flags", "gear 1", "", "ends before \"gear\""},
                      RefusedCase{"other_keyword", "axis1", "firstAxis", "\"firstAxis\" where \"axis1\" belongs"},
                      RefusedCase{"word_for_number", "maxAngle 45", "maxAngle wide", "no number for maxAngle"},
                      RefusedCase{"not_finite", "fMax 12.5", "fMax inf", "fMax that is not finite"},
                      RefusedCase{"nan_spring", "1.5 2.5 1", "nan 2.5 1", "springRate that is not finite"},
                      RefusedCase{"parent_beyond_craft", "bi1 2", "bi1 50", "50 for bi1, outside 0..49"},
                      RefusedCase{"negative_part", "bi2 3", "bi2 -1", "-1 for bi2"},
                      RefusedCase{"root_hangs", "bi2 3", "bi2 0", "0 for bi2, outside 1..49"},
                      RefusedCase{"part_joined_to_itself", "bi2 3", "bi2 2", "joins part 2 to itself"},
                      RefusedCase{"negative_input_count", "inputs 2", "inputs -1", "-1 for the input count"},
                      RefusedCase{"channel_beyond_block", "6 3", "8 3", "8 for an input channel, outside 0..7"},
                      RefusedCase{"channel_of_dropped_input", "inputs 2 1 -2 6 3",
                                  "inputs 5 1 -2 6 3 0 1 0 1 9 1", "9 for an input channel"},
                      RefusedCase{"weight_beyond_32_bits", "1 -2", "1 99999999999", "for an input weight"},
                      RefusedCase{"flag_not_integer", "gear 1", "gear yes", "no integer for gear"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- reading for a craft ----

class JointReading : public ::testing::Test {
protected:
    // Part 0 is the root and part 1 hangs from it. The child's offset and its two angles are not
    // zero, so values taken from it can be told apart from defaults.
    JointReading() {
        rig.addPart(craft, 0);
        rig.addPart(craft, 0, {.offset = {1.0f, 0.5f, -2.0f}, .diRad = 0.3f, .sweepRad = 0.2f});
    }

    // The joint gets its type from its constructor, so the type number in the text is read and
    // dropped before readJoint sees the rest.
    Status read(std::int32_t type, const JointRecord& r, PartJoint& joint) {
        std::string text;
        writeJointRecordText(text, type, r);
        sys::TokenReader in(text);
        std::int32_t skipped = 0;
        EXPECT_TRUE(in.value(skipped));
        return joint.readJoint(in, craft, error);
    }

    JointRig rig;
    FakeCraft craft;
    std::string error;
};

TEST_F(JointReading, ResolvesBothPartsInTheCraftAndNormalisesAxis1) {
    PartJoint joint(kJointHinge);
    JointRecord r = testrig::jointBetween(0, 1);
    // The length is 5, so the axis must come out as {0, 0.6, 0.8}.
    r.axis1 = {0.0f, 3.0f, 4.0f};
    ASSERT_EQ(read(kJointHinge, r, joint), S_OK) << error;
    EXPECT_EQ(joint.owner, &craft);
    EXPECT_EQ(joint.part1, craft.parts[0]);
    EXPECT_EQ(joint.part2, craft.parts[1]);
    testrig::expectNear(joint.axis1, {0.0f, 0.6f, 0.8f});
    EXPECT_EQ(joint.odeJoint, nullptr);  // made only once the craft is placed
}

TEST_F(JointReading, AnchorFromPartTakesTheChildsOffsetAndSideAxis) {
    PartJoint joint(kJointHinge);
    JointRecord r = testrig::jointBetween(0, 1);
    r.anchorFromPart = true;
    // Anchor and axis are filled with values that fit no part, so the test fails if the record's
    // own numbers are used despite anchorFromPart.
    r.anchor = {9.0f, 9.0f, 9.0f};
    r.axis1 = {0.0f, 0.0f, 7.0f};
    ASSERT_EQ(read(kJointHinge, r, joint), S_OK) << error;
    testrig::expectNear(joint.anchor, craft.parts[1]->offset);
    testrig::expectNear(joint.axis1, craft.parts[1]->sideAxis);
    EXPECT_NEAR(vectorLength(joint.axis1), 1.0, 1e-5);
}

struct UnusableCase {
    const char* name;
    std::int32_t type;
    int bi1, bi2;
    d3dx::Vector3 axis1, axis2;
    const char* reason;  // null: accepted
};

class JointReadingRefusal : public JointReading, public ::testing::WithParamInterface<UnusableCase> {};

TEST_P(JointReadingRefusal, RefusesPartsTheCraftLacksAndAxesTheTypeCannotTurnAbout) {
    const UnusableCase& c = GetParam();
    PartJoint joint(c.type);
    JointRecord r = testrig::jointBetween(c.bi1, c.bi2);
    r.axis1 = c.axis1;
    r.axis2 = c.axis2;
    const Status status = read(c.type, r, joint);
    if (!c.reason) {
        EXPECT_EQ(status, S_OK) << error;
        return;
    }
    EXPECT_EQ(status, E_FAIL);
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    // A refused joint keeps no owner, no part and no piece of the record, even if one of its two
    // parts was found.
    EXPECT_EQ(joint.owner, nullptr);
    EXPECT_EQ(joint.part1, nullptr);
    EXPECT_EQ(joint.jointRecord(), JointRecord{});
}

constexpr d3dx::Vector3 kX{1.0f, 0.0f, 0.0f};
constexpr d3dx::Vector3 kY{0.0f, 1.0f, 0.0f};
// The length is not zero, but so small that the axis still has to count as having no direction.
constexpr d3dx::Vector3 kTiny{0.00005f, 0.0f, 0.0f};

// Parts 5 and 7 pass the text reader's limit of 49 and are refused only because this craft holds
// parts 0 and 1. For a hinge2, {-3, 0, 0} against {1, 0, 0} is refused as well: opposite
// directions still lie on one line. The last two cases show that an axis the type does not use may
// be zero.
INSTANTIATE_TEST_SUITE_P(
    Craft, JointReadingRefusal,
    ::testing::Values(
        UnusableCase{"child_not_in_craft", kJointBall, 0, 5, kX, kY, "names part 5, which the craft does not hold"},
        UnusableCase{"parent_not_in_craft", kJointBall, 7, 1, kX, kY, "names part 7"},
        UnusableCase{"hinge_without_axis", kJointHinge, 0, 1, {}, kY, "axis1 has no direction"},
        UnusableCase{"slider_with_vanishing_axis", kJointSlider, 0, 1, kTiny, kY, "axis1 has no direction"},
        UnusableCase{"hinge2_without_axis2", kJointHinge2, 0, 1, kX, {}, "axis2 has no direction"},
        UnusableCase{"hinge2_axes_along_one_line", kJointHinge2, 0, 1, kX, {-3.0f, 0.0f, 0.0f},
                     "axis2 runs along axis1"},
        UnusableCase{"ball_needs_no_axis", kJointBall, 0, 1, {}, {}, nullptr},
        UnusableCase{"hinge_ignores_axis2", kJointHinge, 0, 1, kX, {}, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace flight
