#pragma once
// The program's window on SDL, made ready for an OpenGL context. Each window holds SDL's
// video subsystem while it exists; the program holds it longer through its
// VideoConnection, so that closing a window never drops the display. Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/base/status.h"
#include "platform/window/app_window.h"

struct SDL_Window;

namespace window {

struct WindowPlacement {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t width = 640;
    std::uint32_t height = 480;
    bool resizable = true;
    bool hidden = false;  // for tests and tools that only draw off screen
};

class SdlWindow final : public AppWindow {
public:
    // Null when SDL cannot start its video or make the window; the reason is logged.
    [[nodiscard]] static std::unique_ptr<SdlWindow> create(const std::string& title, const WindowPlacement& placement);
    ~SdlWindow() override;

    [[nodiscard]] std::uint32_t clientWidth() const override;
    [[nodiscard]] std::uint32_t clientHeight() const override;
    [[nodiscard]] void* nativeHandle() const override { return window; }
    [[nodiscard]] Rect outerRect() const override;
    void setOuterSize(std::int32_t width, std::int32_t height) override;
    void moveOuter(std::int32_t x, std::int32_t y) override;
    [[nodiscard]] std::int32_t screenWidth() const override;
    [[nodiscard]] std::int32_t screenHeight() const override;
    void applyStyle(std::uint32_t style) override;
    void applyPermissions(const Permissions& permissions) override;
    void showCursor(bool shown) override;

private:
    explicit SdlWindow(SDL_Window* w) : window(w) {}
    SDL_Window* window;
};

}  // namespace window
