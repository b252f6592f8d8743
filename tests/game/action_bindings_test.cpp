/*
 * Checks how a game action is answered from its binding and how held actions steer a craft.
 * BindingRig feeds scripted keys, joystick states and serial frames through polled frames, or
 * writes axis records straight into the settings, and ActionQueries is then asked whether an
 * action is pressed, held or has an axis value. Pressed is an edge between the previous state and
 * the present one, so a test has to supply both before it asks. The keyboard tests build on the
 * same rig: they hold an action's key, poll, then run keyboardFlying and compare the channels and
 * the controller records. The last tests drive the gear switch of a control block.
 */
#include "game/action_bindings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/input/scripted_input_backend.h"
#include "platform/serial/serial_port.h"

namespace {

using game::ActionQueries;

constexpr int kKeyU = 22;
constexpr int kJoystick = app::kFirstJoystickController;  // joystick 0

// The input's index sits above the low byte and the controller in it: code(2, 1) is 2 * 256 + 1 =
// 513. The controller must stay below 256 or it would spill into the index.
std::int32_t code(int index, int controller) { return index * 256 + controller; }

// Scripted keys, a joystick of 2 axes, 12 buttons and 1 hat and one of 3 axes, the settings, and
// COM1 on a pseudo-terminal. Each frame polls everything once, as the flight screen does.
class BindingRig : public ::testing::Test {
public:
    BindingRig() {
        auto backend = std::make_unique<input::ScriptedInputBackend>();
        // The raw pointer is taken before the backend moves into the engine, which owns it from
        // then on. It is good only as long as the engine lives.
        scripted = backend.get();
        input::ScriptedInputBackend::Joystick stick;
        stick.info.axisCount = 2;
        stick.info.buttonCount = 12;
        stick.info.povCount = 1;
        scripted->attachJoystick(stick);
        input::ScriptedInputBackend::Joystick threeAxes;
        threeAxes.info.axisCount = 3;
        scripted->attachJoystick(threeAxes);
        engine = std::make_unique<input::InputEngine>(std::move(backend));
        EXPECT_EQ(engine->createKeyboard(), S_OK);
        EXPECT_EQ(engine->openJoysticks(), S_OK);
        // The queries are built once, yet the tests change the settings and open the serial port
        // afterwards and expect the answers to follow.
        actions = std::make_unique<ActionQueries>(*engine, settings, places);
    }

