/*
 * Locking and unlocking run the same helper with opposite flags, so both touch the same four
 * permissions and one style bit.
 */
#include "platform/window/window_lock.h"

namespace window {

namespace {
void allow(AppWindow& window, Permissions& permissions, std::uint32_t& windowedStyle, bool allowed) {
    permissions.allowClose = allowed;
    permissions.allowMinimize = allowed;
    permissions.allowMaximize = allowed;
    permissions.allowResize = allowed;
    // The caller's other style bits survive, and the new value is written back through the
    // reference for later use.
    windowedStyle = allowed ? windowedStyle | kStyleSizingFrame : windowedStyle & ~kStyleSizingFrame;
    window.applyStyle(windowedStyle);
    window.applyPermissions(permissions);
}
}  // namespace

void lockWindow(AppWindow& window, Permissions& permissions, std::uint32_t& windowedStyle) {
    allow(window, permissions, windowedStyle, false);
}

void unlockWindow(AppWindow& window, Permissions& permissions, std::uint32_t& windowedStyle) {
    allow(window, permissions, windowedStyle, true);
}

}  // namespace window
