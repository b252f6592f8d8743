#pragma once
// The start-up steps that talk to the user or the devices.

#include <string>

#include "platform/base/status.h"

namespace app {

// "<text> \n\nError #:  <status>   \"<status text>\"": the text of a failed start-up step.
// The language text is an argument, never the format.
[[nodiscard]] std::string formatStartupError(const std::string& text, Status status);

// A stop box with the window title as caption, for a failure the program ends on.
void showStartupError(int languageEntry, Status status);

// While the selected controller is a joystick that is not attached, asks Abort, Retry or
// Ignore: Retry looks for joysticks again, Abort answers true (the program ends), Ignore
// false (the capability probe then picks the keyboard).
[[nodiscard]] bool checkJoystickPresent();

}  // namespace app
