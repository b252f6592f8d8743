/*
 * Drives app::ModalLoop with a scripted message pump and a fake graphics service, to pin down when
 * run() loads, takes frames, presents, rebuilds the device and returns. CountingLoop is the loop
 * under test: it counts its calls, logs the order of loads, releases and rebuilds, and lets a test
 * act from inside a chosen frame. Messages pushed during a frame are handled before the next one,
 * and app::loopFlags() carries quit and activity across nested loops. The debug key sequence and
 * the index wrapping are tested without a loop.
 */
#include "app/modal_loop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/window_proc.h"
#include "tests/app/app_fixture.h"

namespace {

using apptest::AppFixture;
using window::MessageKind;

// A loop that records its calls and ends after a given number of frames.
class CountingLoop : public app::ModalLoop {
public:
    // The log is held by reference, so several loops can write into one list in call order; the
    // list must outlive them.
    explicit CountingLoop(std::vector<std::string>& log, std::string name = "loop")
        : log(log), name(std::move(name)) {}
    Status load() override {
        ++loads;
        log.push_back(name + ".load");
        // The call is counted and logged before the result is given, so a load that fails shows up
        // too.
        return loadResult;
    }
    void release() override {
        ++releases;
        log.push_back(name + ".release");
    }
    void poll() override { ++polls; }
    // Frames are numbered from 1, and the hook runs before the end is decided, so it still acts in
    // the last frame. With doneAfter at 3, the third update sets done.
    void update() override {
        ++frames;
        if (onFrame) onFrame(frames);
        if (frames == doneAfter) done = true;
    }
    // Logs first and then hands on to the base, which does the rebuild itself.
    void recreateDevice() override {
        log.push_back(name + ".recreate");
        ModalLoop::recreateDevice();
    }

