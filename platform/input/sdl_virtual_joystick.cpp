/*
 * Attaches a software joystick to SDL and feeds it axis, button and hat values. The constructor's
 * steps build on one another and each success is kept in its own field, so the destructor undoes
 * just the steps that succeeded, in reverse order. Without an opened handle the setters do
 * nothing.
 */
#include "platform/input/sdl_virtual_joystick.h"

#include <SDL.h>

#include <algorithm>

namespace input {

namespace {
SDL_Joystick* joystickOf(void* handle) { return static_cast<SDL_Joystick*>(handle); }
}  // namespace

VirtualJoystick::VirtualJoystick(int axes, int buttons, int hats) {
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) {
        return;
    }
    subsystem = true;
    deviceIndex = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, axes, buttons, hats);
    if (deviceIndex >= 0) {
        handle = SDL_JoystickOpen(deviceIndex);
    }
}

VirtualJoystick::~VirtualJoystick() {
    if (handle != nullptr) {
        SDL_JoystickClose(joystickOf(handle));
    }
    if (deviceIndex >= 0) {
        SDL_JoystickDetachVirtual(deviceIndex);
    }
    if (subsystem) {
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    }
}

void VirtualJoystick::setAxis(int axis, int value) {
    if (handle != nullptr) {
        // Clamping before the cast keeps an out-of-range value from wrapping: 40000 becomes 32767,
        // not -25536.
        SDL_JoystickSetVirtualAxis(joystickOf(handle), axis, static_cast<Sint16>(std::clamp(value, -32768, 32767)));
    }
}

void VirtualJoystick::setButton(int button, bool down) {
    if (handle != nullptr) {
        SDL_JoystickSetVirtualButton(joystickOf(handle), button, down ? SDL_PRESSED : SDL_RELEASED);
    }
}

void VirtualJoystick::setHat(int hat, unsigned bits) {
    if (handle != nullptr) {
        SDL_JoystickSetVirtualHat(joystickOf(handle), hat, static_cast<Uint8>(bits & 15u));
    }
}

}  // namespace input
