#pragma once
// The program's top-level window as the program entry and the screens drive it: its
// frame, its style, what the user may do with it and the cursor. Main thread only.

#include <cstdint>

#include "platform/window/window.h"

namespace window {

struct Rect {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool operator==(const Rect&) const = default;
};

// Style words keep their stored values because a running match saves and restores them.
inline constexpr std::uint32_t kStyleSizingFrame = 0x00040000;
inline constexpr std::uint32_t kStyleMinimizeBox = 0x00020000;
inline constexpr std::uint32_t kStyleMaximizeBox = 0x00010000;
inline constexpr std::uint32_t kStyleCaption = 0x00C00000;
inline constexpr std::uint32_t kWindowedStyle = 0x90CF0000;
inline constexpr std::uint32_t kFullScreenStyle = 0x90080000;

// What the user may do with the window; the flight screens and a windowed match narrow it.
struct Permissions {
    bool cursorShown = true;
    bool allowClose = true;
    bool allowMinimize = true;
    bool allowMaximize = true;
    bool allowResize = true;
};

class AppWindow : public Window {
public:
    // The outer frame, on the desktop, in pixels.
    [[nodiscard]] virtual Rect outerRect() const = 0;
    // Resizes the frame, keeping its position and stacking.
    virtual void setOuterSize(std::int32_t width, std::int32_t height) = 0;
    // Moves the frame's top-left corner to (x, y) on the desktop, keeping its size.
    virtual void moveOuter(std::int32_t x, std::int32_t y) = 0;
    [[nodiscard]] virtual std::int32_t screenWidth() const = 0;
    [[nodiscard]] virtual std::int32_t screenHeight() const = 0;
    virtual void applyStyle(std::uint32_t style) = 0;
    virtual void applyPermissions(const Permissions& permissions) = 0;
    virtual void showCursor(bool shown) = 0;
};

// A window that only remembers what it was told, for logic tests.
class FakeAppWindow final : public AppWindow {
public:
    FakeAppWindow(std::int32_t screenW, std::int32_t screenH) : screenW(screenW), screenH(screenH) {}
    // Sets the frame and the client area inside it (a frame of `border` pixels around it).
    void place(Rect frame, std::int32_t border = 0) {
        outer = frame;
        frameBorder = border;
    }
    void minimize(bool on) { minimized = on; }

    [[nodiscard]] std::uint32_t clientWidth() const override { return clientExtent(outer.width); }
    [[nodiscard]] std::uint32_t clientHeight() const override { return clientExtent(outer.height); }
    [[nodiscard]] void* nativeHandle() const override { return nullptr; }
    [[nodiscard]] Rect outerRect() const override { return outer; }
    void setOuterSize(std::int32_t width, std::int32_t height) override {
        outer.width = width;
        outer.height = height;
        ++resizes;
    }
    void moveOuter(std::int32_t x, std::int32_t y) override {
        outer.x = x;
        outer.y = y;
    }
    [[nodiscard]] std::int32_t screenWidth() const override { return screenW; }
    [[nodiscard]] std::int32_t screenHeight() const override { return screenH; }
    void applyStyle(std::uint32_t s) override { style = s; }
    void applyPermissions(const Permissions& p) override { permissions = p; }
    void showCursor(bool shown) override { cursorVisible = shown; }

    std::uint32_t style = 0;
    Permissions permissions;
    bool cursorVisible = true;
    int resizes = 0;

private:
    [[nodiscard]] std::uint32_t clientExtent(std::int32_t outerExtent) const {
        const std::int32_t e = outerExtent - 2 * frameBorder;
        return minimized || e <= 0 ? 0u : static_cast<std::uint32_t>(e);
    }
    std::int32_t screenW;
    std::int32_t screenH;
    Rect outer;
    std::int32_t frameBorder = 0;
    bool minimized = false;
};

}  // namespace window
