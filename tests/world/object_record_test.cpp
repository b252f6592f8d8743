/*
 * Checks the object type names and the text form of a base record, both written and read. Writing
 * puts the type word, the name and the groups into a RecordWriter. For reading, the caller first
 * takes the type word and name from a TokenReader, then readBaseRecord takes the groups and stops
 * before the next record. Refused input must leave the caller's record untouched.
 */
#include "world/objects/object_record.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "world/objects/object_types.h"

namespace world {
namespace {

TEST(ObjectTypes, EveryNameReadsBackAsItsIdInAnyCase) {
    for (std::int32_t id = 0; id < kObjectTypeCount; ++id) {
        const std::string name(typeName(id));
        std::string lower = name;
        // tolower is undefined for negative values other than EOF, so the character goes through
        // unsigned char first.
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_EQ(typeFromName(name), id) << name;
        EXPECT_EQ(typeFromName(lower), id) << lower;
    }
    // Fixed pairs pin the table itself, since the loop above would still pass if two entries
    // changed places.
    EXPECT_EQ(typeFromName("water_ref"), 7);
    EXPECT_EQ(typeName(ObjectType::Standard), "STANDARD");
    EXPECT_EQ(typeName(ObjectType::Missile), "MISSILE");
    EXPECT_EQ(typeName(ObjectType::ThermalObject), "THERMAL_OBJECT");
}

TEST(ObjectTypes, IdsOutsideTheTableAreUnknownAndUnknownNamesAreMinusOne) {
    for (const std::int32_t id : {20, -1, std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min()}) {
        EXPECT_EQ(typeName(id), "Unknown") << id;
    }
    // Apart from case, a name has to match whole: a prefix, an extra letter or a space or tab at
    // either end is enough to miss. "Unknown" is the answer for a bad id and does not read back as
    // a type.
    for (const char* name : {"", "Unknown", "WATER_", "WATER_REFX", "TER", " STANDARD", "STANDARD\t"}) {
        EXPECT_EQ(typeFromName(name), -1) << '"' << name << '"';
    }
}

// Moves the fields away from their defaults, except alphaTest and specular, so that a group
// skipped in writing or reading shows up in a comparison.
BaseRecord sampleRecord() {
    BaseRecord r;
    r.alphaBlend = true;
    r.faceSorted = true;
    r.modelName = "trees\\Pine.x";
    r.position = {1.5f, -2.0f, 300.0f};
    r.rotation = {0.0f, 0.25f, 3.1415927f};
    r.scale = {1.0f, 2.0f, 0.5f};
    r.terFlag = false;
    r.terValue = 7.5f;
    r.twoSided = true;
    r.lit = false;
    return r;
}

// Compares field by field so that a failure names the field. A field added to the record needs a
// line here, or the tests below will not notice its loss.
void expectSameRecord(const BaseRecord& a, const BaseRecord& b) {
    EXPECT_EQ(a.alphaBlend, b.alphaBlend);
    EXPECT_EQ(a.alphaTest, b.alphaTest);
    EXPECT_EQ(a.faceSorted, b.faceSorted);
    EXPECT_EQ(a.modelName, b.modelName);
    EXPECT_EQ(a.position, b.position);
    EXPECT_EQ(a.rotation, b.rotation);
    EXPECT_EQ(a.scale, b.scale);
    EXPECT_EQ(a.terFlag, b.terFlag);
    EXPECT_EQ(a.terValue, b.terValue);
    EXPECT_EQ(a.twoSided, b.twoSided);
    EXPECT_EQ(a.specular, b.specular);
    EXPECT_EQ(a.lit, b.lit);
}

// Reads a written record as the landscape loader does: the type word and name first.
BaseRecord readBack(const std::string& text) {
    sys::TokenReader in(text);
    std::string word, name, error;
    // readBaseRecord starts at the ALPHA group, so these two words have to be consumed before it
    // is called.
    EXPECT_TRUE(in.word(word) && in.word(name));
    // The tests that use this helper write "STANDARD", whose id is 8.
    EXPECT_EQ(typeFromName(name), 8);
    BaseRecord out;
    EXPECT_TRUE(readBaseRecord(in, out, error)) << error;
    // The last group is written with a trailing separator too, which must not count as another
    // token.
    EXPECT_TRUE(in.atEnd());
    return out;
}

TEST(BaseRecordWriter, WritesEveryGroupWithItsSeparator) {
    RecordWriter out;
    writeBaseRecord(out, "STANDARD", sampleRecord());
    EXPECT_EQ(out.text(),
              "TYPE STANDARD  \tALPHA 1 0 1  \ttrees\\Pine.x  \tPOS 1.5 -2 300  \tOR 0 0.25 3.1415927  \t"
              "SC 1 2 0.5  \tTER 0 7.5  \tMISC 1 0 0  \t");

    RecordWriter none;
    // The default record still writes a word for its model name, NULL, so the tokens after it keep
    // their places. Its scale, TER flag and last MISC flag default to 1 and not to 0.
    writeBaseRecord(none, "STANDARD", BaseRecord{});
    EXPECT_EQ(none.text(), "TYPE STANDARD  \tALPHA 0 0 0  \tNULL  \tPOS 0 0 0  \tOR 0 0 0  \tSC 1 1 1  \tTER 1 0  \t"
                           "MISC 0 0 1  \t");
}

TEST(BaseRecordWriter, FloatsReadBackExactly) {
    BaseRecord r = sampleRecord();
    // Values that six significant digits would move.
    r.position = {1234.5678f, -0.1f, 98765.432f};
    r.rotation = {1.0e-7f, 0.333333343f, -2.7182817f};
    // The largest finite float and the smallest denormal mark the ends of the range. The third
    // literal is already rounded to 123456792 when stored, and that value has to come back.
    r.scale = {std::numeric_limits<float>::max(), std::numeric_limits<float>::denorm_min(), 123456789.0f};
    r.terValue = -0.0f;
    RecordWriter out;
    writeBaseRecord(out, "STANDARD", r);
    expectSameRecord(readBack(out.text()), r);
}

TEST(BaseRecordReader, KeywordsAreNotComparedAndFlagsTakeBitZero) {
    // Only the lowest bit of a flag counts: 2, 4 and -2 read as false, while 3 and -1 read as
    // true. A test for non-zero would turn all five into true. The one-letter keywords show that a
    // group is found by its position and not by its word.
    sys::TokenReader in("A 2 3 -1 rock.qxx P 1 2 3 O 0.5 0 0 S 2 2 2 T 4 1.25 M 3 2 -2 TYPE STANDARD");
    BaseRecord r;
    std::string error;
    ASSERT_TRUE(readBaseRecord(in, r, error)) << error;
    EXPECT_FALSE(r.alphaBlend);
    EXPECT_TRUE(r.alphaTest);
    EXPECT_TRUE(r.faceSorted);
    EXPECT_EQ(r.modelName, "rock.qxx");
    EXPECT_EQ(r.position, (d3dx::Vector3{1, 2, 3}));
    EXPECT_EQ(r.rotation, (d3dx::Vector3{0.5f, 0, 0}));
    EXPECT_EQ(r.scale, (d3dx::Vector3{2, 2, 2}));
    EXPECT_FALSE(r.terFlag);
    EXPECT_EQ(r.terValue, 1.25f);
    EXPECT_TRUE(r.twoSided);
    EXPECT_FALSE(r.specular);
    EXPECT_FALSE(r.lit);
    // The next record is left for the loader.
    std::string next;
    EXPECT_TRUE(in.word(next));
    EXPECT_EQ(next, "TYPE");
}

TEST(BaseRecordReader, AcceptsAModelNameOfTheLongestLength) {
    // The limit is inclusive: this length is accepted, and the "name_too_long" case below has one
    // character more.
    const std::string name(kMaxModelNameLength, 'm');
    const std::string text = "ALPHA 0 0 0 " + name + " POS 0 0 0 OR 0 0 0 SC 1 1 1 TER 1 0 MISC 0 0 1";
    sys::TokenReader in(text);
    BaseRecord r;
    std::string error;
    ASSERT_TRUE(readBaseRecord(in, r, error)) << error;
    EXPECT_EQ(r.modelName, name);
}

struct HostileCase {
    const char* name;
    std::string text;
    // Only this part has to occur in the message, so the wording around it may change without
    // touching the cases.
    const char* errorPart;
};

class BaseRecordHostileTest : public ::testing::TestWithParam<HostileCase> {};

TEST_P(BaseRecordHostileTest, IsRefusedWithItsReasonAndChangesNothing) {
    sys::TokenReader in(GetParam().text);
    // Starts from a filled record so that a partial write would show. In "position_cut_short", for
    // example, the flags and the model name have already been read when the POS group fails.
    BaseRecord r = sampleRecord();
    std::string error;
    EXPECT_FALSE(readBaseRecord(in, r, error));
    EXPECT_NE(error.find(GetParam().errorPart), std::string::npos) << error;
    expectSameRecord(r, sampleRecord());
}

// Valid groups from POS onwards, so that a case using it fails for what stands in front of it.
const std::string kTail = " POS 0 0 0 OR 0 0 0 SC 1 1 1 TER 1 0 MISC 0 0 1";

// Most cases cut the text short or spoil one token. 99999999999 does not fit 32 bits, and 1e39
// lies above the largest float, about 3.4e38; that last case checks only which group is named, not
// the reason given. The two path cases show that a model name may be neither absolute nor climb
// out through parent folders.
INSTANTIATE_TEST_SUITE_P(
    Records, BaseRecordHostileTest,
    ::testing::Values(
        HostileCase{"empty", "", "ends before the ALPHA group"},
        HostileCase{"only_flags", "ALPHA 1 0 1", "ends before the model name group"},
        HostileCase{"flag_not_a_number", "ALPHA 1 yes 1 m.x" + kTail, "bad integer in the ALPHA group"},
        HostileCase{"flag_overflows", "ALPHA 99999999999 0 0 m.x" + kTail, "bad integer in the ALPHA group"},
        HostileCase{"position_cut_short", "ALPHA 0 0 0 m.x POS 1 2", "bad number in the POS group"},
        HostileCase{"position_word", "ALPHA 0 0 0 m.x POS 1 north 3" + kTail, "bad number in the POS group"},
        HostileCase{"position_nan", "ALPHA 0 0 0 m.x POS nan 0 0 OR 0 0 0 SC 1 1 1 TER 1 0 MISC 0 0 1",
                    "not finite in the POS group"},
        HostileCase{"scale_infinite", "ALPHA 0 0 0 m.x POS 0 0 0 OR 0 0 0 SC 1 inf 1 TER 1 0 MISC 0 0 1",
                    "not finite in the SC group"},
        HostileCase{"float_overflow", "ALPHA 0 0 0 m.x POS 0 0 0 OR 1e39 0 0 SC 1 1 1 TER 1 0 MISC 0 0 1",
                    "in the OR group"},
        HostileCase{"ter_cut_short", "ALPHA 0 0 0 m.x POS 0 0 0 OR 0 0 0 SC 1 1 1 TER 1", "in the TER group"},
        HostileCase{"misc_missing", "ALPHA 0 0 0 m.x POS 0 0 0 OR 0 0 0 SC 1 1 1 TER 1 0", "before the MISC group"},
        HostileCase{"name_too_long", "ALPHA 0 0 0 " + std::string(kMaxModelNameLength + 1, 'm') + kTail,
                    "over-long name"},
        HostileCase{"name_absolute", "ALPHA 0 0 0 /etc/passwd" + kTail, "refuses its model name \"/etc/passwd\""},
        HostileCase{"name_parent", "ALPHA 0 0 0 ..\\..\\secret.x" + kTail, "refuses its model name"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace world
