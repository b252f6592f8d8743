/*
 * Checks keyboard, mouse and joystick polling against a scripted backend that stands in for the
 * devices. A test sets the device state on the backend, polls the engine, then asks the engine for
 * what is down, newly pressed or repeating. Changes become visible only through a poll, and a poll
 * that loses the device keeps the previous answers. The joystick tests also cover opening, opening
 * again and failures part of the way through.
 */
#include "engine/input/input_engine.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/input/scripted_input_backend.h"

namespace {

using input::InputEngine;
using input::ScriptedInputBackend;

constexpr int kKeyA = 30;

class InputEngineTest : public ::testing::Test {
protected:
    InputEngineTest() {
        auto owned = std::make_unique<ScriptedInputBackend>();
        // The engine takes ownership of the backend, so this raw pointer is kept to steer it and
        // is valid only while the engine lives.
        backend = owned.get();
        engine = std::make_unique<InputEngine>(std::move(owned));
        EXPECT_EQ(engine->createKeyboard(), S_OK);
        EXPECT_EQ(engine->createMouse(true, false), S_OK);
    }

    // Describes a joystick for the backend to report. A slider marks both axis 6 and axis 7 as
    // present but adds just one to the axis count, so axes {0, 1} with a slider give a count of 3.
    static ScriptedInputBackend::Joystick stick(const char* name, std::vector<int> axes, bool slider) {
        ScriptedInputBackend::Joystick j;
        j.info.productName = name;
        for (int a : axes) j.info.hasAxis[static_cast<std::size_t>(a)] = true;
        if (slider) j.info.hasAxis[6] = j.info.hasAxis[7] = true;
        j.info.axisCount = static_cast<int>(axes.size()) + (slider ? 1 : 0);
        return j;
    }

