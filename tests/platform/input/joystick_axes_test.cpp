/*
 * Checks the mapping from Linux and SDL joystick numbers to DirectInput axis slots and units.
 * Event codes become a list of slots, and that list becomes presence flags; a second path hands
 * out slots in plain order from an axis count alone. The cases need no joystick and share no
 * state.
 */
#include "platform/input/joystick_axes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace input;

// Linux absolute-axis event codes.
constexpr int ABS_X = 0, ABS_Y = 1, ABS_Z = 2, ABS_RX = 3, ABS_RY = 4, ABS_RZ = 5, ABS_THROTTLE = 6, ABS_RUDDER = 7,
              ABS_WHEEL = 8, ABS_HAT0X = 0x10, ABS_HAT0Y = 0x11;

TEST(JoystickAxesTest, EventCodesPlaceAxesByKind) {
    // A stick with twist, throttle and a hat: X, Y, Rz, throttle, hat.
    const std::vector<int> codes = {ABS_X, ABS_Y, ABS_RZ, ABS_THROTTLE, ABS_HAT0X, ABS_HAT0Y};
    const auto slots = axisSlotsFromEventCodes(codes);
    // Hat codes get no slot and no entry, so six codes give four entries.
    EXPECT_EQ(slots, (std::vector<int>{AxisX, AxisY, AxisRz, AxisSlider0}));
    const auto present = presentAxes(slots);
    // One slider is enough to set both slider flags, entries 6 and 7.
    EXPECT_EQ(present, (std::array<bool, kJoystickAxisCount>{true, true, false, false, false, true, true, true}));
}

TEST(JoystickAxesTest, WithoutSlidersNoSliderIsPresent) {
    const std::vector<int> codes = {ABS_X, ABS_Y, ABS_Z, ABS_RX, ABS_RY, ABS_RZ};
    const auto slots = axisSlotsFromEventCodes(codes);
    EXPECT_EQ(slots, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    const auto present = presentAxes(slots);
    EXPECT_FALSE(present[AxisSlider0]);
    EXPECT_FALSE(present[AxisSlider1]);
}

TEST(JoystickAxesTest, ExtraSlidersBeyondTwoHaveNoPlace) {
    const std::vector<int> codes = {ABS_X, ABS_THROTTLE, ABS_RUDDER, ABS_WHEEL};
    // A third slider keeps its entry as -1, so the entries after it would still line up with their
    // axes.
    EXPECT_EQ(axisSlotsFromEventCodes(codes), (std::vector<int>{AxisX, AxisSlider0, AxisSlider1, -1}));
    EXPECT_EQ(axisSlotsInOrder(9), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, -1}));
}

TEST(JoystickAxesTest, AxisValuesAndHatsInDirectInputUnits) {
    EXPECT_EQ(scaleSdlAxis(32767), 1000);
    EXPECT_EQ(scaleSdlAxis(-32768), -1000);
    EXPECT_EQ(scaleSdlAxis(-32767), -1000);
    EXPECT_EQ(scaleSdlAxis(0), 0);
    // 16384 * 1000 / 32767 is a little over 500, and the fraction is lost.
    EXPECT_EQ(scaleSdlAxis(16384), 500);
    EXPECT_EQ(povFromHatBits(0), kPovCentred);
    EXPECT_EQ(povFromHatBits(1), 0u);
    // Right and down together point to 135 degrees, given in hundredths of a degree.
    EXPECT_EQ(povFromHatBits(2 | 4), 13500u);
    EXPECT_EQ(povFromHatBits(8), 27000u);
    EXPECT_EQ(povFromHatBits(1 | 4), kPovCentred);  // up and down at once is no direction
}

TEST(JoystickAxesTest, NonEventDevicePathGivesNoCodes) {
    EXPECT_TRUE(eventDeviceAxisCodes("").empty());
    EXPECT_TRUE(eventDeviceAxisCodes("/etc/passwd").empty());
    EXPECT_TRUE(eventDeviceAxisCodes("/dev/input/event999").empty());
}

}  // namespace
