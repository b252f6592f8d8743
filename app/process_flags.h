#pragma once
// The flags the window procedure, the modal loop and the screens share. Plain booleans
// of the main thread: the window procedure runs only inside the loop's dispatching.

#include <cstdint>

#include "platform/window/app_window.h"

namespace app {

struct LoopFlags {
    bool appActive = true;         // focus and frames; while clear the loop blocks for messages
    bool quitRequested = false;    // once set, every running loop leaves at its next turn
    bool resizeRequested = false;  // the client area changed in windowed mode: rebuild the device
    bool debugOverlay = false;     // switched on by the typed sequence, never off during the run
};

[[nodiscard]] LoopFlags& loopFlags();
// cursorShown, allowClose, allowMinimize, allowMaximize, allowResize.
[[nodiscard]] window::Permissions& windowPermissions();
// The style the screens apply when they switch to windowed mode; a running match may replace it.
[[nodiscard]] std::uint32_t& windowedStyle();

// The client size last seen and the factors that turn windowed mouse positions into
// back-buffer pixels.
struct WindowGeometry {
    std::int32_t clientWidth = 0;
    std::int32_t clientHeight = 0;
    float mouseScaleX = 1.0f;
    float mouseScaleY = 1.0f;
};
[[nodiscard]] WindowGeometry& windowGeometry();

// Back to the start-up values, for a new run in the same process (tests).
void resetProcessFlags();

}  // namespace app
