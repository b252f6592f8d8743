/*
 * Answers whether an action is active, newly active or how far its axis is moved by unpacking its
 * binding into a kind, controller and index, then asking the source that kind names. Keys,
 * joystick buttons, hats and serial switches report their own edges, while axes get theirs by
 * comparing this frame's controller records with the previous ones. Keyboard flying closes a loop:
 * it reads held actions and writes smoothed channels back into those records, so devices must be
 * polled before it runs.
 */
#include "game/action_bindings.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

constexpr int kLowestController = 0;
constexpr int kSerialSwitches = 8;

// Axis values are clamped by their records; NaN (never stored) reads as the centre.
int truncateAxis(float v) {
    // The test comes before the clamp because clamp passes NaN through and converting NaN to int
    // is undefined. An infinity also reads 0, not the limit.
    if (!std::isfinite(v)) return 0;
    return static_cast<int>(std::clamp(v, -input::kAxisLimit, input::kAxisLimit));
}

// One flying channel over one frame: held actions move it, and with neither held it
// returns toward the centre by the same step, landing on 0 instead of crossing it.
std::int32_t stepChannel(std::int32_t value, bool down, bool up, std::int32_t step) {
    // With both held the two steps cancel, and the value stays put instead of returning to the
    // centre.
    if (down) value -= step;
    if (up) value += step;
    if (!down && !up) {
        // A remainder smaller than one step is zeroed first, so the subtractions below cannot
        // change the sign. With step 90, a value of 100 goes to 10 and then to 0.
        if ((value > 0 && value < step) || (value < 0 && value > -step)) value = 0;
        if (value > 0) value -= step;
        if (value < 0) value += step;
    }
    return value;
}

std::int32_t clampChannel(std::int32_t v) { return std::clamp(v, -1000, 1000); }

}  // namespace

ActionQueries::ActionQueries(const input::InputEngine& input, const app::Settings& settings,
                             const input::TransmitterPlaces& transmitters)
    : input(input), bindings(settings), transmitters(transmitters) {}

bool ActionQueries::decode(int action, Bound& out) const {
    if (action < 0 || action >= app::kActionCount) return false;
    const app::KeyBinding& binding = bindings.keyBindings[static_cast<std::size_t>(action)];
    out.kind = binding.kind;
    if (binding.kind == app::kBindKey) {
        // A key binding uses the whole code as the key index; the controller stays 0 and plays no
        // part.
        out.index = binding.code;
        return true;
    }
    if (binding.kind < app::kBindButton || binding.kind > app::kBindHat) return false;
    const auto code = static_cast<std::uint32_t>(binding.code);
    // The low byte is the controller and the next byte the index, so code 0x0205 is index 2 on
    // controller 5. Only the controller is range-checked here; the index can be as high as 255,
    // and each caller must bound it before using it.
    out.controller = static_cast<int>(code & 0xFFu);
    out.index = static_cast<int>((code >> 8) & 0xFFu);
    return out.controller >= kLowestController && out.controller < app::kControllerCount;
}

// buttons and hats act as flags: a nonzero one asks for the index to be checked against that
// count. A joystick whose information cannot be read has neither.
bool ActionQueries::joystickHas(int joystick, int buttons, int hats, const Bound& b) const {
    input::JoystickInfo info;
    if (input.joystickDeviceInfo(joystick, info) != S_OK) return false;
    return (buttons == 0 || b.index < info.buttonCount) && (hats == 0 || b.index < info.povCount);
}

bool ActionQueries::buttonQuery(const Bound& b, bool edge) const {
    if (b.controller >= app::kFirstJoystickController) {
        const int joystick = b.controller - app::kFirstJoystickController;
        if (!joystickHas(joystick, 1, 0, b)) return false;
        return edge ? input.joystickButtonPressed(joystick, b.index) : input.isJoystickButtonDown(joystick, b.index);
    }
    if (b.controller >= app::kFirstSerialController && b.controller < app::kTransmitterPortController) {
        const auto& serial = transmitters.serial[static_cast<std::size_t>(b.controller - app::kFirstSerialController)];
        // The place may be empty, so the pointer is tested before a switch is read.
        if (!serial || b.index >= kSerialSwitches) return false;
        return edge ? serial->serialSwitchPressed(b.index) : serial->serialSwitchHeld(b.index);
    }
    return false;  // the keyboard and the transmitter port have no buttons
}

bool ActionQueries::hatQuery(const Bound& b, bool edge) const {
    if (b.controller < app::kFirstJoystickController) return false;
    const int joystick = b.controller - app::kFirstJoystickController;
    if (!joystickHas(joystick, 0, 1, b)) return false;
    return edge ? input.povPressed(joystick, b.index) : input.povActive(joystick, b.index);
}

