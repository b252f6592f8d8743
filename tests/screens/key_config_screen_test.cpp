/*
 * Runs the key configuration screen against simulated keys, mouse, joysticks, serial bytes and
 * pulses, and checks what it binds, shows and stores. A scripted screen calls onFrame with the
 * frame number, and input set there is picked up by the next frame, so presses, releases and
 * checks sit in separate frames. runCapture holds the common sequence for rebinding one row.
 * Results are compared in two places: the screen's own settings copy, which captures and defaults
 * change, and the global settings, which change on OK. The layout tests call begin, load and
 * render themselves.
 */
#include "screens/key_config_screen.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/settings.h"
#include "engine/input/transmitters.h"
#include "tests/screens/input_devices.h"

namespace {

using screens::KeyConfigScreen;
using screenstest::Scripted;

constexpr int kFireCannonRow = 9;  // never greyed out, whatever the controller
constexpr int kScrollLock = 70;

class KeyConfigTest : public screenstest::InputDevicesFixture {
public:
    // The screen's run: frame 1 clicks the row's binding button, frame 2 lets go (the
    // capture starts there), then act(k) runs after capture frame k until the capture
    // ends or `limit` frames have passed. The pulse port gets a ring every frame.
    void runCapture(Scripted<KeyConfigScreen>& screen, int row, const std::function<void(int)>& act, int limit) {
        pulses.queueStamps(screenstest::pulseStamps(pulseWidths));
        screen.maxFrames = limit;
        screen.onFrame = [&, row](int frame) {
            // pulseWidths is read anew in each frame, before act runs, so a width that act changes
            // goes out with the ring queued one frame later.
            pulses.queueStamps(screenstest::pulseStamps(pulseWidths));
            if (frame == 1) {
                clickOn(*screen.bindingButton(row));
            } else if (frame == 2) {
                keys->setMouseButton(0, false);
                EXPECT_EQ(screen.captureRow(), row);
            } else if (screen.captureRow() == KeyConfigScreen::kNoRow) {
                // Lowering the limit to the frames already run stops the run without closing the
                // screen, so neither OK nor Back has acted when the copy is compared.
                screen.maxFrames = screen.frames;
            } else {
                // The click takes frames 1 and 2, so the first call comes at frame 3 with k = 1.
                // The hook holds a reference to act, so it must not be used again once runCapture
                // has returned.
                act(frame - 2);
            }
        };
        EXPECT_EQ(screen.run(), 0);
    }

    // The lambdas in the case table are not members, so they work the devices through these public
    // forwarders. The list is the whole set of keys held: a key left out counts as let go.
    void hold(const std::vector<int>& down) { holdKeys(down); }
    void clickAt(const gui::ScreenElement& e) { clickOn(e); }
    void releaseMouse() { keys->setMouseButton(0, false); }
    input::VirtualJoystick& stick(int i) { return *sticks.at(static_cast<std::size_t>(i)); }
    using InputDevicesFixture::attachSticks;
    using InputDevicesFixture::letBytesArrive;
    using InputDevicesFixture::sendSerialFrame;

