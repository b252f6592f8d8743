/*
 * Translates window messages into the shared loop flags, and keeps the window geometry that mouse
 * positions are scaled with. trackWindowSize stores the client size and scale, which mouseMoved
 * then uses in windowed mode. Nothing is rebuilt or ended here: the flags only ask for it.
 * Messages can come while a window, device or input engine does not exist, so each helper checks
 * the services it needs and otherwise does nothing.
 */
#include "app/window_proc.h"

#include <algorithm>
#include <cmath>

#include "app/process_flags.h"
#include "app/services.h"
#include "app/settings.h"
#include "engine/input/input_engine.h"
#include "platform/window/app_window.h"

namespace app {

namespace {
constexpr std::int32_t kMinOuterWidth = 480;
constexpr std::int32_t kMinOuterHeight = 360;

// Converting a float that is NaN or too large for the integer is undefined. The clamp would let
// NaN through, hence the separate test; the limit of 1e9 stays inside the 32-bit range of about
// 2.1e9.
std::int32_t scaled(std::int32_t v, float scale) {
    const float f = static_cast<float>(v) * scale;
    if (!std::isfinite(f)) return 0;
    return static_cast<std::int32_t>(std::clamp(f, -1.0e9f, 1.0e9f));
}

void mouseMoved(std::int32_t x, std::int32_t y) {
    Services& s = services();
    if (s.graphics == nullptr || !s.graphics->hasDevice() || s.input == nullptr) return;
    if (globalSettings().windowed) {
        const WindowGeometry& g = windowGeometry();
        // With a client area 640 wide and a back buffer 1280 wide the scale is 2, so x 100 becomes
        // 200.
        s.input->setMousePosition(scaled(x, g.mouseScaleX), scaled(y, g.mouseScaleY));
    } else {
        // Full screen uses the position unscaled, and the cursor drawn by the device has to be
        // moved along with it.
        s.graphics->moveDeviceCursor(x, y);
        s.input->setMousePosition(x, y);
    }
}

void requestClose() {
    // A close request made while closing is locked is dropped, not kept for later.
    if (!windowPermissions().allowClose) return;
    loopFlags().quitRequested = true;
    loopFlags().appActive = false;
}

void presentForPaint() {
    GraphicsHost* g = services().graphics;
    // Shows the finished back buffer again without drawing a new frame, and only in windowed mode.
    if (g != nullptr && g->hasDevice() && globalSettings().windowed) {
        // A failed present here is found again by the loop's own present.
        (void)g->present();
    }
}

void showCursorForFocus() {
    Services& s = services();
    if (globalSettings().windowed || s.window == nullptr || s.graphics == nullptr || !s.graphics->hasDevice()) return;
    // In full screen the device draws the cursor, so the window's own is hidden to avoid two;
    // whether the device's shows depends on the current permission.
    s.window->showCursor(false);
    s.graphics->showDeviceCursor(windowPermissions().cursorShown);
}

}  // namespace

void trackWindowSize() {
    Services& s = services();
    if (s.window == nullptr) return;
    WindowGeometry& g = windowGeometry();
    const auto clientW = static_cast<std::int32_t>(s.window->clientWidth());
    const auto clientH = static_cast<std::int32_t>(s.window->clientHeight());
    // Compared with the size stored by the previous call, which is why the new size is stored only
    // at the end. Stored earlier, a change would never be noticed.
    if ((clientW != g.clientWidth || clientH != g.clientHeight) && globalSettings().windowed) {
        const window::Rect outer = s.window->outerRect();
        if (outer.width < kMinOuterWidth || outer.height < kMinOuterHeight) {
            // The limit applies to the outer frame and to each side alone: 400 x 500 becomes 480 x
            // 500.
            s.window->setOuterSize(std::max(outer.width, kMinOuterWidth), std::max(outer.height, kMinOuterHeight));
        }
        loopFlags().resizeRequested = true;
    }
    // Not while minimised: an empty client area has no scale.
    if (s.graphics != nullptr && s.graphics->hasDevice() && clientW > 0 && clientH > 0) {
        // Uses the back buffer as it is at this call, so after a rebuild with another size the
        // scale is right only once this has run again.
        g.mouseScaleX = static_cast<float>(s.graphics->backBufferWidth()) / static_cast<float>(clientW);
        g.mouseScaleY = static_cast<float>(s.graphics->backBufferHeight()) / static_cast<float>(clientH);
    }
    // These were read before the frame was pushed back, so a size corrected above counts as a
    // change at the next call.
    g.clientWidth = clientW;
    g.clientHeight = clientH;
}

void windowProc(const window::Message& m) {
    using window::MessageKind;
    LoopFlags& f = loopFlags();
    switch (m.kind) {
        case MessageKind::Close: requestClose(); break;
        case MessageKind::Quit:
            // A signal or the session's end: obeyed even while closing is locked.
            f.quitRequested = true;
            f.appActive = false;
            break;
        // The size is not tracked here, so the last client size and scale are kept while the
        // window is minimised.
        case MessageKind::Minimize:
            f.appActive = false;
            break;
        case MessageKind::Maximize:
        case MessageKind::Restore:
            f.appActive = true;
            trackWindowSize();
            break;
        case MessageKind::Activate:
            f.appActive = true;
            trackWindowSize();
            showCursorForFocus();
            break;
        case MessageKind::Deactivate: f.appActive = false; break;
        // The loop rests during a drag and the size is read when it ends, so these two messages
        // ask for at most one rebuild.
        case MessageKind::SizeMoveBegin: f.appActive = false; break;
        case MessageKind::SizeMoveEnd:
            trackWindowSize();
            f.appActive = true;
            break;
        case MessageKind::MouseMove: mouseMoved(m.x, m.y); break;
        case MessageKind::Paint: presentForPaint(); break;
    }
}

}  // namespace app
