// The computer pilot's profile file: read by line position from the aircraft's folder,
// written back in its groups, with the values that would break the pilot kept at what
// they were; and the random values drawn once it is loaded.

#include "flight/pilot/computer_pilot_profile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/sys/rand15.h"
#include "flight/pilot/computer_pilot.h"
#include "tests/support/temp_folder.h"

namespace flight {
namespace {

// Every value differs from its default; the fifth keyword is misspelt on purpose.
constexpr const char* kTunedProfile =
    "takeOffAngle 20\nailStrength 800\nelevStrength 700\nruddStrength 600\nstalSpeeed 9\nstallAOA 12\n\n"
    "lookAheadTime 3\ntakeoffHeight 5\nresponseGap 0.4\nresponseRate 0.1\nrollSensitivity 30\n"
    "pitchSensitivity 35\nrollGain 1.5\npitchGain 2.5\nrollIgnoreRoll 45\nrollIgnorePitch 25\n"
    "turnDistance 3\nwaypointGroundAvoidance 4\nattackGroundAvoidance 15\nwaypointStability 0.3\n"
    "combatStability 0.4\ncriuseThrottle 0.5\nlowAngleAdjust 4\nthroUpAngle 12\n\n"
    "targetTimeOutMax 4\nshootAngle 3\nvelocityHeightCo 0.03\nvelocityTargetCo 0.04\nattackBubble 12\n"
    "strikeVelocityBubble 90\nmaxStrikeVelocity 8\nskillLevel 5\nchicken 25\ngetOutLift -2\n"
    "timeInAttackModeMax 6\n\ngunMinRange 4\ngunMaxRange 80\nmissileMinRange 30\nmissileMaxRange 500\n"
    "missileReleasedTimeMax 6\nshootTimeMax 2\n\n";

// The lines count by order alone, blank lines between groups not included, so "stalSpeeed 9" still
// fills the fifth value. Inserting or dropping a line in the file would shift each value after it
// into the wrong field.
TEST(AiProfileFile, FillsEachValueByItsLinePositionWhateverTheKeyword) {
    AiProfile profile;
    sys::TokenReader in(kTunedProfile);
    EXPECT_EQ(readAiProfile(in, profile), kAiProfileValueCount);
    EXPECT_EQ(profile.takeOffAngle, 20.0f);
    EXPECT_EQ(profile.stallSpeed, 9.0f) << "the misspelt keyword's value";
    EXPECT_EQ(profile.throUpAngle, 12.0f);
    EXPECT_EQ(profile.skillLevel, 5);
    EXPECT_EQ(profile.timeInAttackModeMax, 6.0f);
    EXPECT_EQ(profile.shootTimeMax, 2.0f);
}

// The round trip goes through text twice: read, write, read again, write again. Equal texts at the
// end show that nothing the writer prints is lost or altered on the way back in.
TEST(AiProfileFile, WritesTheGroupsAndReadsBackTheSameValues) {
    AiProfile tuned;
    sys::TokenReader in(kTunedProfile);
    ASSERT_EQ(readAiProfile(in, tuned), kAiProfileValueCount);
    const std::string text = writeAiProfile(tuned);
    // rfind with start position 0 can match only at the very beginning, so this tests that the
    // text starts with these two lines.
    EXPECT_EQ(text.rfind("takeOffAngle 20\nailStrength 800\n", 0), 0u);
    EXPECT_NE(text.find("stallAOA 12\n\nlookAheadTime 3\n"), std::string::npos);
    EXPECT_NE(text.find("throUpAngle 12\n\ntargetTimeOutMax 4\n"), std::string::npos);
    EXPECT_NE(text.find("timeInAttackModeMax 6\n\ngunMinRange 4\n"), std::string::npos);
    EXPECT_NE(text.find("shootTimeMax 2\n\n"), std::string::npos);
    AiProfile back;
    sys::TokenReader again(text);
    EXPECT_EQ(readAiProfile(again, back), kAiProfileValueCount);
    // Comparing the written texts covers each value the writer prints without an equality operator
    // on the profile.
    EXPECT_EQ(writeAiProfile(back), text);
}

// `value` is a pointer to member, so one test body can check whichever float field a row names.
// `linesRead` is the count the reader returns, and `expected` is either the default that survived
// or the value that was accepted.
struct KeptCase {
    const char* name;
    const char* text;
    int linesRead;
    float AiProfile::*value;
    float expected;
};

class AiProfileKeepsTest : public ::testing::TestWithParam<KeptCase> {};

TEST_P(AiProfileKeepsTest, KeepsTheValueHeld) {
    AiProfile profile;
    sys::TokenReader in(GetParam().text);
    // A line whose value is refused still counts as read: "a 1" and "ailStrength 0" give 2
    // although ailStrength keeps 900. A value that is no number at all ends the reading, so its
    // line is not counted and later lines are not reached.
    EXPECT_EQ(readAiProfile(in, profile), GetParam().linesRead);
    EXPECT_EQ(profile.*GetParam().value, GetParam().expected);
}

// Position decides the field, so filler keywords are enough to reach a later one: ruddStrength is
// the fourth line and rollSensitivity the eleventh, after "a" to "j". The expected 900, 40 and 65
// are the profile's defaults. After "ailStrength many" the valid "elevStrength 100" is ignored and
// 900 stays.
INSTANTIATE_TEST_SUITE_P(
    Values, AiProfileKeepsTest,
    ::testing::Values(
        KeptCase{"short_file_keeps_what_it_lacks", "takeOffAngle 30\nailStrength 500\n", 2, &AiProfile::elevStrength,
                 900.0f},
        KeptCase{"short_file_reads_what_it_has", "takeOffAngle 30\nailStrength 500\n", 2, &AiProfile::ailStrength,
                 500.0f},
        KeptCase{"zero_strength", "a 1\nailStrength 0\n", 2, &AiProfile::ailStrength, 900.0f},
        KeptCase{"negative_strength", "a 1\nb 1\nc 1\nruddStrength -5\n", 4, &AiProfile::ruddStrength, 900.0f},
        KeptCase{"zero_sensitivity", "a 1\nb 1\nc 1\nd 1\ne 1\nf 1\ng 1\nh 1\ni 1\nj 1\nrollSensitivity 0\n", 11,
                 &AiProfile::rollSensitivity, 40.0f},
        KeptCase{"infinite_value", "takeOffAngle inf\nailStrength 500\n", 2, &AiProfile::takeOffAngle, 65.0f},
        KeptCase{"not_a_number", "takeOffAngle nan\n", 1, &AiProfile::takeOffAngle, 65.0f},
        KeptCase{"a_word_for_a_value_ends_the_file", "takeOffAngle 30\nailStrength many\nelevStrength 100\n", 1,
                 &AiProfile::elevStrength, 900.0f}),
    [](const auto& info) { return std::string(info.param.name); });

// Load and save take the bare aircraft name, while the file on disk is "Camel.ap", so the
// extension is added inside them. A failed load returns false and must leave the profile equal to
// a fresh one.
TEST(AiProfileFile, IsReadByPathFromTheAircraftsFolderAndAMissingFileKeepsTheDefaults) {
    testsupport::TempFolder folder;
    folder.write("Camel.ap", kTunedProfile);
    const sys::ContentFolder aircraftFolder(folder.path());
    AiProfile loaded;
    ASSERT_TRUE(loadAiProfileFile(aircraftFolder, "Camel", loaded));
    EXPECT_EQ(loaded.gunMaxRange, 80.0f);
    AiProfile missing;
    EXPECT_FALSE(loadAiProfileFile(aircraftFolder, "Fokker", missing));
    EXPECT_EQ(writeAiProfile(missing), writeAiProfile(AiProfile{}));

    // The name that has just failed to load is used again, so the load below can succeed only
    // through the file this call creates.
    ASSERT_TRUE(saveAiProfileFile(aircraftFolder, "Fokker", loaded));
    AiProfile saved;
    ASSERT_TRUE(loadAiProfileFile(aircraftFolder, "Fokker", saved));
    EXPECT_EQ(writeAiProfile(saved), writeAiProfile(loaded));
}

TEST(AiProfileFile, LoadingDrawsTheRandomValuesInOrderEvenWithoutAFile) {
    testsupport::TempFolder folder;
    folder.write("Camel.ap", kTunedProfile);
    for (const char* name : {"Camel", "Missing"}) {
        // Reseeding for each name makes both passes expect the same four numbers. An extra draw
        // when the file is found, or a skipped one when it is not, would shift the sequence and
        // fail one pass.
        sys::srand15(77);
        sys::Rand15 expected(77);
        const int r1 = expected.next();
        const int r2 = expected.next();
        const int r3 = expected.next();
        const int r4 = expected.next();
        AiPilot pilot(nullptr, nullptr);
        // Set away from TakeOff so that the reset done by loading shows.
        pilot.mode = AiMode::Attack;
        pilot.loadAiProfile(sys::ContentFolder(folder.path()), name);
        EXPECT_EQ(pilot.mode, AiMode::TakeOff) << name << ": the pilot is reset";
        EXPECT_FLOAT_EQ(pilot.missilePickupWeight, static_cast<float>(r1 % 200) * 0.005f) << name;
        EXPECT_FLOAT_EQ(pilot.leaderWeight, static_cast<float>(r2 % 300) / 300.0f) << name;
        // The file's 6 is overwritten by a draw from 0 to 9.9, so this draw has to come after the
        // file is read.
        EXPECT_FLOAT_EQ(pilot.profile.timeInAttackModeMax, static_cast<float>(r3 % 100) * 0.1f)
            << name << ": replaces the value read";
        // Spread and offset share the fourth draw: a remainder of 47 gives spread 47 and, by
        // integer division, offset 47 / 20 = 2. The offset therefore lies between 0 and 2.
        EXPECT_EQ(pilot.aimJitterSpread, r4 % 50) << name;
        EXPECT_EQ(pilot.aimJitterOffset, (r4 % 50) / 20) << name;
    }
}

}  // namespace
}  // namespace flight
