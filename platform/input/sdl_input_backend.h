#pragma once
// The real input devices through SDL2: the keyboard state in DirectInput codes, the mouse
// buttons, and the joysticks with their axes placed by kind. The window's event pump keeps
// SDL's keyboard and mouse state current; keys read as up while the window has no focus.

#include <memory>

#include "platform/input/input_backend.h"

namespace input {

[[nodiscard]] std::unique_ptr<InputBackend> createSdlInputBackend();

}  // namespace input
