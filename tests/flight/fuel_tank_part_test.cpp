/*
 * Exercises a fuel tank part alone in a small physics world, with a fake craft as its owner, so
 * that warnings can be read from the craft. The tests set the tank's public fields, run refill and
 * burn, and compare the contents, the percentage and the message code left with the owner. The
 * record tests build text from a valid part record plus one tank line, read it through the same
 * two steps (header, then body), and check the tank, the rewritten text or the reason for refusal.
 * The parameterised suites derive from the same fixture, so each case starts with a fresh tank.
 */
#include "flight/parts/fuel_tank_part.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/flight/body_rig.h"

namespace flight {
namespace {

using testrig::BodyRig;
using testrig::FakeOwner;

class FuelTank : public ::testing::Test {
protected:
    // The owner must be set before a burn: takeMessage reads from this craft, so a warning sent
    // elsewhere would go unseen.
    FuelTank() { tank.owner = &craft; }

    // The code the craft holds, taken as the match takes it.
    std::int32_t takeMessage() { return craft.lapTimeStamp().code; }

    // The fields are set before refill because refill computes the contents from them. The fill
    // level is a percentage of capacity: 6.0 at 50 gives 3.0.
    void fill(float capacity, float fillLevel, std::int32_t fuelType = kFuelTypeFuel) {
        tank.capacity = capacity;
        tank.fillLevel = fillLevel;
        tank.fuelType = fuelType;
        tank.refill();
    }

