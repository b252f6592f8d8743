/*
 * Pins down the text form of a PartRecord: the exact output for a new part, a lossless return
 * trip, and the refusal of damaged text. Reading takes two calls on one TokenReader,
 * readPartHeader for the keyword and kind and then readPartRecordText for the rest. The tests lean
 * on the writer in both directions, making damaged input by editing its output and comparing whole
 * records by their written text.
 */
#include "flight/body/part_record.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using flight::PartRecord;

// Also serves as the comparison of two records, since equal text means equal values in what the
// format stores. Inputs beyond inputCount are not part of that text.
std::string written(const PartRecord& r, std::int32_t kind = 1) {
    std::string out;
    flight::writePartRecordText(out, kind, r);
    return out;
}

// A record with every value away from its default, fractions that six digits cannot hold
// included.
PartRecord unusualRecord() {
    PartRecord r;
    r.name = "wings\\left";
    r.parentIndex = 3;
    r.partCode = -7;
    r.subCode = 12;
    r.soundName = "prop.wav";
    r.inc = 0.0349066f;
    r.di = -0.1f;
    // Has no finite binary or decimal form; a float needs up to nine significant digits to return
    // to the same bits.
    r.sweep = 1.0f / 3.0f;
    r.density = 7;
    r.densityDist = 0.25f;
    r.dinc = 0.01f;
    r.ddi = -0.02f;
    r.ddensity = 8;
    r.ddensityDist = 0.5f;
    r.area = 0.75f;
    r.linDamp = 0.1f;
    r.angDamp = 0.2f;
    r.maxForce = 12345.678f;
    r.maxTorque = 999;
    r.darea = 0.7f;
    r.dlinDamp = 0.11f;
    r.dangDamp = 0.22f;
    r.dmaxForce = 1e6f;
    r.dmaxTorque = 1e-6f;
    r.liftCo = 1.5f;
    r.dragCo = 0.05f;
    r.defLiftCo = 1.4f;
    r.defDragCo = 0.06f;
    r.maxDragCo = 1.2f;
    r.defMaxDragCo = 1.3f;
    r.material = flight::kMaterialWheel;
    r.engEffect = 0.3f;
    r.defEngEffect = 0.4f;
    r.surfaceVolume = 2.5f;
    r.floatVal = 1.75f;
    r.reflectivity = 0.9f;
    r.alpha = true;
    r.hide = true;
    r.useColl = true;
    r.distanceCull = true;
    r.offset = {1.125f, -2.5f, 3.0f};
    r.centreOffset = {0.1f, 0.2f, 0.3f};
    r.defCentreOffset = {-0.1f, -0.2f, -0.3f};
    r.mass = 4.5f;
    r.defMass = 5.5f;
    r.inertia = {0.5f, 0.6f, 0.7f};
    r.defInertia = {0.8f, 0.9f, 1.0f};
    r.passive = true;
    r.inputCount = 3;
    r.inputs[0] = {0, 1};
    // Channel 7 is the highest one accepted, as 8 is refused further down, and a weight may be
    // negative.
    r.inputs[1] = {7, -2};
    r.inputs[2] = {3, 1000};
    // The highest index accepted; 50 is refused for mirrorIndex and for parentIndex alike.
    r.mirrorIndex = 49;
    r.recordSpare = -5;
    return r;
}

TEST(PartRecord, NewPartIsWrittenAsTwelveLinesInTheFixedOrder) {
    // Numbers appear in their short form, 0.1 and not 0.100000001. The space after the input count
    // belongs to the format, and edits in later tests search for it. The closing -1 is
    // mirrorIndex, where -1 stands for no mirror.
    EXPECT_EQ(written(PartRecord{}),
              "myType 1 body 0 1 0 noSound\n"
              "inc 0 di 0 sweep 0 density 20 densityDist 0.1 dinc 0 ddi 0 ddensity 20 ddensityDist 0.1\n"
              "area 1 linDamp 0.5 angDamp 0.5 maxForce 4000 maxTorque 4000 darea 1 dlinDamp 0.5 dangDamp 0.5 "
              "dmaxForce 4000 dmaxTorque 4000 liftCo 2 dragCo 0.198 defLiftCo 2 defDragCo 0.198 maxDragCo 1 "
              "defMaxDragCo 1 material 2 engEffect 0.1 defEngEffect 0.1 surfaceVolume 0 floatVal 20 reflectivity 0.35\n"
              "alpha 0 hide 0 useColl 0 distanceCull 0\n"
              "offset 0 0 0\n"
              "0 0 0\n"
              "0 0 0\n"
              "mass 1 1 0.1 0.1 0.1\n"
              "0 0 0\n"
              "0\n"
              "inputs 0 \n"
              "-1 0\n");
}

