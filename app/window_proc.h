#pragma once
// Turns the window's life (focus, size, close, mouse) into the loop flags, and follows the
// client size so mouse positions map onto the back buffer. Main thread only, called from
// the modal loop's dispatching.

#include "platform/window/window_messages.h"

namespace app {

// Handles one message; `services()` and the global settings give the context.
void windowProc(const window::Message& message);

// Re-reads the client size: in windowed mode a frame below 480 x 360 is pushed back to at
// least that, and any change asks for a device rebuild; the mouse scale follows the back
// buffer while the client area is not empty.
void trackWindowSize();

}  // namespace app