    std::vector<std::uint64_t> pulseWidths{540, 540, 540, 540};
    ppm::RecordingPulseOpener& pulseOpener() { return pulses; }
};

// setup may be empty and runs before the screen is built, for input that is already held; act runs
// during the capture. expected pairs the kind of input with a number: the control's index times
// 256 plus the device's number, so button 5 of device 7 is 5 * 256 + 7 = 1287. For a key it is the
// key code alone.
struct CaptureCase {
    const char* name;
    int sticks;
    std::function<void(KeyConfigTest&)> setup;
    std::function<void(KeyConfigTest&, Scripted<KeyConfigScreen>&, int)> act;
    app::KeyBinding expected;
};
void PrintTo(const CaptureCase& c, std::ostream* out) { *out << c.name; }

class KeyCaptureTest : public KeyConfigTest, public ::testing::WithParamInterface<CaptureCase> {};

TEST_P(KeyCaptureTest, TakesTheFirstInputThatFires) {
    const CaptureCase& c = GetParam();
    // setup may move a stick, and stick() throws for one that is not attached, so the sticks come
    // first.
    if (c.sticks > 0) attachSticks(c.sticks, 3);
    if (c.setup) c.setup(*this);
    const app::KeyBinding before = app::globalSettings().keyBindings[kFireCannonRow];
    Scripted<KeyConfigScreen> screen(pulseOpener());
    runCapture(screen, kFireCannonRow, [&](int k) { c.act(*this, screen, k); }, 400);
    EXPECT_EQ(screen.captureRow(), KeyConfigScreen::kNoRow) << "the capture ended";
    EXPECT_EQ(screen.settingsCopy().keyBindings[kFireCannonRow], c.expected);
    EXPECT_EQ(app::globalSettings().keyBindings[kFireCannonRow], before) << "only OK stores";
    EXPECT_EQ(input::transmitterPlaces().serial[0], nullptr) << "the run closes the interfaces";
    EXPECT_EQ(input::transmitterPlaces().port, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, KeyCaptureTest,
    ::testing::Values(
        CaptureCase{"key_beats_a_button_of_the_same_frame", 1, {},
                    [](KeyConfigTest& t, Scripted<KeyConfigScreen>&, int k) {
                        // Both inputs appear in the same frame, so getting key 30 shows that keys
                        // win over joystick buttons.
                        if (k != 1) return;
                        t.hold({30});
                        t.stick(0).setButton(3, true);
                    },
                    {app::kBindKey, 30}},
        CaptureCase{"scroll_lock_leaves_the_capture_running", 0, {},
                    [](KeyConfigTest& t, Scripted<KeyConfigScreen>& s, int k) {
                        if (k == 1) t.hold({kScrollLock});
                        if (k == 4) {
                            // Three frames after Scroll Lock went down the capture still waits.
                            // The lock stays held while 48 joins it, so the new key must be found
                            // beside an ignored one.
                            EXPECT_EQ(s.captureRow(), kFireCannonRow);
                            t.hold({kScrollLock, 48});
                        }
                    },
                    {app::kBindKey, 48}},
        CaptureCase{"button_of_the_second_joystick", 2, {},
                    [](KeyConfigTest& t, Scripted<KeyConfigScreen>&, int k) {
                        if (k == 1) t.stick(1).setButton(5, true);
                    },
                    {app::kBindButton, 5 * 256 + 7}},
        CaptureCase{"hat_leaving_the_centre", 2, {},
                    [](KeyConfigTest& t, Scripted<KeyConfigScreen>&, int k) {
                        // The binding keeps the hat's index, not its direction: hat 0 of device 7
                        // gives 0 * 256 + 7 = 7, with no trace of the 2.
                        if (k == 1) t.stick(1).setHat(0, 2);
                    },
                    {app::kBindHat, 0 * 256 + 7}},
        CaptureCase{"axis_held_high_is_taken_only_after_crossing_again", 1,
                    [](KeyConfigTest& t) { t.stick(0).setAxis(1, 32767); },
                    [](KeyConfigTest& t, Scripted<KeyConfigScreen>& s, int k) {
                        // The axis stood at 32767 before the capture, so it must not be bound by
                        // frame 3. It drops to 0, rests there through frame 4 and rises at 5, and
                        // that crossing gives 1 * 256 + 6 = 262.
                        if (k == 3) {
                            EXPECT_EQ(s.captureRow(), kFireCannonRow) << "held before the capture: not taken";
                            t.stick(0).setAxis(1, 0);
                        }
                        if (k == 5) t.stick(0).setAxis(1, 32767);
                    },
                    {app::kBindAxis, 1 * 256 + 6}},
        CaptureCase{"serial_switch", 0, {},
                    [](KeyConfigTest& t, Scripted<KeyConfigScreen>&, int k) {
                        // 0b100 sets bit 2 alone, which binds as button 2 of device 1: 2 * 256 + 1
                        // = 513. The frame is sent once, but bytes are let through in every
                        // capture frame.
                        if (k == 1) t.sendSerialFrame(0b100, 0);
                        t.letBytesArrive();
                    },
                    {app::kBindButton, 2 * 256 + 1}},
        CaptureCase{"pulse_port_channel_crossing_half_travel", 0, {},
                    [](KeyConfigTest& t, Scripted<KeyConfigScreen>&, int k) {
                        if (k == 2) t.pulseWidths[0] = 700;
                    },
                    {app::kBindAxis, 0 * 256 + 5}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeyConfigTest, EscapeDuringACaptureEndsTheScreenAndDropsTheCopy) {
    const app::Settings before = app::globalSettings();
    Scripted<KeyConfigScreen> screen(pulses);
    bool capturing = false;
    runCapture(
        screen, kFireCannonRow,
        [&](int k) {
            if (k != 1) return;
            // Noted before Escape goes down, because after the run captureRow no longer tells
            // whether Escape met a running capture.
            capturing = screen.captureRow() == kFireCannonRow;
            hold({screenstest::kEscape});
        },
        40);
    EXPECT_TRUE(capturing);
    EXPECT_TRUE(screen.isDone());
    EXPECT_LT(screen.frames, 40) << "Escape closed the screen";
    EXPECT_TRUE(clicked());
    EXPECT_EQ(screen.settingsCopy().keyBindings[kFireCannonRow], before.keyBindings[kFireCannonRow])
        << "Escape is never captured";
    EXPECT_EQ(app::globalSettings().keyBindings, before.keyBindings);
}

TEST_F(KeyConfigTest, ACaptureGreysTheOtherRowsAndShowsTheNewBindingAfterwards) {
    Scripted<KeyConfigScreen> screen(pulses);
    runCapture(
        screen, 3,
        [&](int k) {
            if (k != 1) return;
            EXPECT_STREQ(screen.bindingButton(3)->getText(), "e215");
            EXPECT_STREQ(screen.actionLabel(3)->getText(), "");
            EXPECT_TRUE(screen.bindingButton(3)->isVisible());
            EXPECT_FALSE(screen.bindingButton(4)->isVisible());
            EXPECT_FALSE(screen.actionLabel(16)->isVisible());
            EXPECT_EQ(screen.actionLabel(16)->textColour(), 0xEE555555u);
            EXPECT_FALSE(screen.defaultsButton()->isVisible());
            EXPECT_TRUE(screen.okButton()->isVisible()) << "OK and Back stay usable";
            hold({33});
        },
        40);
    // These reads come after run has returned, so they rely on it leaving the elements built;
    // release is what drops them.
    EXPECT_STREQ(screen.bindingButton(3)->getText(), "F");
    EXPECT_STREQ(screen.actionLabel(3)->getText(), "- e177");
    for (int row = 0; row < screen.rowCount(); ++row) {
        EXPECT_TRUE(screen.bindingButton(row)->isVisible()) << row;
        EXPECT_EQ(screen.actionLabel(row)->textColour(), 0xFFFFFFFFu) << row;
    }
    EXPECT_TRUE(screen.defaultsButton()->isVisible());
}

TEST_F(KeyConfigTest, LoadLaysOutTwoColumnsWithAGapBeforeTheChatRow) {
    KeyConfigScreen screen(pulses);
    EXPECT_EQ(screen.backgroundFile(), ".\\blankscreen.jpg");
    screen.begin();
    ASSERT_EQ(screen.load(), S_OK);
    EXPECT_STREQ(screen.titleLabel()->getText(), "Configure Keys");
    EXPECT_FLOAT_EQ(screen.titleLabel()->x(), 0.2f);
    EXPECT_FLOAT_EQ(screen.titleLabel()->y(), 0.19f);
    EXPECT_STREQ(screen.defaultsButton()->getText(), "e172");
    EXPECT_FLOAT_EQ(screen.defaultsButton()->x(), 0.1f);
    EXPECT_STREQ(screen.backButton()->getText(), "e42");
    EXPECT_FLOAT_EQ(screen.backButton()->x(), 0.45f);
    EXPECT_FLOAT_EQ(screen.okButton()->x(), 0.7f);
    EXPECT_FLOAT_EQ(screen.okButton()->y(), 0.72f);
    ASSERT_EQ(screen.rowCount(), 17);
    EXPECT_EQ(screen.bindingButton(17), nullptr);
    struct Row {
        int row;
        float x;
        float labelX;
        float y;
        const char* binding;
        const char* label;
    };
    // Rows step by 0.035 from 0.27, so row 7 is at 0.27 + 7 * 0.035 = 0.515. Row 8 starts the
    // second column. Row 15 would also fall on 0.515, but one step is left free before it, giving
    // 0.55. Each label sits 0.15 to the right of its button.
    for (const Row& r : {Row{0, 0.12f, 0.27f, 0.27f, "U", "- e175"}, Row{7, 0.12f, 0.27f, 0.515f, "K", "- e181"},
                         Row{8, 0.56f, 0.71f, 0.27f, "R", "- Reset Aircraft"},
                         Row{14, 0.56f, 0.71f, 0.48f, "V", "- Look around"},
                         Row{15, 0.56f, 0.71f, 0.55f, "Return", "- Start/Send Chat"},
                         Row{16, 0.56f, 0.71f, 0.585f, "G", "- Gear Up/Down"}}) {
        const gui::Button* b = screen.bindingButton(r.row);
        const gui::Button* l = screen.actionLabel(r.row);
        EXPECT_FLOAT_EQ(b->x(), r.x) << r.row;
        EXPECT_NEAR(b->y(), r.y, 1e-6) << r.row;
        EXPECT_NEAR(l->y(), r.y, 1e-6) << r.row;
        EXPECT_FLOAT_EQ(l->x(), r.labelX) << r.row;
        EXPECT_FLOAT_EQ(b->width(), 0.35f);
        EXPECT_FLOAT_EQ(l->width(), 0.25f);
        EXPECT_STREQ(b->getText(), r.binding) << r.row;
        EXPECT_STREQ(l->getText(), r.label) << r.row;
        EXPECT_EQ(b->horizontalAlign(), gui::align::Left);
    }
    // The row under the mouse is underlaid with the highlight, a little wider to the left.
    const gui::Button& hovered = *screen.bindingButton(15);
    input->setMousePosition(static_cast<int>((hovered.x() + 0.1f) * screenstest::kW),
                            static_cast<int>((hovered.y() + 0.01f) * screenstest::kH));
    screen.render();
    // The highlight starts 0.02 further left and is 0.02 wider, so the right edges meet: 0.54 +
    // 0.37 = 0.56 + 0.35 = 0.91.
    EXPECT_FLOAT_EQ(screen.highlightElement()->x(), hovered.x() - 0.02f);
    EXPECT_FLOAT_EQ(screen.highlightElement()->y(), hovered.y());
    EXPECT_FLOAT_EQ(screen.highlightElement()->width(), hovered.width() + 0.02f);
    screen.release();
    EXPECT_EQ(screen.bindingButton(0), nullptr);
    EXPECT_EQ(screen.defaultsButton(), nullptr);
}

struct AxisRowsCase {
    const char* name;
    int stickAxes;  // 0: no joystick
    std::int32_t controller;
    std::set<int> greyed;
};
void PrintTo(const AxisRowsCase& c, std::ostream* out) { *out << c.name; }

class DisableAxisRowsTest : public KeyConfigTest, public ::testing::WithParamInterface<AxisRowsCase> {};

TEST_P(DisableAxisRowsTest, ChannelRowsTheControllerDrivesReadController) {
    const AxisRowsCase& c = GetParam();
    if (c.stickAxes > 0) attachSticks(1, c.stickAxes);
    app::globalSettings().singlePilot.controller = c.controller;
    KeyConfigScreen screen(pulses);
    screen.begin();
    ASSERT_EQ(screen.load(), S_OK);
    for (int row = 0; row < screen.rowCount(); ++row) {
        const bool greyed = c.greyed.count(row) == 1;
        const gui::Button* b = screen.bindingButton(row);
        // Comparing with the flag catches a row wrongly greyed as well as one wrongly left free.
        // The labels stay visible here, unlike during a capture.
        EXPECT_EQ(!b->isVisible(), greyed) << row;
        EXPECT_EQ(std::string(b->getText()) == "Controller", greyed) << row << " " << b->getText();
        EXPECT_TRUE(screen.actionLabel(row)->isVisible()) << row;
    }
}

// With controller 6 the stick's axes decide: two leave rows 0 and 1 to the keyboard, three take
// rows 0 to 7. The serial and port cases grey all eight with no stick attached.
INSTANTIATE_TEST_SUITE_P(
    Controllers, DisableAxisRowsTest,
    ::testing::Values(AxisRowsCase{"keyboard", 0, app::kKeyboardController, {}},
                      AxisRowsCase{"two_axis_joystick_keeps_the_throttle_rows", 2, 6, {2, 3, 4, 5, 6, 7}},
                      AxisRowsCase{"three_axis_joystick", 3, 6, {0, 1, 2, 3, 4, 5, 6, 7}},
                      AxisRowsCase{"serial_interface", 0, 1, {0, 1, 2, 3, 4, 5, 6, 7}},
                      AxisRowsCase{"transmitter_port", 0, 5, {0, 1, 2, 3, 4, 5, 6, 7}}),
    [](const auto& info) { return std::string(info.param.name); });

// Frames: 1 press Defaults, 2 let go, 3 press the closing button, 4 let go.
void defaultsThen(KeyConfigTest& t, Scripted<KeyConfigScreen>& screen, bool ok, std::vector<std::string>& shown) {
    // shown is read at frame 2, once the press on Defaults has been handled. Letting go in that
    // frame makes the press at frame 3 a new click.
    screen.onFrame = [&t, &screen, ok, &shown](int frame) {
        if (frame == 1) t.clickAt(*screen.defaultsButton());
        if (frame == 2 || frame == 4) t.releaseMouse();
        if (frame == 2) shown = {screen.bindingButton(0)->getText(), screen.bindingButton(9)->getText()};
        if (frame == 4) {
            EXPECT_TRUE(screen.isDone()) << "closed by " << (ok ? "OK" : "Back");
        }
        if (frame == 3) t.clickAt(ok ? *screen.okButton() : *screen.backButton());
    };
    screen.maxFrames = 20;
    EXPECT_EQ(screen.run(), 0);
    EXPECT_LT(screen.frames, 20);
    // The closing frame runs no update: the button is let go here.
    t.releaseMouse();
}

TEST_F(KeyConfigTest, DefaultsChangeOnlyTheCopyUntilOk) {
    app::Settings& s = app::globalSettings();
    // Both rows get bindings unlike the defaults, 1 * 256 + 6 = 262 and 0 * 256 + 6 = 6. Otherwise
    // dropping the defaults and storing them would look the same.
    s.keyBindings[0] = {app::kBindAxis, 1 * 256 + 6};
    s.keyBindings[9] = {app::kBindButton, 0 * 256 + 6};
    const auto stored = s.keyBindings;
    std::vector<std::string> shown;
    {
        Scripted<KeyConfigScreen> screen(pulses);
        defaultsThen(*this, screen, false, shown);
        EXPECT_EQ(shown, (std::vector<std::string>{"U", "Right Ctrl"}));
    }
    EXPECT_EQ(s.keyBindings, stored) << "Back drops the defaults";
    {
        Scripted<KeyConfigScreen> screen(pulses);
        defaultsThen(*this, screen, true, shown);
    }
    app::Settings defaults;
    EXPECT_EQ(s.keyBindings, defaults.keyBindings) << "OK stores the copy";
}

}  // namespace
