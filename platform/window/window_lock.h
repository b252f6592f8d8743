#pragma once
// What a running match takes from the user of a windowed program, and gives back after:
// resizing (the sizing frame leaves the windowed style), minimising, maximising and the
// window manager's close request. The window procedure ignores a close request while
// closing is not allowed; a signal or the end of the desktop session still quits. X11
// lets the user minimise whatever the window asks; the program then goes inactive as it
// does on a focus loss. Main thread only.

#include <cstdint>

#include "platform/window/app_window.h"

namespace window {

// Clears the four permissions and the style's sizing frame, and applies both.
void lockWindow(AppWindow& window, Permissions& permissions, std::uint32_t& windowedStyle);
// Sets the four permissions and the sizing frame again, and applies both.
void unlockWindow(AppWindow& window, Permissions& permissions, std::uint32_t& windowedStyle);

}  // namespace window