    void bind(int action, std::int32_t kind, std::int32_t bindingCode) {
        settings.keyBindings[static_cast<std::size_t>(action)] = app::KeyBinding{kind, bindingCode};
    }
    // The changes in `set` are made before polling, so this frame's poll sees them and the poll
    // before it remains the previous state. A press therefore takes two calls: one with the input
    // at rest, one with it active. Joystick 0 alone is polled, and the serial port only once
    // openSerial has filled its place.
    void frame(const std::function<void()>& set = {}) {
        if (set) set();
        engine->pollKeyboard(20);
        (void)engine->pollJoystick(0);
        if (places.serial[0]) readSerialUntilSettled();
    }
    // COM1 with frames whose byte 1 carries the switch bits.
    void openSerial() {
        ASSERT_TRUE(cable.ok());
        // Place 0 is COM1, which a binding names as controller 1.
        places.serial[0] = std::make_unique<input::SerialTransmitter>();
        ASSERT_EQ(places.serial[0]->openSerialTransmitter(1, cable.devicePath()), 0);
    }
    void sendSwitches(std::uint8_t bits) {
        input::SerialFrame f{};
        f[0] = 0xA5;
        f[1] = bits;
        // The frame is remembered before it is written, because the next frame() waits until the
        // port's current frame equals it.
        wanted = f;
        ASSERT_TRUE(cable.write(f));
    }
    // The pseudo-terminal hands bytes over a moment after they are written.
    void readSerialUntilSettled() {
        // Up to 400 reads 5 ms apart give the bytes about two seconds to arrive. Without the wait,
        // the frame with the switch off and the one with it on could be read together and the edge
        // between them lost. When nothing new was sent, the current frame already matches and the
        // first pass returns.
        for (int i = 0; i < 400; ++i) {
            places.serial[0]->readSerialTransmitter();
            if (places.serial[0]->currentFrame() == wanted) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ADD_FAILURE() << "the serial frame did not arrive";
    }
    input::JoystickState& stick() { return scripted->joystickState(0); }
    // Sets both sides of the edge directly in the settings, with no poll needed. This is why most
    // axis cases never call frame().
    void axis(int controller, int index, float previous, float now) {
        settings.previousControllers[static_cast<std::size_t>(controller)].value[static_cast<std::size_t>(index)] =
            previous;
        settings.controllers[static_cast<std::size_t>(controller)].value[static_cast<std::size_t>(index)] = now;
    }

    // Members are destroyed from the last to the first, so `actions` goes before the places,
    // settings and engine it was built on.
    input::ScriptedInputBackend* scripted = nullptr;
    std::unique_ptr<input::InputEngine> engine;
    app::Settings settings;
    input::TransmitterPlaces places;
    std::unique_ptr<ActionQueries> actions;
    serial::PseudoTerminal cable;
    input::SerialFrame wanted{};
};

// `pressed` and `held` are the expected answers after `frames` has run. `axisValue` is nonzero
// only for axis bindings; a held key, button or hat still answers 0.
struct BindingCase {
    const char* name;
    std::int32_t kind;
    std::int32_t code;
    // Drives the rig through the previous frame and this one.
    std::function<void(BindingRig&)> frames;
    bool pressed;
    bool held;
    int axisValue;
};
// GoogleTest prints a parameter through this function, so a failure shows the case's name instead
// of the raw bytes of the struct.
void PrintTo(const BindingCase& c, std::ostream* out) { *out << c.name; }

class BindingKindTest : public BindingRig, public ::testing::WithParamInterface<BindingCase> {};

// The action itself is arbitrary: only its binding differs from case to case, and all three
// queries are asked after the same frames.
TEST_P(BindingKindTest, AnswersForItsInput) {
    const BindingCase& c = GetParam();
    bind(game::kActionFireCannon, c.kind, c.code);
    c.frames(*this);
    EXPECT_EQ(actions->actionPressed(game::kActionFireCannon), c.pressed);
    EXPECT_EQ(actions->actionHeld(game::kActionFireCannon), c.held);
    EXPECT_EQ(actions->actionAxisValue(game::kActionFireCannon), c.axisValue);
}

void keyUp(BindingRig& r) { r.scripted->setKey(kKeyU, false); }
void keyDown(BindingRig& r) { r.scripted->setKey(kKeyU, true); }

INSTANTIATE_TEST_SUITE_P(
    Kinds, BindingKindTest,
    ::testing::Values(
        BindingCase{"key_goes_down", app::kBindKey, kKeyU,
                    [](BindingRig& r) {
                        r.frame([&] { keyUp(r); });
                        r.frame([&] { keyDown(r); });
                    },
                    true, true, 0},
        BindingCase{"key_stays_down", app::kBindKey, kKeyU,
                    [](BindingRig& r) {
                        r.frame([&] { keyDown(r); });
                        r.frame();
                    },
                    false, true, 0},
        BindingCase{"joystick_button_goes_down", app::kBindButton, code(3, kJoystick),
                    [](BindingRig& r) {
                        r.frame();
                        r.frame([&] { r.stick().buttons[3] = 1; });
                    },
                    true, true, 0},
        BindingCase{"joystick_button_the_device_lacks", app::kBindButton, code(20, kJoystick),
                    [](BindingRig& r) {
                        // The scripted state has button 20 down, but the joystick reports 12
                        // buttons, so the binding must answer nothing.
                        r.frame();
                        r.frame([&] { r.stick().buttons[20] = 1; });
                    },
                    false, false, 0},
        BindingCase{"button_40", app::kBindButton, code(40, kJoystick), [](BindingRig& r) { r.frame(); }, false,
                    false, 0},
        BindingCase{"serial_switch_goes_on", app::kBindButton, code(2, 1),
                    [](BindingRig& r) {
                        r.openSerial();
                        r.frame([&] { r.sendSwitches(0); });
                        r.frame([&] { r.sendSwitches(0b100); });
                    },
                    true, true, 0},
        BindingCase{"serial_switch_without_its_interface", app::kBindButton, code(2, 3),
                    [](BindingRig& r) { r.frame(); }, false, false, 0},
        BindingCase{"button_on_the_transmitter_port", app::kBindButton, code(0, app::kTransmitterPortController),
                    [](BindingRig& r) {
                        // The controller's axis 0 stands at 1000, which would count as held for an
                        // axis binding. A button binding must not read it.
                        r.axis(app::kTransmitterPortController, 0, 1000, 1000);
                        r.frame();
                    },
                    false, false, 0},
        BindingCase{"axis_crosses_499_to_500", app::kBindAxis, code(1, kJoystick),
                    [](BindingRig& r) { r.axis(kJoystick, 1, 499, 500); }, true, true, 500},
        BindingCase{"axis_stays_at_500", app::kBindAxis, code(1, kJoystick),
                    [](BindingRig& r) { r.axis(kJoystick, 1, 500, 500); }, false, true, 500},
        BindingCase{"axis_below_500", app::kBindAxis, code(1, kJoystick),
                    [](BindingRig& r) { r.axis(kJoystick, 1, 0, -499.7f); }, false, false, -499},
        BindingCase{"axis_of_the_keyboard_record", app::kBindAxis, code(3, app::kKeyboardController),
                    [](BindingRig& r) { r.axis(app::kKeyboardController, 3, -1000, 1000); }, true, true, 1000},
        BindingCase{"axis_9", app::kBindAxis, code(9, kJoystick), [](BindingRig& r) { r.frame(); }, false, false,
                    0},
        BindingCase{"hat_leaves_its_centre", app::kBindHat, code(0, kJoystick),
                    [](BindingRig& r) {
                        // The first frame polls the hat at its centre, so the move in the second
                        // is the edge. The binding names a hat and no direction.
                        r.frame();
                        r.frame([&] { r.stick().pov[0] = 9000; });
                    },
                    true, true, 0},
        BindingCase{"hat_stays_off_centre", app::kBindHat, code(0, kJoystick),
                    [](BindingRig& r) {
                        r.frame([&] { r.stick().pov[0] = 9000; });
                        r.frame();
                    },
                    false, true, 0},
        BindingCase{"hat_7", app::kBindHat, code(7, kJoystick), [](BindingRig& r) { r.frame(); }, false, false, 0},
        BindingCase{"hat_on_a_serial_interface", app::kBindHat, code(0, 1), [](BindingRig& r) { r.frame(); }, false,
                    false, 0},
        BindingCase{"controller_200", app::kBindAxis, code(0, 200),
                    [](BindingRig& r) {
                        // Joystick 0's axis 0 goes from 0 to 1000, so an answer wrongly taken from
                        // that controller would show up as pressed.
                        r.axis(kJoystick, 0, 0, 1000);
                        r.frame();
                    },
                    false, false, 0},
        BindingCase{"kind_4", 4, kKeyU,
                    [](BindingRig& r) {
                        // These are the frames of key_goes_down, which answers pressed and held
                        // there. Only the kind differs, so the kind alone must silence the
                        // binding.
                        r.frame([&] { keyUp(r); });
                        r.frame([&] { keyDown(r); });
                    },
                    false, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BindingRig, ActionsOutsideTheSeventeenAnswerNothing) {
    frame([&] { scripted->setKey(kKeyU, true); });
    // The two indices just outside the valid range, one on each side.
    for (const int action : {-1, app::kActionCount}) {
        EXPECT_FALSE(actions->actionPressed(action));
        EXPECT_FALSE(actions->actionHeld(action));
        EXPECT_EQ(actions->actionAxisValue(action), 0);
    }
}

// Keyboard flying with one 20 ms world step per frame: a step of 90.
constexpr int kStepMs = 20;

// The pointer to member lets one test body run on each channel. The tested channels share the same
// rules and differ only in their actions and their place in the record.
struct ChannelCase {
    const char* name;
    std::int32_t game::KeyboardChannels::*channel;
    int decreaseAction;
    int increaseAction;
    int recordChannel;  // where the keyboard's record shows it
};
void PrintTo(const ChannelCase& c, std::ostream* out) { *out << c.name; }

class KeyboardChannelTest : public BindingRig, public ::testing::WithParamInterface<ChannelCase> {
protected:
    // `channels` carries over from call to call, so repeated calls add up as successive frames do.
    void fly(int controller = app::kKeyboardController, int simulatedMs = kStepMs) {
        game::keyboardFlying(channels, *actions, settings, *engine, controller, simulatedMs);
    }
    // Uses the bound code as a key number, so the action must still have a key binding, as the
    // default settings give it. The frame() makes the change visible to the queries before the
    // next fly().
    void hold(int action, bool down) {
        scripted->setKey(settings.keyBindings[static_cast<std::size_t>(action)].code, down);
        frame();
    }
    game::KeyboardChannels channels;
};

TEST_P(KeyboardChannelTest, HeldActionsMoveItAndReleaseReturnsItToTheCentre) {
    const ChannelCase& c = GetParam();
    hold(c.increaseAction, true);
    fly();
    fly();
    // Two steps of 90 from the centre.
    EXPECT_EQ(channels.*c.channel, 180);
    hold(c.increaseAction, false);
    hold(c.decreaseAction, true);
    fly();
    EXPECT_EQ(channels.*c.channel, 90);
    // Twenty more steps would go from 90 to -1710; the channel stops at -1000.
    for (int i = 0; i < 20; ++i) fly();
    EXPECT_EQ(channels.*c.channel, -1000);
    EXPECT_EQ(settings.controllers[0].channelValue(c.recordChannel), -1000.0f);

    hold(c.decreaseAction, false);
    channels.*c.channel = 300;
    // With less than a step left, the channel lands on 0 instead of passing it: 30 does not become
    // -60. The last 0 shows that it then rests there. The -60 below checks the same from the other
    // side, where a full step would give 30.
    for (const int expected : {210, 120, 30, 0, 0}) {
        fly();
        EXPECT_EQ(channels.*c.channel, expected);
    }
    channels.*c.channel = -60;
    fly();
    EXPECT_EQ(channels.*c.channel, 0);
    EXPECT_EQ(settings.controllers[0].channelValue(c.recordChannel), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Channels, KeyboardChannelTest,
    ::testing::Values(ChannelCase{"elevator", &game::KeyboardChannels::elevator, game::kActionElevatorDown,
                                  game::kActionElevatorUp, 3},
                      ChannelCase{"aileron", &game::KeyboardChannels::aileron, game::kActionAileronLeft,
                                  game::kActionAileronRight, 4},
                      ChannelCase{"rudder", &game::KeyboardChannels::rudder, game::kActionRudderLeft,
                                  game::kActionRudderRight, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// A separate suite for tests that need the keyboard helpers but no channel case. They are TEST_F
// tests, so none of them may call GetParam().
class KeyboardFlyingTest : public KeyboardChannelTest {};

TEST_F(KeyboardFlyingTest, ThrottleMovesAtHalfTheStepAndStaysWhenReleased) {
    hold(game::kActionThrottleUp, true);
    fly();
    EXPECT_EQ(channels.throttle, 45);
    hold(game::kActionThrottleUp, false);
    // Two calls with no key held: unlike the other channels, the throttle does not drift back to
    // the centre.
    fly();
    fly();
    EXPECT_EQ(channels.throttle, 45);
    EXPECT_EQ(settings.controllers[0].channelValue(1), 45.0f);
    hold(game::kActionThrottleDown, true);
    fly(app::kKeyboardController, 3 * kStepMs);  // three steps in one frame: 272, halved 136
    // This gives -91. Three separate 20 ms calls would take 3 * 45 = 135 and give -90, so the step
    // is worked out from the whole 60 ms before it is halved.
    EXPECT_EQ(channels.throttle, 45 - 136);
}

TEST_F(KeyboardFlyingTest, AFrameWithoutAWorldStepChangesNothing) {
    // Off-centre values with no key held on aileron and rudder would show a return to the centre,
    // while the held keys would show a movement. Neither may happen in 0 ms.
    channels = {300, -200, 100, 500};
    hold(game::kActionThrottleUp, true);
    hold(game::kActionElevatorUp, true);
    fly(app::kKeyboardController, 0);
    EXPECT_EQ(channels.aileron, 300);
    EXPECT_EQ(channels.elevator, -200);
    EXPECT_EQ(channels.rudder, 100);
    EXPECT_EQ(channels.throttle, 500);
}

TEST_F(KeyboardFlyingTest, OnlyAJoystickOfAtMostTwoAxesGetsTheThrottle) {
    channels.throttle = 400;
    channels.elevator = 700;
    fly(kJoystick);
    const input::ControllerRecord& stick = settings.controllers[kJoystick];
    EXPECT_EQ(stick.channelValue(1), 400.0f);
    EXPECT_EQ(stick.channelValue(3), 0.0f);
    EXPECT_EQ(settings.controllers[0].channelValue(3), 0.0f);  // the keyboard's record is left alone

    const app::Settings before = settings;
    // In turn: a serial interface, the transmitter port, the joystick with three axes, and the
    // first index past the controllers. None of these calls may change a record, nor write outside
    // the array.
    for (const int other : {1, app::kTransmitterPortController, kJoystick + 1, app::kControllerCount}) fly(other);
    EXPECT_EQ(settings.controllers, before.controllers);
}

TEST_F(BindingRig, GearAxisSwitchesBeyond500AndKeepsItsPlaceBetween) {
    flight::ControlBlock controls;
    bind(game::kActionGear, app::kBindAxis, code(0, kJoystick));
    const auto gear = [&] { return controls.channel(flight::kSwitchChannelA).rawValue; };
    // The order of the rows matters, as each starts from the switch position the row before left.
    // At exactly -500 the switch still holds 1000, -501 flips it, 499 leaves it at -1000 and 501
    // flips it back.
    for (const auto& [value, expected] : {std::pair{600.0f, 1000}, {0.0f, 1000}, {-500.0f, 1000}, {-501.0f, -1000},
                                          {499.0f, -1000}, {501.0f, 1000}}) {
        axis(kJoystick, 0, 0, value);
        // The gear flag is false throughout, yet 1000 is expected in several rows: with an axis
        // bound, the axis decides and not the flag.
        game::gearFromBinding(controls, *actions, game::kActionGear, false);
        EXPECT_EQ(gear(), expected) << value;
    }
}

TEST_F(BindingRig, GearKeyFollowsTheGearFlag) {
    flight::ControlBlock controls;
    // The gear action keeps its default binding here and no input is polled, so the flag alone
    // sets the switch.
    game::gearFromBinding(controls, *actions, game::kActionGear, true);
    EXPECT_EQ(controls.channel(flight::kSwitchChannelA).rawValue, 1000);
    game::gearFromBinding(controls, *actions, game::kActionGear, false);
    EXPECT_EQ(controls.channel(flight::kSwitchChannelA).rawValue, -1000);
}

}  // namespace
