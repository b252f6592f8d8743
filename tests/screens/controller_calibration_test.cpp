/*
 * Checks the arithmetic behind controller calibration and its bars, without opening a screen or a
 * device. The first two groups run whole AxisRanges records through the functions that correct
 * them in place. The other two follow a reading on its way to the display: barValue turns it into
 * a level from 0 to 1000 in steps of 100, and barRect turns that level into a pixel rectangle. The
 * tables sit on the edges of each rule, so a changed comparison or rounding shows up as one named
 * case.
 */
#include "screens/controller_calibration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using screens::AxisRanges;

struct CentreCase {
    const char* name;
    std::int32_t minimum;
    std::int32_t maximum;
    std::int32_t centre;
    std::int32_t centred;
};
void PrintTo(const CentreCase& c, std::ostream* out) { *out << c.name; }

class AutoCentreTest : public ::testing::TestWithParam<CentreCase> {};

TEST_P(AutoCentreTest, MovesARestNearAnEndToTheMiddle) {
    const CentreCase& c = GetParam();
    AxisRanges r;
    r.minimum[3] = c.minimum;
    r.maximum[3] = c.maximum;
    r.centre[3] = c.centre;
    screens::autoCentreAxes(r);
    EXPECT_EQ(r.centre[3], c.centred);
    EXPECT_EQ(r.minimum[3], c.minimum);
    EXPECT_EQ(r.maximum[3], c.maximum);
}

// A rest closer than a tenth of the travel to either end becomes (minimum + maximum) / 2. With
// travel 2000 the tenth is 200: 850 lies 150 from the end and moves to 0, while 800 lies exactly
// 200 away and stays. The sum of -7 and 2 is -5, which halves to -2. In the last case the travel
// is 4000000000, too large for 32 bits, so the difference needs a wider type.
INSTANTIATE_TEST_SUITE_P(
    Axes, AutoCentreTest,
    ::testing::Values(CentreCase{"lever_resting_at_its_minimum", -1000, 1000, -1000, 0},
                      CentreCase{"lever_resting_at_its_maximum", -1000, 1000, 1000, 0},
                      CentreCase{"sprung_stick", -1000, 1000, 12, 12},
                      CentreCase{"rest_inside_the_last_tenth", -1000, 1000, 850, 0},
                      CentreCase{"rest_at_exactly_a_tenth_stays", -1000, 1000, 800, 800},
                      CentreCase{"unmoved_axis_has_no_travel", 5, 5, 5, 5},
                      CentreCase{"odd_sum_truncates_toward_zero", -7, 2, -7, -2},
                      CentreCase{"port_widths", 370, 710, 372, 540},
                      CentreCase{"far_apart_raw_values", -2000000000, 2000000000, 2000000000, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ResetUnmovedAxesTest, AnAxisThatMovedLessThanTenIsSwitchedOff) {
    AxisRanges r;
    // Axis 0 travels 9 and is zeroed, axis 1 travels 10 and is kept. Axis 3 rests at 100 with no
    // travel, which shows that all three of its values are cleared.
    r.minimum = {0, 0, -1000, 100, 0, 0, 0, 0};
    r.maximum = {9, 10, 1000, 100, 0, 0, 0, 0};
    r.centre = {3, 5, 0, 100, 0, 0, 0, 0};
    screens::resetUnmovedAxes(r);
    EXPECT_EQ(r.minimum, (std::array<std::int32_t, 8>{0, 0, -1000, 0, 0, 0, 0, 0}));
    EXPECT_EQ(r.maximum, (std::array<std::int32_t, 8>{0, 10, 1000, 0, 0, 0, 0, 0}));
    EXPECT_EQ(r.centre, (std::array<std::int32_t, 8>{0, 5, 0, 0, 0, 0, 0, 0}));
}

struct BarValueCase {
    const char* name;
    float value;
    int bar;
};
void PrintTo(const BarValueCase& c, std::ostream* out) { *out << c.name; }

class BarValueTest : public ::testing::TestWithParam<BarValueCase> {};

TEST_P(BarValueTest, RoundsToTheNearestHundredOfTheWholeTravel) {
    EXPECT_EQ(screens::barValue(GetParam().value), GetParam().bar);
}

// The level is (value + 1000) / 2 rounded to a hundred: 99 gives 549.5 and so 500, 100 gives 550
// and so 600. NaN lands on the middle and 5000 is held at the top.
INSTANTIATE_TEST_SUITE_P(
    Values, BarValueTest,
    ::testing::Values(BarValueCase{"full_low", -1000.0f, 0}, BarValueCase{"centre", 0.0f, 500},
                      BarValueCase{"v49", 49.0f, 500}, BarValueCase{"v50", 50.0f, 500},
                      BarValueCase{"v99", 99.0f, 500}, BarValueCase{"v100", 100.0f, 600},
                      BarValueCase{"minus_101", -101.0f, 400}, BarValueCase{"full_high", 1000.0f, 1000},
                      BarValueCase{"not_a_number", std::numeric_limits<float>::quiet_NaN(), 500},
                      BarValueCase{"beyond_the_travel", 5000.0f, 1000}),
    [](const auto& info) { return std::string(info.param.name); });

struct BarRectCase {
    const char* name;
    int axis;
    int value;
    screens::BarRect rect;
};
void PrintTo(const BarRectCase& c, std::ostream* out) { *out << c.name; }

class BarRectTest : public ::testing::TestWithParam<BarRectCase> {};

TEST_P(BarRectTest, StandsOnItsFootAt800x600) {
    EXPECT_EQ(screens::barRect(GetParam().axis, GetParam().value, 800, 600), GetParam().rect);
}

// The foot stays at y 395 and the bar grows upwards: 70 pixels at 1000, 35 at 500, 7 at 100. Axis
// 7 starts 351 pixels right of axis 0, so the spacing is not a whole 50.
INSTANTIATE_TEST_SUITE_P(Bars, BarRectTest,
                         ::testing::Values(BarRectCase{"first_full", 0, 1000, {242, 325, 16, 70}},
                                           BarRectCase{"last_half", 7, 500, {593, 360, 16, 35}},
                                           BarRectCase{"fourth_tenth", 3, 100, {392, 388, 16, 7}},
                                           BarRectCase{"empty", 2, 0, {342, 395, 16, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