TEST(PartRecord, EveryValueReadsBackAsWritten) {
    const PartRecord original = unusualRecord();
    const std::string text = written(original, 3);
    sys::TokenReader in(text);
    std::int32_t kind = 0;
    std::string error;
    // The header has to be read first, as it leaves the reader at the name, where
    // readPartRecordText starts.
    ASSERT_TRUE(flight::readPartHeader(in, kind, error)) << error;
    EXPECT_EQ(kind, 3);
    PartRecord reread;
    ASSERT_TRUE(flight::readPartRecordText(in, reread, error)) << error;
    EXPECT_TRUE(in.atEnd());
    // Covers the fields not checked one by one below. Those direct checks are still needed,
    // because a value lost in both writing and reading would leave the two texts equal.
    EXPECT_EQ(written(reread, 3), text);
    EXPECT_EQ(reread.name, "wings\\left");
    // Compared exactly, not within a tolerance: the written digits must bring back the very same
    // float.
    EXPECT_EQ(reread.sweep, 1.0f / 3.0f);
    EXPECT_EQ(reread.maxForce, 12345.678f);
    EXPECT_EQ(reread.offset, original.offset);
    EXPECT_EQ(reread.inputs[1].channel, 7);
    EXPECT_EQ(reread.inputs[1].weight, -2);
    EXPECT_EQ(reread.mirrorIndex, 49);
    EXPECT_TRUE(reread.alpha && reread.hide && reread.useColl && reread.distanceCull && reread.passive);
}

TEST(PartRecord, FlagsTakeAnyNonZeroIntegerAndInputsStopAtTheirCount) {
    std::string text = written(PartRecord{});
    text.replace(text.find("alpha 0 hide 0"), 14, "alpha -3 hide 2");
    text.replace(text.find("inputs 0 "), 9, "inputs 1 5 -1 ");
    sys::TokenReader in(text);
    std::int32_t kind = 0;
    std::string error;
    PartRecord r;
    // Planted in the second slot before reading, to show that a count of 1 leaves this slot alone.
    r.inputs[1] = {6, 9};
    ASSERT_TRUE(flight::readPartHeader(in, kind, error) && flight::readPartRecordText(in, r, error)) << error;
    EXPECT_TRUE(r.alpha);
    EXPECT_TRUE(r.hide);
    EXPECT_EQ(r.inputCount, 1);
    EXPECT_EQ(r.inputs[0].channel, 5);
    EXPECT_EQ(r.inputs[0].weight, -1);
    EXPECT_EQ(r.inputs[1].channel, 6) << "inputs beyond the count keep what they held";
}

struct HostileCase {
    const char* name;
    std::string from;  // replaced in the text of a new part's record (after the header)
    std::string to;
    const char* reason;  // part of the error text
    bool cut = false;    // the text ends right after the replacement
};

// Found by GoogleTest through the argument's type, so a failing case is reported by its name and
// not as raw bytes.
void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

class PartRecordHostileTest : public ::testing::TestWithParam<HostileCase> {};