    ScriptedInputBackend* backend = nullptr;
    std::unique_ptr<InputEngine> engine;
};

TEST_F(InputEngineTest, HeldKeyPressesOnceThenRepeatsAfterDelay) {
    backend->setKey(kKeyA, true);
    // Each poll adds 50 ms and each pulse uses up 60, so the held time drops by 10 at each pulse:
    // 650, 640, 630, 620 and 610 at polls 13 to 17. Poll 18 stands at exactly 600, which is not
    // past the delay, and poll 19 is back at 650.
    std::vector<int> pulsePolls;
    int pressedPolls = 0;
    for (int poll = 1; poll <= 30; ++poll) {
        engine->pollKeyboard(50);
        EXPECT_TRUE(engine->isKeyDown(kKeyA));
        // The first press also counts as pressed or repeated, so it is tested first to keep poll 1
        // out of the pulse list.
        if (engine->isKeyPressed(kKeyA)) {
            ++pressedPolls;
            EXPECT_EQ(poll, 1);
        } else if (engine->isKeyPressedOrRepeated(kKeyA)) {
            pulsePolls.push_back(poll);
        }
    }
    EXPECT_EQ(pressedPolls, 1);
    // 650 ms at poll 13 passes the 600 ms delay; then a pulse whenever the rest passes 60 ms,
    // which with 50 ms polls skips every sixth poll.
    EXPECT_EQ(pulsePolls, (std::vector<int>{13, 14, 15, 16, 17, 19, 20, 21, 22, 23, 25, 26, 27, 28, 29}));

    // One poll with the key up is enough to clear the held time.
    backend->setKey(kKeyA, false);
    engine->pollKeyboard(50);
    EXPECT_FALSE(engine->isKeyDown(kKeyA));
    EXPECT_FALSE(engine->isKeyPressedOrRepeated(kKeyA));
    backend->setKey(kKeyA, true);
    engine->pollKeyboard(50);
    EXPECT_TRUE(engine->isKeyPressed(kKeyA));  // the repeat starts over
    // The pressing poll already counted its 50 ms, so 550 more makes exactly 600 and the next
    // single millisecond passes the delay.
    engine->pollKeyboard(550);
    EXPECT_FALSE(engine->isKeyPressedOrRepeated(kKeyA));  // held exactly 600 ms: not yet
    engine->pollKeyboard(1);
    EXPECT_TRUE(engine->isKeyPressedOrRepeated(kKeyA));
}

TEST_F(InputEngineTest, KeyDownAndUpBetweenPollsIsNotSeen) {
    engine->pollKeyboard(20);
    // A poll samples the current state and keeps no list of events, so both changes cancel out
    // before the next sample.
    backend->setKey(kKeyA, true);
    backend->setKey(kKeyA, false);
    engine->pollKeyboard(20);
    EXPECT_FALSE(engine->isKeyDown(kKeyA));
    EXPECT_FALSE(engine->anyKeyPressed());
}

TEST_F(InputEngineTest, LostInputReacquiresAndKeepsLastStates) {
    backend->setKey(kKeyA, true);
    engine->pollKeyboard(20);
    EXPECT_TRUE(engine->anyKeyPressed());
    // The key is really up by now, but the failed read cannot show it. The down and pressed
    // answers both stay as they were, so a press can be reported for two polls in a row; the next
    // good read sees the release.
    backend->setKey(kKeyA, false);
    backend->failNextKeyboardRead(input::DIERR_INPUTLOST);
    engine->pollKeyboard(20);
    EXPECT_EQ(backend->keyboardAcquires(), 2);  // at creation and after the loss
    EXPECT_TRUE(engine->isKeyDown(kKeyA));
    EXPECT_TRUE(engine->isKeyPressed(kKeyA));
    engine->pollKeyboard(20);
    EXPECT_FALSE(engine->isKeyDown(kKeyA));
}

TEST_F(InputEngineTest, MouseButtonsHaveEdgesBothWays) {
    backend->setMouseButton(1, true);
    engine->pollMouse(16);
    EXPECT_TRUE(engine->mouseButtonPressed(1));
    EXPECT_TRUE(engine->isMouseButtonDown(1));
    EXPECT_FALSE(engine->isMouseButtonDown(0));
    // Pressed and released each compare this poll with the one before, so the release replaces the
    // earlier press.
    backend->setMouseButton(1, false);
    engine->pollMouse(16);
    EXPECT_TRUE(engine->mouseButtonReleased(1));
    EXPECT_FALSE(engine->mouseButtonPressed(1));
    engine->setMousePosition(320, 240);
    EXPECT_EQ(engine->mouseX(), 320);
    EXPECT_EQ(engine->mouseY(), 240);
}

TEST_F(InputEngineTest, IndexesOutsideTheirArraysReadAsNothing) {
    // Everything is held down, so a false answer below can come only from the index check and not
    // from an idle device.
    for (int k = 0; k < input::kKeyCount; ++k) backend->setKey(k, true);
    for (int b = 0; b < input::kMouseButtonCount; ++b) backend->setMouseButton(b, true);
    engine->pollKeyboard(10);
    engine->pollMouse(10);
    for (int bad : {-1, 256, 100000}) {
        EXPECT_FALSE(engine->isKeyDown(bad));
        EXPECT_FALSE(engine->isKeyPressed(bad));
        EXPECT_FALSE(engine->isKeyPressedOrRepeated(bad));
    }
    for (int bad : {-1, 8}) {
        EXPECT_FALSE(engine->isMouseButtonDown(bad));
        EXPECT_FALSE(engine->mouseButtonPressed(bad));
    }
    // No joystick has been opened, so even index 0 is outside: reading gives 0, while polling
    // reports an error.
    EXPECT_EQ(engine->joystickAxis(0, 0), 0);
    EXPECT_EQ(engine->pollJoystick(0), E_INVALIDARG);
}

TEST_F(InputEngineTest, NoJoystickGivesFileNotFoundAndNoCount) {
    EXPECT_EQ(engine->openJoysticks(), STATUS_FILE_NOT_FOUND);
    EXPECT_EQ(engine->joystickCount(), 0);
    input::JoystickInfo info;
    EXPECT_EQ(engine->joystickDeviceInfo(0, info), E_INVALIDARG);
}

TEST_F(InputEngineTest, JoysticksWithAndWithoutSliders) {
    backend->attachJoystick(stick("Pad", {0, 1, 2, 5}, false));
    backend->attachJoystick(stick("Throttle stick", {0, 1}, true));
    ASSERT_EQ(engine->openJoysticks(), S_OK);
    ASSERT_EQ(engine->joystickCount(), 2);
    // The first stick has no slider, so axes 6 and 7 are absent; the second has both from its one
    // slider.
    EXPECT_TRUE(engine->joystickHasAxis(0, 5));
    EXPECT_FALSE(engine->joystickHasAxis(0, 6));
    EXPECT_FALSE(engine->joystickHasAxis(0, 7));
    EXPECT_TRUE(engine->joystickHasAxis(1, 6));
    EXPECT_TRUE(engine->joystickHasAxis(1, 7));
    EXPECT_FALSE(engine->joystickHasAxis(1, 8));
    EXPECT_EQ(engine->joystickAxisCount(1), 3);
    input::JoystickInfo info;
    ASSERT_EQ(engine->joystickDeviceInfo(1, info), S_OK);
    EXPECT_EQ(info.productName, "Throttle stick");

    // This refers to the backend's own state, so later changes through it are picked up by the
    // next poll.
    auto& state = backend->joystickState(1);
    state.axes[6] = -1000;
    state.buttons[31] = 0x80;
    state.pov[3] = 9000;
    ASSERT_EQ(engine->pollJoystick(1), S_OK);
    EXPECT_EQ(engine->joystickAxis(1, 6), -1000);
    EXPECT_TRUE(engine->joystickButtonPressed(1, 31));
    EXPECT_TRUE(engine->povPressed(1, 3));
    EXPECT_TRUE(engine->povActive(1, 3));
    EXPECT_FALSE(engine->isJoystickButtonDown(1, 32));
    EXPECT_FALSE(engine->povActive(1, 4));
    EXPECT_EQ(engine->joystickAxis(1, 8), 0);

    // Nothing changed since the last poll, so the pressed answers end while the button stays down
    // and the hat stays active.
    ASSERT_EQ(engine->pollJoystick(1), S_OK);
    EXPECT_TRUE(engine->isJoystickButtonDown(1, 31));
    EXPECT_FALSE(engine->joystickButtonPressed(1, 31));
    EXPECT_FALSE(engine->povPressed(1, 3));
    EXPECT_TRUE(engine->povActive(1, 3));

    // The poll still returns S_OK when the device is lost, so a caller cannot tell from the result
    // that the state is old.
    backend->failNextJoystickRead(input::DIERR_INPUTLOST);
    state.buttons[31] = 0;
    ASSERT_EQ(engine->pollJoystick(1), S_OK);
    EXPECT_TRUE(engine->isJoystickButtonDown(1, 31));  // a lost poll repeats the last state
    EXPECT_EQ(backend->joystickAcquires(), 1);
}

TEST_F(InputEngineTest, OpeningAgainReleasesFirstAndEmptiesWhenNoneLeft) {
    backend->attachJoystick(stick("Pad", {0, 1}, false));
    ASSERT_EQ(engine->openJoysticks(), S_OK);
    EXPECT_EQ(backend->openJoystickPlaces(), 1);
    // The old joysticks are released before the new search; otherwise two places would be open
    // here.
    ASSERT_EQ(engine->openJoysticks(), S_OK);
    EXPECT_EQ(backend->openJoystickPlaces(), 1);  // the first opening was released
    EXPECT_EQ(engine->joystickCount(), 1);

    // The release happens even when the search then finds nothing, so no stale joystick is left in
    // the count.
    backend->detachJoysticks();
    EXPECT_EQ(engine->openJoysticks(), STATUS_FILE_NOT_FOUND);
    EXPECT_EQ(engine->joystickCount(), 0);
    EXPECT_EQ(backend->openJoystickPlaces(), 0);
}

TEST_F(InputEngineTest, FailedOpenKeepsTheJoysticksBeforeIt) {
    backend->attachJoystick(stick("First", {0, 1}, false));
    auto broken = stick("Second", {0, 1}, false);
    // The failure stops the opening at the second joystick: the first stays usable, the third is
    // not opened, and the caller gets the error.
    broken.openResult = E_FAIL;
    backend->attachJoystick(broken);
    backend->attachJoystick(stick("Third", {0, 1}, false));
    EXPECT_EQ(engine->openJoysticks(), E_FAIL);
    EXPECT_EQ(engine->joystickCount(), 1);

    backend->failEnumeration(E_OUTOFMEMORY);
    // Here the search itself fails, after the earlier joystick was released, so the count drops
    // from 1 to 0.
    EXPECT_EQ(engine->openJoysticks(), E_OUTOFMEMORY);
    EXPECT_EQ(engine->joystickCount(), 0);
}

// Builds its own engine because the fixture expects the keyboard to be created. Polling without a
// keyboard must be harmless and report no keys.
TEST(InputEngineSetupTest, KeyboardFailureIsReported) {
    auto backend = std::make_unique<ScriptedInputBackend>();
    backend->failKeyboardCreation(E_FAIL);
    InputEngine engine(std::move(backend));
    EXPECT_EQ(engine.createKeyboard(), E_FAIL);
    engine.pollKeyboard(10);
    EXPECT_FALSE(engine.anyKeyPressed());
}

}  // namespace