    // Keep the rig first: craft and tank are initialised from it, and members are destroyed in
    // reverse order, so the tank goes before its world.
    BodyRig rig;
    FakeOwner& craft = rig.owner();
    FuelTankPart tank{rig.world};
};

TEST_F(FuelTank, RefillsToItsFillLevelAndABurnTakesATenthMoreThanAsked) {
    fill(6.0f, 50.0f);
    EXPECT_FLOAT_EQ(tank.contents, 3.0f);
    EXPECT_FLOAT_EQ(tank.fillPercent, 50.0f);
    // The burn takes 1.0 * 0.02 * 1.1 = 0.022, leaving 2.978 of 6, about 49.6 %. The result is
    // true only when the tank is empty.
    EXPECT_FALSE(tank.burn(1.0f, 0.02f));
    EXPECT_NEAR(tank.contents, 2.978f, 1e-6f);
    EXPECT_NEAR(tank.fillPercent, 100.0f / 6.0f * 2.978f, 1e-4f);
    EXPECT_FALSE(tank.isEmpty());
    EXPECT_EQ(takeMessage(), kMessageNone);
}

struct LowCase {
    // Becomes part of the test's name, so it must be unique within its suite and made of letters,
    // digits and underscores.
    const char* name;
    std::int32_t fuelType;
    std::int32_t message;
};

class FuelTankLow : public FuelTank, public ::testing::WithParamInterface<LowCase> {};

TEST_P(FuelTankLow, WarnsOnceBelowATenthAndAgainAfterARefill) {
    fill(10.0f, 100.0f, GetParam().fuelType);
    // The second round shows that a refill arms the warning again; with lowWarned still set, the
    // ninth burn would stay silent.
    for (int round = 0; round < 2; ++round) {
        // Eight burns of 1.1 leave 12 %, the ninth 1 %.
        for (int i = 0; i < 8; ++i) EXPECT_FALSE(tank.burn(1.0f, 1.0f));
        EXPECT_EQ(takeMessage(), kMessageNone) << round;
        EXPECT_FALSE(tank.burn(1.0f, 1.0f));
        EXPECT_EQ(takeMessage(), GetParam().message) << round;
        EXPECT_TRUE(tank.lowWarned);
        // Takes 0.011 of the remaining 0.1, so the tank is still below a tenth but not empty. The
        // previous check already took the warning, so a code found now would be a repeat.
        EXPECT_FALSE(tank.burn(0.01f, 1.0f));
        EXPECT_EQ(takeMessage(), kMessageNone) << round;
        tank.refill();
        EXPECT_FALSE(tank.lowWarned);
    }
}

INSTANTIATE_TEST_SUITE_P(Types, FuelTankLow,
                         ::testing::Values(LowCase{"fuel", kFuelTypeFuel, kMessageFuelLow},
                                           LowCase{"battery", kFuelTypeBattery, kMessageBatteryLow},
                                           LowCase{"any_other_type_is_fuel", 7, kMessageFuelLow}),
                         [](const auto& info) { return std::string(info.param.name); });

struct EmptyCase {
    const char* name;
    float capacity;
    float rate;
    float dtS;
};

class FuelTankEmpty : public FuelTank, public ::testing::WithParamInterface<EmptyCase> {};

TEST_P(FuelTankEmpty, ReportsEmptyAtEveryBurnWhileEmpty) {
    fill(GetParam().capacity, 100.0f);
    EXPECT_TRUE(tank.burn(GetParam().rate, GetParam().dtS));
    // Compared exactly: a burn larger than the contents must stop at zero and leave no negative
    // remainder.
    EXPECT_EQ(tank.contents, 0.0f);
    EXPECT_EQ(tank.fillPercent, 0.0f);
    EXPECT_TRUE(tank.isEmpty());
    EXPECT_EQ(takeMessage(), kMessageTankEmpty);
    // A rate of zero takes nothing, yet an empty tank still returns true and raises its message
    // again, unlike the low warning, which is given once per fill.
    EXPECT_TRUE(tank.burn(0.0f, 0.02f));
    EXPECT_EQ(takeMessage(), kMessageTankEmpty);
    tank.refill();
    EXPECT_EQ(tank.isEmpty(), GetParam().capacity <= 0.0f);
}

// With the tenth added, the first two cases each ask for 1.1: more than the 1.0 held, then just
// what is held. With zero capacity the percentage must still come out as 0, and a refill leaves
// the tank empty.
INSTANTIATE_TEST_SUITE_P(Tanks, FuelTankEmpty,
                         ::testing::Values(EmptyCase{"runs_dry", 1.0f, 1.0f, 1.0f},
                                           EmptyCase{"burns_exactly_its_contents", 1.1f, 1.0f, 1.0f},
                                           EmptyCase{"holds_nothing", 0.0f, 0.5f, 0.02f}),
                         [](const auto& info) { return std::string(info.param.name); });

struct FactorCase {
    const char* name;
    std::int32_t fuelType;
    float fillPercent;
    float factor;
};

class BatteryFactor : public FuelTank, public ::testing::WithParamInterface<FactorCase> {};

TEST_P(BatteryFactor, ScalesAMotorDownOnlyBelowAFifthOfABattery) {
    tank.fuelType = GetParam().fuelType;
    // Set directly, without a refill, which would recompute it; batteryFactor works from this
    // stored percentage.
    tank.fillPercent = GetParam().fillPercent;
    EXPECT_FLOAT_EQ(tank.batteryFactor(), GetParam().factor);
}

// Below 20 % a battery's factor is the percentage over 20: 15 gives 0.75 and 19 gives 0.95. From
// 20 upward it is 1, and fuel keeps 1 even at 5 %.
INSTANTIATE_TEST_SUITE_P(Fills, BatteryFactor,
                         ::testing::Values(FactorCase{"battery_at_15", kFuelTypeBattery, 15.0f, 0.75f},
                                           FactorCase{"battery_at_19", kFuelTypeBattery, 19.0f, 0.95f},
                                           FactorCase{"battery_flat", kFuelTypeBattery, 0.0f, 0.0f},
                                           FactorCase{"battery_at_20", kFuelTypeBattery, 20.0f, 1.0f},
                                           FactorCase{"battery_full", kFuelTypeBattery, 100.0f, 1.0f},
                                           FactorCase{"fuel_nearly_empty", kFuelTypeFuel, 5.0f, 1.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FuelTank, ResetPutsTheBodyBackAndRefills) {
    fill(4.0f, 50.0f);
    // Takes 1.87 of the 2.0 held, leaving about 3 %: low enough to warn but not empty, so the
    // reset has both contents and lowWarned to put back.
    ASSERT_FALSE(tank.burn(1.0f, 1.7f));
    tank.brokenOff = true;
    tank.resetBodyState();
    EXPECT_FALSE(tank.brokenOff);
    EXPECT_FLOAT_EQ(tank.contents, 2.0f);
    EXPECT_FALSE(tank.lowWarned);
}

TEST_F(FuelTank, DefaultsHoldCapacityAndFillLevelBesideTheBodysPairs) {
    tank.capacity = 8.0f;
    tank.fillLevel = 40.0f;
    // Stands for the values the body itself stores, showing that the tank's version handles them
    // as well as its own two.
    tank.area = 2.0f;
    tank.storeBodyDefaults();
    EXPECT_EQ(tank.defCapacity, 8.0f);
    EXPECT_EQ(tank.defFillLevel, 40.0f);
    tank.capacity = 1.0f;
    tank.fillLevel = 2.0f;
    tank.area = 3.0f;
    tank.restoreBodyDefaults();
    EXPECT_EQ(tank.capacity, 8.0f);
    EXPECT_EQ(tank.fillLevel, 40.0f);
    EXPECT_EQ(tank.area, 2.0f);
}

// ---- the record ----

constexpr const char* kTankLine = "fuelType 2 capacity 8 dcapacity 7 fillLevel 75 defFillLevel 90\n";

// The part record is always well formed, so passing another tank line confines any damage to the
// tank's own part of the text.
std::string tankRecordText(const std::string& tankLine = kTankLine) {
    PartRecord r;
    r.name = "tankLeft";
    r.partCode = 3;
    r.subCode = 9;
    std::string text;
    writePartRecordText(text, kKindFuelTank, r);
    return text + tankLine;
}

Status readTank(FuelTankPart& tank, FakeOwner& craft, const std::string& text, std::string& error) {
    sys::TokenReader in(text);
    std::int32_t kind = 0;
    // The header has to be consumed first, as readPartRecord continues from the same reader.
    // Non-fatal checks are used because gtest's ASSERT macros need a function returning void.
    EXPECT_TRUE(readPartHeader(in, kind, error)) << error;
    EXPECT_EQ(kind, kKindFuelTank);
    const Status status = tank.readPartRecord(in, {}, craft, error);
    // Leftover text is checked only on success, since a refused record may stop partway through.
    if (status == S_OK) {
        EXPECT_TRUE(in.atEnd());
    }
    return status;
}

TEST_F(FuelTank, ReadsItsLineAfterThePartRecordAndIsRefilledToItsFillLevel) {
    fill(8.0f, 100.0f);
    // Leaves 6.9, so the 6.0 expected after reading can only come from a new refill: 75 % of the
    // capacity 8, not of the default 7 or at the default level 90.
    ASSERT_FALSE(tank.burn(1.0f, 1.0f));
    std::string error;
    ASSERT_EQ(readTank(tank, craft, tankRecordText(), error), S_OK) << error;
    EXPECT_EQ(tank.name, "tankLeft");
    EXPECT_EQ(tank.kind, kKindFuelTank);
    EXPECT_EQ(tank.fuelType, kFuelTypeBattery);
    EXPECT_EQ(tank.capacity, 8.0f);
    EXPECT_EQ(tank.defCapacity, 7.0f);
    EXPECT_EQ(tank.fillLevel, 75.0f);
    EXPECT_EQ(tank.defFillLevel, 90.0f);
    EXPECT_FLOAT_EQ(tank.contents, 6.0f);
    EXPECT_FLOAT_EQ(tank.fillPercent, 75.0f);
}

TEST_F(FuelTank, WritesThePartRecordThenItsLineAndReadsItBack) {
    std::string error;
    ASSERT_EQ(readTank(tank, craft, tankRecordText(), error), S_OK) << error;
    std::string written;
    ASSERT_EQ(tank.writePartRecord(written, false), S_OK);
    EXPECT_EQ(written.rfind("myType 5 tankLeft 0 3 9 ", 0), 0u) << written;
    // Guards the subtraction below, which would wrap around if the text were shorter than the tank
    // line.
    ASSERT_GE(written.size(), std::string(kTankLine).size());
    EXPECT_EQ(written.substr(written.size() - std::string(kTankLine).size()), kTankLine);

    // Comparing a second tank's output with the first text covers the whole record, including
    // fields not checked one by one.
    FuelTankPart again(rig.world);
    FakeOwner& other = rig.owner();
    ASSERT_EQ(readTank(again, other, written, error), S_OK) << error;
    std::string rewritten;
    ASSERT_EQ(again.writePartRecord(rewritten, false), S_OK);
    EXPECT_EQ(rewritten, written);
}

struct TankRefusal {
    const char* name;
    const char* tankLine;
    // A fragment to be found in the error text, not the whole message.
    const char* reason;
};

class FuelTankRecordRefusal : public FuelTank, public ::testing::WithParamInterface<TankRefusal> {};

TEST_P(FuelTankRecordRefusal, RefusesTheRecordWithItsReasonAndLeavesTheTankAsItWas) {
    std::string error;
    EXPECT_EQ(readTank(tank, craft, tankRecordText(GetParam().tankLine), error), E_FAIL);
    EXPECT_NE(error.find(GetParam().reason), std::string::npos) << error;
    // These are the values of an untouched tank. Some cases fail late: "cut_short" has already
    // given type 2 and capacity 8 when fillLevel lacks its number, yet neither they nor the valid
    // name "tankLeft" may reach the tank.
    EXPECT_EQ(tank.name, "body");
    EXPECT_EQ(tank.capacity, 6.0f);
    EXPECT_EQ(tank.fuelType, kFuelTypeFuel);
}

// Keywords must match in order and in letter case. 4294967296 is 2^32, which would become 0 if cut
// to 32 bits, so it has to be refused rather than truncated.
INSTANTIATE_TEST_SUITE_P(
    Damaged, FuelTankRecordRefusal,
    ::testing::Values(
        TankRefusal{"missing", "", "ends before \"fuelType\""},
        TankRefusal{"cut_short", "fuelType 2 capacity 8 dcapacity 7 fillLevel", "no finite number for fillLevel"},
        TankRefusal{"other_keyword", "fuelType 2 volume 8 dcapacity 7 fillLevel 75 defFillLevel 90",
                    "\"volume\" where \"capacity\" belongs"},
        TankRefusal{"keyword_in_other_case", "FuelType 2 capacity 8 dcapacity 7 fillLevel 75 defFillLevel 90",
                    "\"FuelType\" where \"fuelType\" belongs"},
        TankRefusal{"not_finite", "fuelType 2 capacity nan dcapacity 7 fillLevel 75 defFillLevel 90",
                    "no finite number for capacity"},
        TankRefusal{"type_beyond_32_bits", "fuelType 4294967296 capacity 8 dcapacity 7 fillLevel 75 defFillLevel 90",
                    "no integer for fuelType"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace flight