bool ActionQueries::query(int action, bool edge) const {
    Bound b;
    if (!decode(action, b)) return false;
    switch (b.kind) {
        case app::kBindKey:
            return edge ? input.isKeyPressed(b.index) : input.isKeyDown(b.index);
        case app::kBindButton:
            return buttonQuery(b, edge);
        case app::kBindAxis: {
            if (b.index >= input::kAxisCount) return false;
            const auto c = static_cast<std::size_t>(b.controller);
            // Only the positive side counts: an axis at -1000 is not active. From 480 to 520 is a
            // press; from 520 to 600 is held but not pressed. The edge relies on
            // previousControllers holding the last frame's values.
            const bool now = bindings.controllers[c].axisValue(b.index) >= kAxisActiveValue;
            if (!edge) return now;
            return now && bindings.previousControllers[c].axisValue(b.index) < kAxisActiveValue;
        }
        case app::kBindHat:
            return hatQuery(b, edge);
        default:
            return false;
    }
}

bool ActionQueries::actionPressed(int action) const { return query(action, true); }

bool ActionQueries::actionHeld(int action) const { return query(action, false); }

int ActionQueries::actionAxisValue(int action) const {
    Bound b;
    if (!decode(action, b) || b.kind != app::kBindAxis || b.index >= input::kAxisCount) return 0;
    return truncateAxis(bindings.controllers[static_cast<std::size_t>(b.controller)].axisValue(b.index));
}

void keyboardFlying(KeyboardChannels& channels, const ActionQueries& actions, app::Settings& settings,
                    const input::InputEngine& input, int controller, int simulatedMs) {
    // Negative time counts as 0, and the cap keeps the conversion to int and the later additions
    // from overflowing. A 20 ms frame gives 90.9, truncated to a step of 90.
    const float scaled = static_cast<float>(std::max(simulatedMs, 0)) * kKeyboardStepFactor;
    const auto step = static_cast<std::int32_t>(std::min(scaled, 1.0e6f));
    auto held = [&](int action) { return actions.actionHeld(action); };
    channels.elevator =
        clampChannel(stepChannel(channels.elevator, held(kActionElevatorDown), held(kActionElevatorUp), step));
    channels.aileron =
        clampChannel(stepChannel(channels.aileron, held(kActionAileronLeft), held(kActionAileronRight), step));
    channels.rudder = clampChannel(stepChannel(channels.rudder, held(kActionRudderLeft), held(kActionRudderRight), step));
    // There is no return to the centre here, and holding both leaves the throttle alone. The
    // halving is integer division: a step of 90 moves it by 45.
    if (held(kActionThrottleUp)) channels.throttle += step / 2;
    if (held(kActionThrottleDown)) channels.throttle -= step / 2;
    channels.throttle = clampChannel(channels.throttle);

    // The channel states above advance whichever controller is chosen; only the writing to a
    // record depends on it. Record channels are numbered 1 throttle, 2 rudder, 3 elevator, 4
    // aileron.
    if (controller == app::kKeyboardController) {
        input::ControllerRecord& keyboard = settings.controllers[app::kKeyboardController];
        keyboard.setChannelValue(3, static_cast<float>(channels.elevator));
        keyboard.setChannelValue(4, static_cast<float>(channels.aileron));
        keyboard.setChannelValue(2, static_cast<float>(channels.rudder));
        keyboard.setChannelValue(1, static_cast<float>(channels.throttle));
    } else if (controller >= app::kFirstJoystickController && controller < app::kControllerCount &&
               input.joystickAxisCount(controller - app::kFirstJoystickController) <= 2) {
        settings.controllers[static_cast<std::size_t>(controller)].setChannelValue(
            1, static_cast<float>(channels.throttle));
    }
}

void gearFromBinding(flight::ControlBlock& controls, const ActionQueries& actions, int action, bool gearFlag) {
    // The range test must come first, since it guards the array index. An action out of range
    // counts as not bound to an axis and follows the gear flag.
    const bool axis = action >= 0 && action < app::kActionCount &&
                      actions.settings().keyBindings[static_cast<std::size_t>(action)].kind == app::kBindAxis;
    if (axis) {
        const int v = actions.actionAxisValue(action);
        // Both tests are strict, so exactly 500 changes nothing. An axis that cannot be read gives
        // 0 and also leaves the channel as it was; gearFlag is ignored on this path.
        if (v > 500) controls.setControlChannel(flight::kSwitchChannelA, 1000);
        if (v < -500) controls.setControlChannel(flight::kSwitchChannelA, -1000);
        return;
    }
    controls.setControlChannel(flight::kSwitchChannelA, gearFlag ? 1000 : -1000);
}

}  // namespace game
