/*
 * Drives the real SDL backend without hardware: a virtual joystick supplies axes, buttons and a
 * hat, and the backend reports them in DirectInput units and result codes. A device has to be
 * opened or created before it can be read, and closing it brings back the not-initialised result.
 */
#include "platform/input/sdl_input_backend.h"

#include <gtest/gtest.h>

#include "platform/input/sdl_virtual_joystick.h"

namespace {

using namespace input;

TEST(SdlInputBackendTest, VirtualJoystickReadsInDirectInputUnits) {
    // Three axes, four buttons and one hat. The stick must exist before the backend enumerates,
    // and be the only one attached, since exactly one is expected.
    VirtualJoystick stick(3, 4, 1);
    ASSERT_TRUE(stick.ok());
    auto backend = createSdlInputBackend();
    std::vector<JoystickInfo> found;
    ASSERT_EQ(backend->enumerateJoysticks(found), S_OK);
    ASSERT_EQ(found.size(), 1u);

    JoystickInfo info;
    ASSERT_EQ(backend->openJoystick(0, info), S_OK);
    EXPECT_EQ(info.axisCount, 3);
    EXPECT_TRUE(info.hasAxis[AxisX]);
    EXPECT_TRUE(info.hasAxis[AxisZ]);
    // Three axes without known kinds fill X, Y and Z in order, which leaves the rest absent.
    EXPECT_FALSE(info.hasAxis[AxisRx]);
    EXPECT_FALSE(info.hasAxis[AxisSlider0]);
    EXPECT_EQ(info.buttonCount, 4);
    EXPECT_EQ(info.povCount, 1);

    stick.setAxis(0, 32767);
    stick.setAxis(1, -32768);
    stick.setAxis(2, 16384);
    stick.setButton(3, true);
    stick.setHat(0, 2 | 4);
    JoystickState state;
    ASSERT_EQ(backend->readJoystick(0, state), S_OK);
    EXPECT_EQ(state.axes[AxisX], 1000);
    EXPECT_EQ(state.axes[AxisY], -1000);
    EXPECT_EQ(state.axes[AxisZ], 500);
    EXPECT_EQ(state.axes[AxisRx], 0);
    EXPECT_NE(state.buttons[3], 0);
    EXPECT_EQ(state.buttons[0], 0);
    EXPECT_EQ(state.pov[0], 13500u);
    // A hat the stick doesn't have reads as centred, not as 0, which would mean up.
    EXPECT_EQ(state.pov[1], kPovCentred);

    EXPECT_EQ(backend->readJoystick(1, state), DIERR_NOTINITIALIZED);
    backend->closeJoysticks();
    EXPECT_EQ(backend->readJoystick(0, state), DIERR_NOTINITIALIZED);
}

TEST(SdlInputBackendTest, KeyboardAndMouseReadUpWithoutAWindow) {
    auto backend = createSdlInputBackend();
    std::array<std::uint8_t, kKeyCount> keys{};
    EXPECT_EQ(backend->readKeyboard(keys), DIERR_NOTINITIALIZED);
    ASSERT_EQ(backend->createKeyboard(), S_OK);
    ASSERT_EQ(backend->createMouse(true, false), S_OK);
    // Starting with every key down shows that the read overwrites the whole array rather than only
    // the keys that changed.
    keys.fill(0x80);
    ASSERT_EQ(backend->readKeyboard(keys), S_OK);
    EXPECT_EQ(keys, (std::array<std::uint8_t, kKeyCount>{}));
    std::array<std::uint8_t, kMouseButtonCount> buttons{};
    buttons.fill(0x80);
    ASSERT_EQ(backend->readMouse(buttons), S_OK);
    EXPECT_EQ(buttons, (std::array<std::uint8_t, kMouseButtonCount>{}));
}

}  // namespace
