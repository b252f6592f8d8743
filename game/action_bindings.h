#pragma once
// The 17 actions of flight, whatever input each is bound to: went active this frame,
// is active, axis value. Every action test of the flight screen, the match and the
// head-up display goes through these. Keyboard flying turns the eight flying actions
// into smooth channel values for the keyboard's controller record, and the gear
// channel follows its action. Main thread only: the queries read the input engine
// after its poll and the controller records the flight screen wrote this frame.

#include <cstdint>

#include "app/settings.h"
#include "engine/input/input_engine.h"
#include "engine/input/transmitters.h"
#include "flight/pilot/control_block.h"

namespace game {

inline constexpr int kActionThrottleUp = 0;
inline constexpr int kActionThrottleDown = 1;
inline constexpr int kActionElevatorUp = 2;
inline constexpr int kActionElevatorDown = 3;
inline constexpr int kActionAileronLeft = 4;
inline constexpr int kActionAileronRight = 5;
inline constexpr int kActionRudderLeft = 6;
inline constexpr int kActionRudderRight = 7;
inline constexpr int kActionResetAircraft = 8;
inline constexpr int kActionFireCannon = 9;
inline constexpr int kActionFireMissile = 10;
inline constexpr int kActionChangeView = 11;
inline constexpr int kActionZoomIn = 12;
inline constexpr int kActionZoomOut = 13;
inline constexpr int kActionLookAround = 14;
inline constexpr int kActionChat = 15;
inline constexpr int kActionGear = 16;

// An axis-bound action is active from this value up.
inline constexpr float kAxisActiveValue = 500.0f;

class ActionQueries {
public:
    // All three are read at each query, never copied: the answers follow the last poll.
    ActionQueries(const input::InputEngine& input, const app::Settings& settings,
                  const input::TransmitterPlaces& transmitters);

    // An action outside 0..16, a binding kind above 3, a controller outside 0..13 and a
    // button, axis or hat the device does not have all answer false and 0.
    [[nodiscard]] bool actionPressed(int action) const;
    [[nodiscard]] bool actionHeld(int action) const;
    // The bound axis's value (-1000..1000, truncated) for an axis binding; 0 otherwise.
    [[nodiscard]] int actionAxisValue(int action) const;

    [[nodiscard]] const app::Settings& settings() const { return bindings; }

private:
    struct Bound {
        int kind = -1;
        int controller = 0;
        int index = 0;
    };
    [[nodiscard]] bool decode(int action, Bound& out) const;
    [[nodiscard]] bool query(int action, bool edge) const;
    [[nodiscard]] bool buttonQuery(const Bound& b, bool edge) const;
    [[nodiscard]] bool hatQuery(const Bound& b, bool edge) const;
    [[nodiscard]] bool joystickHas(int joystick, int buttons, int hats, const Bound& b) const;

    const input::InputEngine& input;
    const app::Settings& bindings;
    const input::TransmitterPlaces& transmitters;
};

// The keyboard's four channel states, -1000..1000, kept by the flight screen.
struct KeyboardChannels {
    std::int32_t aileron = 0;
    std::int32_t elevator = 0;
    std::int32_t rudder = 0;
    std::int32_t throttle = 0;
};

// Channel units per millisecond of simulation: full travel from the centre in 0.22 s.
inline constexpr float kKeyboardStepFactor = 4.5454545f;

// Once per frame with the simulated time of the frame's world steps (20 ms each; 0 for a
// frame without a step, which changes nothing). Elevator, aileron and rudder move while
// their actions are held and return to the centre when neither is; the throttle moves
// at half the rate and stays where it was left. Controller 0 (the keyboard) gets all
// four in its record; a joystick of at most two axes gets only the throttle; any other
// controller gets nothing.
void keyboardFlying(KeyboardChannels& channels, const ActionQueries& actions, app::Settings& settings,
                    const input::InputEngine& input, int controller, int simulatedMs);

// The gear switch channel: for an axis binding it follows the axis beyond +-500 and keeps
// its place in between; for any other binding it is 1000 with the gear flag set, else -1000.
void gearFromBinding(flight::ControlBlock& controls, const ActionQueries& actions, int action, bool gearFlag);

}  // namespace game
