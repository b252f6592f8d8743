#pragma once
// The process-wide service objects the program entry sets up and every screen reaches.
// Plain pointers, cleared when their object goes; none is owned here. Main thread only.

#include <cstdint>

#include "platform/base/status.h"

namespace window {
class AppWindow;
class EventPump;
class MessageBoxes;
}  // namespace window
namespace shell {
class DocumentOpener;
}
namespace input {
class InputEngine;
}

namespace app {

// The graphics as the modal loop and the window procedure use them: the renderer and its
// state layer behind one seam, so the loop's logic runs on a fake.
class GraphicsHost {
public:
    virtual ~GraphicsHost() = default;
    [[nodiscard]] virtual bool hasDevice() const = 0;
    [[nodiscard]] virtual Status present() = 0;
    [[nodiscard]] virtual Status testCooperativeLevel() = 0;
    [[nodiscard]] virtual std::uint32_t backBufferWidth() const = 0;
    [[nodiscard]] virtual std::uint32_t backBufferHeight() const = 0;
    // Deletes the state layer and the renderer and makes both anew: windowed on the default
    // adapter, or full screen with the saved adapter and mode.
    virtual void recreate() = 0;
    // Full screen only: the device's own cursor.
    virtual void showDeviceCursor(bool shown) = 0;
    virtual void moveDeviceCursor(std::int32_t x, std::int32_t y) = 0;
};

struct Services {
    window::AppWindow* window = nullptr;
    window::EventPump* pump = nullptr;
    window::MessageBoxes* boxes = nullptr;
    shell::DocumentOpener* opener = nullptr;
    GraphicsHost* graphics = nullptr;
    input::InputEngine* input = nullptr;
};

[[nodiscard]] Services& services();

}  // namespace app