TEST_P(PartRecordHostileTest, IsRefusedWholeWithItsReason) {
    const HostileCase& c = GetParam();
    // Drops the header, because readPartRecordText expects to start at the part's name.
    std::string text = written(PartRecord{}).substr(std::string("myType 1 ").size());
    const std::size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos) << c.from;
    text.replace(at, c.from.size(), c.to);
    if (c.cut) text.resize(at + c.to.size());

    // Starts from values far from the defaults, so a reader that stored some fields before meeting
    // the error would change the text compared at the end.
    PartRecord r = unusualRecord();
    const std::string before = written(r);
    sys::TokenReader in(text);
    std::string error;
    EXPECT_FALSE(flight::readPartRecordText(in, r, error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_EQ(written(r), before) << "a refused record changes nothing";
}

// Several rows sit just past a limit: index 50 where 49 passes, channel 8 where 7 passes, 64
// characters where 63 fit. The replacement hits the first match in the text, so "body 0 1" covers
// the name, parentIndex and part code. In the row with cut input pairs, the count promises two
// pairs but the text stops after the second channel, before its weight.
INSTANTIATE_TEST_SUITE_P(
    Records, PartRecordHostileTest,
    ::testing::Values(
        HostileCase{"empty", "body", "", "ends before its name", true},
        HostileCase{"ends_inside_line_three", "material 2 engEffect", "material 2", "ends before \"engEffect\"", true},
        HostileCase{"ends_before_the_mirror_index", "-1 0\n", "", "no integer for mirrorIndex"},
        HostileCase{"unknown_keyword", "densityDist 0.1 dinc", "densityDist 0.1 dinq", "\"dinq\" where \"dinc\""},
        HostileCase{"keywords_swapped", "inc 0 di 0", "di 0 inc 0", "where \"inc\" belongs"},
        HostileCase{"word_for_a_number", "area 1 ", "area wide ", "no number for area"},
        HostileCase{"not_a_number", "liftCo 2 ", "liftCo nan ", "liftCo"},
        HostileCase{"infinite", "maxForce 4000 ", "maxForce 1e999 ", "maxForce"},
        HostileCase{"word_for_a_flag", "hide 0", "hide yes", "no integer for hide"},
        HostileCase{"parent_beyond_the_craft", "body 0 1", "body 50 1", "50 for parentIndex"},
        HostileCase{"negative_parent", "body 0 1", "body -1 1", "-1 for parentIndex"},
        HostileCase{"too_many_inputs", "inputs 0 ", "inputs 5 0 1 0 1 0 1 0 1 0 1 ", "the input count"},
        HostileCase{"negative_input_count", "inputs 0 ", "inputs -1 ", "the input count"},
        HostileCase{"channel_beyond_the_block", "inputs 0 ", "inputs 1 8 1 ", "8 for an input channel"},
        HostileCase{"input_pairs_cut_short", "inputs 0 \n-1 0\n", "inputs 2 1 1 2", "input"},
        HostileCase{"mirror_beyond_the_craft", "-1 0\n", "50 0\n", "50 for mirrorIndex"},
        HostileCase{"mirror_below_none", "-1 0\n", "-2 0\n", "-2 for mirrorIndex"},
        HostileCase{"material_unknown", "material 2 ", "material 4 ", "4 for material"},
        HostileCase{"index_past_32_bits", "body 0 1", "body 0 99999999999", "the part code"},
        HostileCase{"name_too_long", "body 0", std::string(64, 'n') + " 0", "longer than 63"},
        HostileCase{"sound_name_too_long", "noSound", std::string(64, 's'), "sound name longer than 63"},
        HostileCase{"name_leaves_its_folder", "body 0", "..\\..\\secret 0", "refuses its name"},
        HostileCase{"absolute_sound_name", "noSound", "/etc/passwd", "refuses its sound name"}),
    [](const auto& info) { return std::string(info.param.name); });

struct HeaderCase {
    const char* name;
    const char* text;
    bool accepted;
    // For a refused header this is the -99 that the test puts in beforehand, which shows that kind
    // is left untouched.
    std::int32_t kind;
};

void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.name; }

class PartHeaderTest : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(PartHeaderTest, NamesAKindAModelFileMayHold) {
    const HeaderCase& c = GetParam();
    sys::TokenReader in(c.text);
    std::int32_t kind = -99;
    std::string error;
    EXPECT_EQ(flight::readPartHeader(in, kind, error), c.accepted);
    EXPECT_EQ(kind, c.kind);
    // Ties the two results together: an accepted header leaves the error empty and a refused one
    // fills it.
    EXPECT_EQ(error.empty(), c.accepted) << error;
}

// The first row has text after the kind and is still accepted, since the header ends at the
// number. Kinds 0 and 9 are well-formed integers, so it is their value that gets them refused.
INSTANTIATE_TEST_SUITE_P(Headers, PartHeaderTest,
                         ::testing::Values(HeaderCase{"plain_body", "myType 1 body", true, 1},
                                           HeaderCase{"fuel_tank", "myType 5", true, 5},
                                           HeaderCase{"bullet_is_no_model_part", "myType 9", false, -99},
                                           HeaderCase{"kind_zero", "myType 0", false, -99},
                                           HeaderCase{"other_keyword", "yourType 1", false, -99},
                                           HeaderCase{"no_kind", "myType", false, -99}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