    std::vector<std::string>& log;
    std::string name;
    Status loadResult = S_OK;
    // Tests that end the loop by a message set this to 1000, far beyond the frames they expect.
    int doneAfter = 3;
    int loads = 0;
    int releases = 0;
    int polls = 0;
    int frames = 0;
    // May stay empty; update() tests it first, since calling an empty std::function throws.
    std::function<void(int)> onFrame;
};

using ModalLoopTest = AppFixture;

// A failed load gives -1 before the first poll or present and leaves the loop done.
TEST_F(ModalLoopTest, FailedLoadReturnsWithoutAFrame) {
    std::vector<std::string> log;
    CountingLoop loop(log);
    loop.loadResult = E_FAIL;
    EXPECT_EQ(loop.run(), -1);
    EXPECT_EQ(loop.polls, 0);
    EXPECT_EQ(graphics.presents, 0);
    EXPECT_TRUE(loop.isDone());
}

// The frame that sets done is still presented, so three frames make three presents.
TEST_F(ModalLoopTest, FramesRunUntilDoneEachPresented) {
    std::vector<std::string> log;
    CountingLoop loop(log);
    EXPECT_EQ(loop.run(), 0);
    EXPECT_EQ(loop.frames, 3);
    EXPECT_EQ(graphics.presents, 3);
}

// Each run() is called from inside the first frame of the loop around it. The Close arrives in the
// inner loop's second frame and sets quitRequested, which all three share. As each run() returns,
// the loop around it must see the flag and stop without a second frame, hence the counts 2, 1 and
// 1.
TEST_F(ModalLoopTest, QuitWhileThreeScreensAreNestedEndsAllWithoutAFurtherFrame) {
    std::vector<std::string> log;
    CountingLoop outer(log, "outer");
    CountingLoop middle(log, "middle");
    CountingLoop inner(log, "inner");
    outer.doneAfter = middle.doneAfter = inner.doneAfter = 1000;
    outer.onFrame = [&](int n) {
        if (n == 1) (void)middle.run();
    };
    middle.onFrame = [&](int n) {
        if (n == 1) (void)inner.run();
    };
    inner.onFrame = [&](int n) {
        if (n == 2) pump.push(MessageKind::Close);
    };
    EXPECT_EQ(outer.run(), 0);
    EXPECT_TRUE(app::loopFlags().quitRequested);
    EXPECT_EQ(inner.frames, 2);
    EXPECT_EQ(middle.frames, 1);
    EXPECT_EQ(outer.frames, 1);
}

// With allowClose off, the Close from frame 1 is dropped, or the loop would end there. Quit
// ignores that permission and ends the loop after frame 5.
TEST_F(ModalLoopTest, CloseIsIgnoredWhileLockedButASignalAlwaysQuits) {
    std::vector<std::string> log;
    CountingLoop loop(log);
    loop.doneAfter = 1000;
    app::windowPermissions().allowClose = false;
    loop.onFrame = [&](int n) {
        if (n == 1) pump.push(MessageKind::Close);
        if (n == 5) pump.push(MessageKind::Quit);
    };
    EXPECT_EQ(loop.run(), 0);
    EXPECT_EQ(loop.frames, 5);
}

// The second present finds the device lost. The log fixes the order: release what belongs to the
// old device, rebuild it, then load again. The loss costs no frame, so all 6 are still taken.
TEST_F(ModalLoopTest, LostDeviceThatCanBeResetRebuildsOnceAndFramesGoOn) {
    std::vector<std::string> log;
    CountingLoop loop(log);
    loop.doneAfter = 6;
    graphics.loseAtPresent = 2;
    EXPECT_EQ(loop.run(), 0);
    EXPECT_EQ(loop.frames, 6);
    EXPECT_EQ(graphics.recreates, 1);
    EXPECT_EQ(loop.releases, 1);
    EXPECT_EQ(loop.loads, 2);
    EXPECT_EQ(log, (std::vector<std::string>{"loop.load", "loop.release", "loop.recreate", "loop.load"}));
    EXPECT_TRUE(app::loopFlags().appActive);
}

TEST_F(ModalLoopTest, LostDeviceNotYetResettableWaitsForActivation) {
    std::vector<std::string> log;
    CountingLoop loop(log);
    loop.doneAfter = 4;
    graphics.loseAtPresent = 2;
    graphics.resettable = false;
    // This hook is what ends the wait: it makes the device usable again and then reports the
    // activation. As the device is no longer lost by then, no rebuild follows.
    pump.onEmpty([&](window::ScriptedEventPump& p) {
        // Only asked while inactive: the loop blocks for a message and takes no frames.
        if (!app::loopFlags().appActive) {
            graphics.resettable = true;
            graphics.lost = false;
            p.push(MessageKind::Activate);
        }
    });
    EXPECT_EQ(loop.run(), 0);
    EXPECT_EQ(pump.waits(), 1);
    EXPECT_EQ(loop.frames, 4);
    EXPECT_EQ(graphics.recreates, 0);
}

// The window changes size between the begin and end messages, and the rebuild waits for the end,
// so one drag costs one rebuild and one reload. The new width of 1000 gives a horizontal mouse
// scale of 800 / 1000 = 0.8.
TEST_F(ModalLoopTest, OneDeviceRebuildPerFinishedResize) {
    std::vector<std::string> log;
    CountingLoop loop(log);
    loop.doneAfter = 5;
    loop.onFrame = [&](int n) {
        if (n == 1) {
            pump.push(MessageKind::SizeMoveBegin);
            window.place(window::Rect{100, 100, 1000, 700});
            pump.push(MessageKind::SizeMoveEnd);
        }
    };
    EXPECT_EQ(loop.run(), 0);
    EXPECT_EQ(graphics.recreates, 1);
    EXPECT_EQ(loop.loads, 2);
    // The mouse scale follows the new client area.
    EXPECT_FLOAT_EQ(app::windowGeometry().mouseScaleX, 800.0f / 1000.0f);
}

TEST_F(ModalLoopTest, InactiveLoopTakesNoFrames) {
    std::vector<std::string> log;
    CountingLoop loop(log);
    loop.doneAfter = 1;
    // Queued before run(), so the loop goes inactive ahead of its first frame. It then blocks
    // once, until the hook sends the activation.
    pump.push(MessageKind::Deactivate);
    pump.onEmpty([&](window::ScriptedEventPump& p) {
        if (!app::loopFlags().appActive && loop.frames == 0) p.push(MessageKind::Activate);
    });
    EXPECT_EQ(loop.run(), 0);
    EXPECT_EQ(pump.waits(), 1);
    EXPECT_EQ(loop.frames, 1);
}

// The letters of the sequence as DirectInput scan codes.
constexpr int kP = 25, kL = 38, kA = 30, kN = 49, kK = 37, kO = 24, kR = 19, kX = 45;

class DebugKeysTest : public AppFixture {
protected:
    // One frame in which `code` goes down (0: no key).
    void frameWith(int code) {
        if (code != 0) keys->setKey(code, true);
        input->pollKeyboard(16);
        app::checkDebugKeys();
        if (code != 0) keys->setKey(code, false);
        // The key is released and polled again so that the next frame can see the same key go down
        // anew, as the two X in a row need.
        input->pollKeyboard(16);
    }
    void type(std::initializer_list<int> codes) {
        for (int c : codes) frameWith(c);
    }
};

TEST_F(DebugKeysTest, WholeSequenceSwitchesTheOverlayOnInTheNextFrame) {
    type({kP, kL, kA, 0, kN, kK, 0, kO, kR});  // frames without a key do not break it
    EXPECT_FALSE(app::loopFlags().debugOverlay);
    // The match takes effect at the check after the last letter, so the flag is still off right
    // after the R and one more frame is needed.
    frameWith(0);
    EXPECT_TRUE(app::loopFlags().debugOverlay);
    type({kX, kX});
    EXPECT_TRUE(app::loopFlags().debugOverlay);
}

TEST_F(DebugKeysTest, AnotherKeyRestartsTheSequenceAndDoesNotCountAsItsStart) {
    type({kP, kL, kA, kX, kN, kK, kO, kR});
    frameWith(0);
    EXPECT_FALSE(app::loopFlags().debugOverlay);
    // The P that breaks "PL" does not start a new attempt, so the rest never matches.
    type({kP, kL, kP, kL, kA, kN, kK, kO, kR});
    frameWith(0);
    EXPECT_FALSE(app::loopFlags().debugOverlay);
    // A clean attempt succeeds after the two broken ones, so they left no partial match behind.
    type({kP, kL, kA, kN, kK, kO, kR});
    frameWith(0);
    EXPECT_TRUE(app::loopFlags().debugOverlay);
}

struct WrapCase {
    const char* name;
    int index, count, afterIncrement, afterDecrement;
};
class WrapTest : public ::testing::TestWithParam<WrapCase> {};

TEST_P(WrapTest, IndexesWrapAroundTheCount) {
    const WrapCase& c = GetParam();
    // The helpers change their argument in place, so each direction starts from its own copy of
    // the index.
    std::int32_t up = c.index;
    app::wrapIncrement(up, c.count);
    EXPECT_EQ(up, c.afterIncrement);
    std::int32_t down = c.index;
    app::wrapDecrement(down, c.count);
    EXPECT_EQ(down, c.afterDecrement);
}

// For a count of 5, 4 goes up to 0 and 0 goes down to 4. With a count of 0, going down gives -1,
// which is no valid index: a caller with an empty list must not use it.
INSTANTIATE_TEST_SUITE_P(Indexes, WrapTest,
                         ::testing::Values(WrapCase{"middle", 2, 5, 3, 1}, WrapCase{"last", 4, 5, 0, 3},
                                           WrapCase{"first", 0, 5, 1, 4}, WrapCase{"count_one", 0, 1, 0, 0},
                                           WrapCase{"count_zero", 0, 0, 0, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
