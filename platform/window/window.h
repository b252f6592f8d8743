#pragma once
// The program's one top-level window as the graphics device sees it: its client area
// and the native handle a backend draws into. Main thread only.

#include <cstdint>

namespace window {

class Window {
public:
    virtual ~Window() = default;
    Window() = default;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // The client area in pixels; 0 x 0 while minimised.
    [[nodiscard]] virtual std::uint32_t clientWidth() const = 0;
    [[nodiscard]] virtual std::uint32_t clientHeight() const = 0;
    // The backend's own window object (an SDL_Window for the SDL window); null for a
    // window that cannot be drawn into.
    [[nodiscard]] virtual void* nativeHandle() const = 0;
};

// A window of a fixed client size that shows nothing, for tests and tools.
class NullWindow final : public Window {
public:
    NullWindow(std::uint32_t width, std::uint32_t height) : w(width), h(height) {}
    void resize(std::uint32_t width, std::uint32_t height) {
        w = width;
        h = height;
    }
    [[nodiscard]] std::uint32_t clientWidth() const override { return w; }
    [[nodiscard]] std::uint32_t clientHeight() const override { return h; }
    [[nodiscard]] void* nativeHandle() const override { return nullptr; }

private:
    std::uint32_t w;
    std::uint32_t h;
};

}  // namespace window
