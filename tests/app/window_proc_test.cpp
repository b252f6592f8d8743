/*
 * Drives the window procedure, the window size tracking and the joystick check against the
 * fixture's fake window, graphics, input and message boxes. A test sets the fakes and global
 * settings, sends a message or calls trackWindowSize, then reads the loop flags, mouse position or
 * cursor state that came out. Mouse scaling depends on the last trackWindowSize call, so tests
 * that change the back buffer call it before sending a mouse message.
 */
#include "app/window_proc.h"

#include <gtest/gtest.h>

#include "app/startup.h"
#include "tests/app/app_fixture.h"

namespace {

using apptest::AppFixture;
using window::Message;
using window::MessageKind;

using WindowProcTest = AppFixture;

TEST_F(WindowProcTest, FocusMinimiseAndDragsDriveAppActive) {
    app::LoopFlags& f = app::loopFlags();
    // The expected values alternate, so from the second step on a message that left the flag alone
    // would fail.
    const struct {
        MessageKind kind;
        bool active;
    } steps[] = {{MessageKind::Deactivate, false}, {MessageKind::Activate, true},   {MessageKind::Minimize, false},
                 {MessageKind::Restore, true},     {MessageKind::SizeMoveBegin, false}, {MessageKind::SizeMoveEnd, true}};
    for (const auto& step : steps) {
        app::windowProc(Message{step.kind});
        EXPECT_EQ(f.appActive, step.active) << static_cast<int>(step.kind);
    }
    EXPECT_FALSE(f.quitRequested);
}

TEST_F(WindowProcTest, WindowedMousePositionsAreScaledToTheBackBuffer) {
    graphics.bbWidth = 1600;
    graphics.bbHeight = 1200;
    // Takes up the new back buffer size. The scale becomes 2 on both axes, so 10, 21 arrives as
    // 20, 42.
    app::trackWindowSize();
    app::windowProc(Message{MessageKind::MouseMove, 10, 21});
    EXPECT_EQ(input->mouseX(), 20);
    EXPECT_EQ(input->mouseY(), 42);
}

TEST_F(WindowProcTest, FullScreenMouseMovesTheDeviceCursorUnscaled) {
    app::globalSettings().windowed = false;
    // The wide back buffer would make a wrongly applied scale visible: x would arrive as 20
    // instead of 10.
    graphics.bbWidth = 1600;
    app::trackWindowSize();
    app::windowProc(Message{MessageKind::MouseMove, 10, 21});
    EXPECT_EQ(input->mouseX(), 10);
    EXPECT_EQ(graphics.cursorX, 10);
    EXPECT_EQ(graphics.cursorY, 21);
}

TEST_F(WindowProcTest, MinimisedClientAreaKeepsTheLastMouseScale) {
    graphics.bbWidth = 1600;
    app::trackWindowSize();
    window.minimize(true);
    // A minimised client is 0 wide and gives no usable ratio, so the width is updated to 0 while
    // the scale stays at 2.
    app::trackWindowSize();
    EXPECT_FLOAT_EQ(app::windowGeometry().mouseScaleX, 2.0f);
    EXPECT_EQ(app::windowGeometry().clientWidth, 0);
}

TEST_F(WindowProcTest, FrameBelowTheMinimumSnapsBackAndAsksForOneRebuild) {
    // Only the width is below its minimum of 480; the height of 500 must come through unchanged.
    window.place(window::Rect{100, 100, 400, 500});
    app::trackWindowSize();
    EXPECT_EQ(window.outerRect(), (window::Rect{100, 100, 480, 500}));
    EXPECT_TRUE(app::loopFlags().resizeRequested);
    // The same size again is no change.
    app::loopFlags().resizeRequested = false;
    window.place(window::Rect{100, 100, 480, 500});
    app::trackWindowSize();
    // The second call finds nothing new, and the request must still stand after it: only the test
    // takes it down.
    app::trackWindowSize();
    EXPECT_TRUE(app::loopFlags().resizeRequested);  // 400 -> 480 was a change of the client
    app::loopFlags().resizeRequested = false;
    app::trackWindowSize();
    EXPECT_FALSE(app::loopFlags().resizeRequested);
}

TEST_F(WindowProcTest, FullScreenSizeChangesAskForNoRebuild) {
    app::globalSettings().windowed = false;
    // 300 by 200 would be snapped to the minimum in a window; in full screen the frame must be
    // left alone.
    window.place(window::Rect{0, 0, 300, 200});
    app::trackWindowSize();
    EXPECT_FALSE(app::loopFlags().resizeRequested);
    EXPECT_EQ(window.resizes, 0);
}

TEST_F(WindowProcTest, FullScreenFocusHidesTheWindowCursorForTheDevicesOwn) {
    app::globalSettings().windowed = false;
    app::windowProc(Message{MessageKind::Activate});
    EXPECT_FALSE(window.cursorVisible);
    EXPECT_TRUE(graphics.deviceCursor);
    // The first Activate turned the device cursor on, so the second has to switch it off actively
    // once the permission is gone.
    app::windowPermissions().cursorShown = false;
    app::windowProc(Message{MessageKind::Activate});
    EXPECT_FALSE(graphics.deviceCursor);
}

class JoystickCheckTest : public AppFixture {
protected:
    JoystickCheckTest() {
        app::Settings& s = app::globalSettings();
        // On first use the check is skipped, and no box would appear.
        s.firstUse = false;
        s.singlePilot.controller = 6;  // the first joystick, and none is attached
    }
};

TEST_F(JoystickCheckTest, AbortEndsTheProgram) {
    // Answers are queued before the call, one for each box the check will show.
    boxes.answer(window::BoxAnswer::Abort);
    EXPECT_TRUE(app::checkJoystickPresent());
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].buttons, window::BoxButtons::AbortRetryIgnore);
}

TEST_F(JoystickCheckTest, IgnoreGoesOnWithTheChoiceLeftForTheProbe) {
    boxes.answer(window::BoxAnswer::Ignore);
    EXPECT_FALSE(app::checkJoystickPresent());
    EXPECT_EQ(app::globalSettings().singlePilot.controller, 6);
}

TEST_F(JoystickCheckTest, RetryLooksAgainUntilTheJoystickIsThere) {
    boxes.answer(window::BoxAnswer::Retry);  // still absent: asked again
    boxes.answer(window::BoxAnswer::Retry);
    boxes.answer(window::BoxAnswer::Abort);
    EXPECT_TRUE(app::checkJoystickPresent());
    EXPECT_EQ(boxes.shown().size(), 3u);

    // The new joystick is noticed only through Retry: the box still appears once more, the fourth
    // in all, and the answer makes the input look again.
    keys->attachJoystick(input::ScriptedInputBackend::Joystick{});
    boxes.answer(window::BoxAnswer::Retry);
    EXPECT_FALSE(app::checkJoystickPresent());
    EXPECT_EQ(boxes.shown().size(), 4u);
    EXPECT_EQ(input->joystickCount(), 1);
}

}  // namespace
