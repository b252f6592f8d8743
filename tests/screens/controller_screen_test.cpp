/*
 * Drives the controller screen frame by frame, from choosing a device through calibration to
 * storing the channel map. Both fixtures share the stepping code in ControllerFixture. One runs on
 * a scripted input backend whose joysticks hold fixed axis values, the other on virtual joysticks
 * and a serial cable that deliver readings while the screen runs. Input is set between frames, the
 * next frame lets the screen read it, and the test then looks at the screen, its working record or
 * the settings. Settings and transmitter places are reached through global functions, so tests set
 * them before making the screen that reads them.
 */
#include "screens/controller_screen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/settings.h"
#include "platform/shell/shell.h"
#include "engine/input/transmitters.h"
#include "tests/screens/input_devices.h"

namespace {

using screens::ControllerScreen;

// Records the refusal instead of showing it; the screen is released meanwhile.
class WatchedController : public ControllerScreen {
public:
    using ControllerScreen::ControllerScreen;
    // Called in place of the message, so no second modal loop has to be driven. A null OK button
    // at this moment is the sign that the screen has let go of its elements before the text would
    // be shown.
    void tellAxisShared(const std::string& text) override {
        messages.push_back(text);
        releasedMeanwhile = okButton() == nullptr;
    }
    std::vector<std::string> messages;
    bool releasedMeanwhile = false;
};

// Covers the floating-point fields used to scale a reading. One NaN or infinity in any axis is
// enough to fail the record.
bool recordIsFinite(const input::ControllerRecord& r) {
    for (int a = 0; a < input::kAxisCount; ++a) {
        const auto i = static_cast<std::size_t>(a);
        if (!std::isfinite(r.value[i]) || !std::isfinite(r.scaleAbove[i]) || !std::isfinite(r.scaleBelow[i])) {
            return false;
        }
    }
    return true;
}

// Frames stepped by hand as the modal loop runs them (poll, keys, update, render), the
// clock 20 ms on each time; every frame's working record is checked for NaN.
template <class Base>
class ControllerFixture : public Base {
protected:
    ControllerFixture() {
        // Interfaces the test does not provide open nothing real.
        app::globalSettings().serialDevicePaths[0].clear();
    }

    // Each step is skipped once an earlier one has ended the screen, so a screen closed by its
    // keys is neither updated nor drawn again. The working record is checked even then. The clock
    // moves before the poll, so whatever the screen times sees 20 ms for this frame.
    void frame(ControllerScreen& screen) {
        sys::advanceManualClock(20);
        screen.poll();
        if (!screen.isDone()) screen.keys();
        if (!screen.isDone()) screen.update();
        if (!screen.isDone()) screen.render();
        allFinite = allFinite && recordIsFinite(screen.workingRecord());
    }
    // A click takes two frames, one with the button down and one with it up, so the next click is
    // again a fresh press. A null element ends this helper alone, not the calling test, which then
    // carries on without the click.
    void click(ControllerScreen& screen, const gui::ScreenElement* element) {
        ASSERT_NE(element, nullptr);
        this->clickOn(*element);
        frame(screen);
        this->keys->setMouseButton(0, false);
        frame(screen);
    }
    // The first frame runs here because the device is applied and the bars get their values by
    // then; tests can read both straight after this call.
    void startScreen(ControllerScreen& screen) {
        screen.begin();
        ASSERT_EQ(screen.load(), S_OK);
        frame(screen);
    }

