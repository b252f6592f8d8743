#pragma once
// The start-up steps that talk to the user or the devices.

namespace app {

// While the selected controller is a joystick that is not attached, asks Abort, Retry or
// Ignore: Retry looks for joysticks again, Abort answers true (the program ends), Ignore
// false (the capability probe then picks the keyboard).
[[nodiscard]] bool checkJoystickPresent();

}  // namespace app