    // Stays false once a single frame has failed, so one check at the end of a test covers all the
    // frames before it.
    bool allFinite = true;
};

class ScriptedControllerTest : public ControllerFixture<screenstest::ScreensFixture> {
protected:
    // The transmitter places outlive the fixture, so an interface that a screen left open here
    // would otherwise still be open in the next test.
    ~ScriptedControllerTest() override { input::closeTransmitters(input::transmitterPlaces()); }
    // Each call adds one more joystick. The first is controller 6 and the second is 7, since the
    // numbers below are taken by the keys (0), the serial ports (1 to 4) and the parallel port
    // (5).
    void attachScripted(const std::string& product, std::array<std::int32_t, 8> axes = {}) {
        input::ScriptedInputBackend::Joystick stick;
        stick.info.productName = product;
        stick.info.axisCount = 8;
        stick.state.axes = axes;
        keys->attachJoystick(stick);
    }
};

// The shown list holds the expected controller after each click in turn, and its length decides
// how many clicks are made.
struct ArrowCase {
    const char* name;
    int joysticks;
    std::int32_t stored;
    bool forward;
    std::vector<std::int32_t> shown;
};
void PrintTo(const ArrowCase& c, std::ostream* out) { *out << c.name; }

class ControllerArrowTest : public ScriptedControllerTest, public ::testing::WithParamInterface<ArrowCase> {};

TEST_P(ControllerArrowTest, StepsThroughTheOfferedControllersSilently) {
    const ArrowCase& c = GetParam();
    for (int j = 0; j < c.joysticks; ++j) attachScripted("Stick");
    ControllerScreen screen(c.stored);
    startScreen(screen);
    EXPECT_EQ(screen.appliedController(), c.stored);
    // The applied controller is compared after each step as well, because a screen could change
    // the shown number and still keep reading the device before it.
    for (const std::int32_t expected : c.shown) {
        click(screen, c.forward ? screen.nextArrow() : screen.previousArrow());
        EXPECT_EQ(screen.controller(), expected);
        EXPECT_EQ(screen.appliedController(), expected) << "the shown device is the opened one";
    }
    EXPECT_FALSE(clicked());
}

// The arrows go round 0, 1, 5 and then the joysticks, so with two sticks the ring is 0, 1, 5, 6, 7
// and back to 0. COM2 to COM4 are not offered but may be stored. A stored 3 steps to 5 going
// forward and to 0 going back, passing over COM1.
INSTANTIATE_TEST_SUITE_P(
    Controllers, ControllerArrowTest,
    ::testing::Values(ArrowCase{"next_without_joysticks", 0, 0, true, {1, 5, 0}},
                      ArrowCase{"previous_without_joysticks", 0, 0, false, {5, 1, 0}},
                      ArrowCase{"next_with_two_joysticks", 2, 0, true, {1, 5, 6, 7, 0}},
                      ArrowCase{"previous_with_two_joysticks", 2, 0, false, {7, 6, 5, 1, 0}},
                      ArrowCase{"next_from_a_stored_com3", 0, 3, true, {5}},
                      ArrowCase{"previous_from_a_stored_com3", 0, 3, false, {0}}),
    [](const auto& info) { return std::string(info.param.name); });

// Stored is the number handed to the screen and shown is the one it settles on. They differ when
// the stored number names no device: 7 with a single joystick, or a negative number, falls back to
// the keys.
struct DeviceNameCase {
    const char* name;
    std::vector<std::string> products;
    std::int32_t stored;
    std::int32_t shown;
    const char* deviceName;
};
void PrintTo(const DeviceNameCase& c, std::ostream* out) { *out << c.name; }

class ControllerNameTest : public ScriptedControllerTest, public ::testing::WithParamInterface<DeviceNameCase> {};

TEST_P(ControllerNameTest, NamesTheShownDevice) {
    const DeviceNameCase& c = GetParam();
    for (const std::string& product : c.products) attachScripted(product);
    ControllerScreen screen(c.stored);
    startScreen(screen);
    EXPECT_EQ(screen.controller(), c.shown);
    EXPECT_EQ(screen.deviceName(), c.deviceName);
    EXPECT_STREQ(screen.deviceLabel()->getText(), c.deviceName);
    EXPECT_EQ(screen.calibrateButton()->isVisible(), c.shown != 0) << "the keys cannot be calibrated";
}

// A joystick without a product name is numbered by its place among the joysticks, so the second
// one is "Controller 2" even when the first has a name of its own.
INSTANTIATE_TEST_SUITE_P(
    Devices, ControllerNameTest,
    ::testing::Values(DeviceNameCase{"keyboard", {}, 0, 0, "Keys"},
                      DeviceNameCase{"com1", {}, 1, 1, "Serial Interface (COM1)"},
                      DeviceNameCase{"stored_com4", {}, 4, 4, "Serial Interface (COM4)"},
                      DeviceNameCase{"transmitter_port", {}, 5, 5, "Parallel Interface (LPT1)"},
                      DeviceNameCase{"named_joystick", {"Stick Pro"}, 6, 6, "Stick Pro"},
                      DeviceNameCase{"unnamed_first_joystick", {""}, 6, 6, "Controller 1"},
                      DeviceNameCase{"unnamed_second_joystick", {"Stick Pro", ""}, 7, 7, "Controller 2"},
                      DeviceNameCase{"beyond_the_last_joystick", {"Stick Pro"}, 7, 0, "Keys"},
                      DeviceNameCase{"negative", {}, -2, 0, "Keys"}),
    [](const auto& info) { return std::string(info.param.name); });

struct KeyboardBarsCase {
    const char* name;
    std::vector<int> held;
    std::array<int, 4> bars;  // axes 1 to 4: throttle, rudder, elevator, aileron
};
void PrintTo(const KeyboardBarsCase& c, std::ostream* out) { *out << c.name; }

class KeyboardBarsTest : public ScriptedControllerTest, public ::testing::WithParamInterface<KeyboardBarsCase> {};

// The keys go down together before a single frame, so which opposite wins does not depend on when
// it was pressed. It does not follow the order of the list either: for throttle, elevator and
// aileron the second key listed wins, while for yaw the first one does and takes the bar to 0.
TEST_P(KeyboardBarsTest, BarsFollowTheBoundKeysTheLaterOfTwoOppositesWinning) {
    ControllerScreen screen(0);
    startScreen(screen);
    holdKeys(GetParam().held);
    frame(screen);
    for (int a = 1; a <= 4; ++a) EXPECT_EQ(screen.barValueOf(a), GetParam().bars[static_cast<std::size_t>(a - 1)]) << a;
    // The keys drive four axes; the other four must stay in the middle.
    for (int a : {0, 5, 6, 7}) EXPECT_EQ(screen.barValueOf(a), 500) << a;
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyboardBarsTest,
    ::testing::Values(KeyboardBarsCase{"none", {}, {500, 500, 500, 500}},
                      KeyboardBarsCase{"throttle_up", {22}, {1000, 500, 500, 500}},
                      KeyboardBarsCase{"throttle_up_and_down", {22, 36}, {0, 500, 500, 500}},
                      KeyboardBarsCase{"nose_up", {208}, {500, 500, 0, 500}},
                      KeyboardBarsCase{"nose_up_and_down", {208, 200}, {500, 500, 1000, 500}},
                      KeyboardBarsCase{"roll_left_and_right", {203, 205}, {500, 500, 500, 1000}},
                      KeyboardBarsCase{"yaw_right", {37}, {500, 1000, 500, 500}},
                      KeyboardBarsCase{"yaw_left_and_right", {35, 37}, {500, 0, 500, 500}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScriptedControllerTest, OnlyKeyBindingsMoveTheKeyboardsBars) {
    app::Settings& s = app::globalSettings();
    // Key code 22 moves axis 1 to 1000 in the table above. Here the same number is stored as a
    // button, so holding the key must leave the bar at 500. The second binding is a key whose code
    // is beyond the keyboard and must be passed over without moving axis 2.
    s.keyBindings[0] = {app::kBindButton, 22};  // the code of U, but a button
    s.keyBindings[6] = {app::kBindKey, 0x1234};  // no such key
    ControllerScreen screen(0);
    startScreen(screen);
    holdKeys({22, 35});
    frame(screen);
    EXPECT_EQ(screen.barValueOf(1), 500);
    EXPECT_EQ(screen.barValueOf(2), 500);
}

TEST_F(ScriptedControllerTest, BarsAreFilledBlueRectanglesOfTheBackBuffer) {
    // Bar rectangles depend on the screen size, so the test needs a renderer of its own at 800 x
    // 600 to compare pixels with barRect.
    window::NullWindow wideWindow(800, 600);
    render::Renderer wide(&wideWindow);
    testsupport::startRecordingRenderer(wide, testsupport::recordingSystemWithMode(800, 600));
    // The lambda refers to a local renderer. The screen is therefore released and the fixture's
    // renderer put back before this test returns.
    app::screenEnvironment().renderer = [&wide] { return &wide; };
    // Joystick defaults read the raw values as they stand: bars of 1000, 500, 0 and 800.
    attachScripted("Stick", {1000, 0, -1000, 500, 0, 0, 0, 0});
    ControllerScreen screen(6);
    startScreen(screen);
    // A raw 500 is level 750, which rounds up to 800. Checking it first makes sure the pixel
    // checks below run on the intended bars.
    ASSERT_EQ(screen.barValueOf(3), 800);
    const auto* device = dynamic_cast<const gfx::RecordingDevice*>(wide.device());
    ASSERT_NE(device, nullptr);
    auto pixel = [device](int x, int y) {
        return device->backBufferPixel(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
    };
    for (int a = 0; a < 8; ++a) {
        // The first and last pixels inside the bar must have its colour, and the neighbours on all
        // four sides must not. Width and height are counts, so the last filled pixel is x + width
        // - 1: the full bar of axis 0 covers y 325 to 394.
        const screens::BarRect bar = screens::barRect(a, screen.barValueOf(a), 800, 600);
        if (bar.height == 0) continue;
        EXPECT_EQ(pixel(bar.x, bar.y), ControllerScreen::kBarColour) << a;
        EXPECT_EQ(pixel(bar.x + bar.width - 1, bar.y + bar.height - 1), ControllerScreen::kBarColour) << a;
        EXPECT_NE(pixel(bar.x, bar.y - 1), ControllerScreen::kBarColour) << a;
        EXPECT_NE(pixel(bar.x - 1, bar.y), ControllerScreen::kBarColour) << a;
        EXPECT_NE(pixel(bar.x + bar.width, bar.y + bar.height - 1), ControllerScreen::kBarColour) << a;
        EXPECT_NE(pixel(bar.x, bar.y + bar.height), ControllerScreen::kBarColour) << a;
    }
    // The bar of axis 2 has height 0 and its foot at 395, so this is the pixel that would be
    // filled first if it had any height.
    EXPECT_NE(pixel(342, 394), ControllerScreen::kBarColour) << "an empty bar fills nothing";
    screen.release();
    app::screenEnvironment().renderer = [this] { return &renderer; };
}

TEST_F(ScriptedControllerTest, TwoChannelsOnOneAxisAreRefusedAndTheChoicesStay) {
    attachScripted("Stick");
    const input::ControllerRecord stored = app::globalSettings().controllers[6];
    // Row numbers on the screen are not the channel numbers of the record. Row 1 is stored as
    // channel 3, as the last part of this test shows, so the clash below is between that row and
    // channel 1, which already sits on axis 6.
    ASSERT_EQ(stored.channelAxis(1), 6);
    WatchedController screen(6);
    startScreen(screen);
    // Elevator (the second row) onto the throttle's axis.
    click(screen, screen.axisBox(1, 6));
    EXPECT_EQ(screen.channelChoice(1), 6);
    click(screen, screen.okButton());
    EXPECT_EQ(screen.messages, (std::vector<std::string>{"e153"}));
    EXPECT_TRUE(screen.releasedMeanwhile);
    EXPECT_FALSE(screen.isDone());
    // A refused OK writes nothing, not even the parts of the record that clash with nothing.
    EXPECT_EQ(app::globalSettings().controllers[6], stored);
    frame(screen);
    EXPECT_EQ(screen.channelChoice(1), 6) << "the choices survive the message";
    EXPECT_TRUE(screen.rowGroup(1)->radioGroupMember(6)->isChecked());
    // Moving the row to the free axis 4 settles the clash. The invert row marks an axis rather
    // than a channel, so its box sets inverted[4].
    click(screen, screen.axisBox(1, 4));
    click(screen, screen.axisBox(ControllerScreen::kInvertRow, 4));
    click(screen, screen.okButton());
    EXPECT_TRUE(screen.isDone());
    // The result is the number of the chosen controller.
    EXPECT_EQ(screen.resultCode(), 6);
    EXPECT_EQ(app::globalSettings().controllers[6].channelAxis(3), 4);
    EXPECT_EQ(app::globalSettings().controllers[6].inverted[4], 1);
    EXPECT_EQ(app::globalSettings().controllers[6].channelAxis(1), 6);
}

TEST_F(ScriptedControllerTest, AStoredMapNamingNoAxisTicksNoBoxAndStaysUnmapped) {
    attachScripted("Stick");
    // Axes run from 0 to 7, so 12 names none. The working record holds -1 instead, and the check
    // for shared axes does not count -1 as an axis. Channel 2 of the record is row 3 on the
    // screen.
    app::globalSettings().controllers[6].setChannelAxis(2, 12);
    ControllerScreen screen(6);
    startScreen(screen);
    frame(screen);
    for (int a = 0; a < 8; ++a) EXPECT_FALSE(screen.axisBox(3, a)->isChecked()) << a;
    EXPECT_EQ(screen.workingRecord().channelAxis(2), -1);
    EXPECT_EQ(screen.channelChoice(3), -1);
    click(screen, screen.okButton());
    EXPECT_TRUE(screen.isDone()) << "a channel without an axis shares none";
}

TEST_F(ScriptedControllerTest, HelpOpensThePageOfTheLanguageWithAClick) {
    // The page must exist under the start folder before the button is pressed. The opener records
    // the path instead of starting a browser.
    start.write("help/English_Help.html", "<html></html>");
    shell::RecordingDocumentOpener opener;
    app::services().opener = &opener;
    ControllerScreen screen(0);
    startScreen(screen);
    click(screen, screen.helpButton());
    EXPECT_TRUE(clicked());
    ASSERT_EQ(opener.opened.size(), 1u);
    EXPECT_NE(opener.opened[0].find("English_Help.html"), std::string::npos);
    EXPECT_FALSE(screen.isDone());
    // The opener is a local object, so the shared pointer to it is cleared before the test
    // returns.
    app::services().opener = nullptr;
}

class LiveControllerTest : public ControllerFixture<screenstest::InputDevicesFixture> {
protected:
    input::VirtualJoystick& stick() { return *sticks.front(); }
};

// The calibrate button walks the screen through three states: idle, taking the centre, taking the
// range, and back to idle. While it is busy, OK and the arrows are hidden, so the device cannot
// change under a half-finished calibration.
TEST_F(LiveControllerTest, CalibrationOfAVirtualJoystick) {
    attachSticks(1, 4);
    // Axes 0 and 1 a sprung stick, 2 a throttle lever resting at its low end, 3 never moved.
    stick().setAxis(2, -32768);
    ControllerScreen screen(6, pulses);
    startScreen(screen);
    click(screen, screen.calibrateButton());
    EXPECT_EQ(screen.calibrationState(), ControllerScreen::kTakingCentre);
    EXPECT_STREQ(screen.statusLabel()->getText(), "e150");
    EXPECT_STREQ(screen.calibrateButton()->getText(), "e151");
    EXPECT_FALSE(screen.okButton()->isVisible());
    EXPECT_FALSE(screen.nextArrow()->isVisible());
    click(screen, screen.calibrateButton());
    EXPECT_EQ(screen.calibrationState(), ControllerScreen::kTakingRange);
    EXPECT_STREQ(screen.statusLabel()->getText(), "e152");
    EXPECT_STREQ(screen.calibrateButton()->getText(), "End");
    // The lever's centre is first taken as it rests, at the low end. It is moved midway when the
    // range step ends.
    EXPECT_EQ(screen.calibrationRanges().centre[2], -1000);
    // Three axes visit both ends and go back to their rest; axis 3 is left alone on purpose. A
    // frame after each move is needed, since the range grows only from readings that a frame has
    // polled.
    for (const int axis : {0, 1, 2}) {
        for (const int reading : {-1000, 1000}) {
            stick().setAxis(axis, screenstest::sdlAxis(reading));
            frame(screen);
        }
        stick().setAxis(axis, axis == 2 ? -32768 : 0);
        frame(screen);
    }
    stick().setAxis(0, 32767);
    frame(screen);
    EXPECT_EQ(screen.workingRecord().axisValue(0), 1000.0f) << "the bars follow the calibration as it grows";
    stick().setAxis(0, 0);
    click(screen, screen.calibrateButton());
    ASSERT_EQ(screen.calibrationState(), ControllerScreen::kIdle);
    EXPECT_TRUE(screen.okButton()->isVisible());
    EXPECT_STREQ(screen.calibrateButton()->getText(), "Calibrate");
    EXPECT_EQ(screen.statusLabel()->getText(), nullptr);
    // The rest of -1000 lies on the minimum, so automatic centring replaces it with the middle of
    // -1000 and 1000.
    EXPECT_EQ(screen.workingRecord().centre[2], 0) << "the lever is centred midway";

    auto readingAt = [&](int axis, int reading) {
        stick().setAxis(axis, screenstest::sdlAxis(reading));
        frame(screen);
        return screen.workingRecord().axisValue(axis);
    };
    // The ends are compared exactly, while the middle gets a slack of 5 in 1000.
    EXPECT_NEAR(readingAt(0, 0), 0.0f, 5.0f);
    EXPECT_EQ(readingAt(0, 1000), 1000.0f);
    EXPECT_EQ(readingAt(0, -1000), -1000.0f);
    EXPECT_NEAR(readingAt(1, 0), 0.0f, 5.0f);
    EXPECT_EQ(readingAt(1, -1000), -1000.0f);
    EXPECT_EQ(readingAt(2, -1000), -1000.0f);
    EXPECT_NEAR(readingAt(2, 0), 0.0f, 5.0f);
    EXPECT_EQ(readingAt(2, 1000), 1000.0f);
    EXPECT_EQ(readingAt(3, 1000), 0.0f) << "an axis unmoved during the range step reads 0";
    // The stick was attached with four axes, so axis 5 gives no reading to scale.
    EXPECT_EQ(readingAt(5, 1000), 0.0f);
    EXPECT_TRUE(allFinite) << "no frame held a NaN or an infinite scale";

    click(screen, screen.okButton());
    EXPECT_TRUE(screen.isDone());
    EXPECT_EQ(screen.resultCode(), 6);
    // OK copies the calibration shown on the screen into the settings entry of controller 6.
    EXPECT_EQ(app::globalSettings().controllers[6].centre, screen.workingRecord().centre);
    EXPECT_EQ(app::globalSettings().controllers[6].scaleAbove, screen.workingRecord().scaleAbove);
}

TEST_F(LiveControllerTest, TheShownInterfaceIsOpenedAndTheOneBeforeClosed) {
    app::globalSettings().serialDevicePaths[0] = cable.devicePath();
    ControllerScreen screen(1, pulses);
    startScreen(screen);
    input::TransmitterPlaces& places = input::transmitterPlaces();
    // Both transmitters are made at the start, but just the one that is shown is open. A real port
    // can be held by one user, so the arrows must close one interface when they open the next.
    ASSERT_NE(places.serial[0], nullptr);
    EXPECT_TRUE(places.serial[0]->isOpen());
    ASSERT_NE(places.port, nullptr);
    EXPECT_FALSE(places.port->isOpen()) << "made, not opened, until shown";
    // Serial defaults: 165 is the top of the range; the second channel is inverted.
    sendSerialFrame(0, 165);
    // Bytes reach the screen over several frames, so the loop waits for the bar to move. The limit
    // of 400 frames turns a lost frame into a failed check instead of an endless wait.
    for (int i = 0; i < 400 && screen.barValueOf(0) != 1000; ++i) {
        letBytesArrive();
        frame(screen);
    }
    EXPECT_EQ(screen.barValueOf(0), 1000);
    EXPECT_EQ(screen.barValueOf(1), 0);
    click(screen, screen.nextArrow());
    EXPECT_FALSE(places.serial[0]->isOpen());
    EXPECT_TRUE(places.port->isOpen());
    // A single entry shows that the port was opened by the arrow and not also when it was made.
    EXPECT_EQ(pulses.openedPaths(), (std::vector<std::string>{"/dev/qx-pulse-test"}));
    screen.release();
    EXPECT_EQ(places.serial[0], nullptr);
    EXPECT_EQ(places.port, nullptr);
}

}  // namespace
