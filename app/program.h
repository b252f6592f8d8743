#pragma once
// The program from start to end, in its fixed order: settings and language, the single
// instance, the window, the systems, the shared data, the first screen, then shutdown and
// saving the settings. Every platform piece comes in, so the order runs on fakes.

#include <functional>
#include <memory>
#include <string>

#include "app/init_systems.h"
#include "engine/sys/content_path.h"
#include "platform/window/app_window.h"

namespace registry {
class Store;
}
namespace window {
class EventPump;
class MessageBoxes;
}  // namespace window
namespace shell {
class DocumentOpener;
}

namespace app {

class FramePacer;

struct ProgramParts {
    sys::ContentFolder startFolder;
    registry::Store* settingsStore = nullptr;
    std::string instanceLockPath;  // in the settings folder; empty: no single-instance check
    // Starts the log file once this is the only instance, so that a second start never
    // rewrites the log of the one that runs. Unset: no log file.
    std::function<void()> openLog;
    // The desktop's size before any window exists, for the window rectangle; false when no
    // desktop can be reached (the reason is logged), which ends the start.
    std::function<bool(std::int32_t& width, std::int32_t& height)> desktopSize;
    std::function<std::unique_ptr<window::AppWindow>(const std::string& title, const window::Rect& outer)> makeWindow;
    window::EventPump* pump = nullptr;
    window::MessageBoxes* boxes = nullptr;
    shell::DocumentOpener* opener = nullptr;
    SystemParts systems;
    std::function<void()> loadBitmapFonts;
    // The first screen's whole run; every other screen runs inside it.
    std::function<void()> runFirstScreen;
    // Paces every screen's frames; none: as fast as they present.
    FramePacer* pacer = nullptr;
};

// The process's exit status: 0 after a normal end and for a second instance, 1 when the
// start failed (no display, no language file, a device or data that cannot be had; the
// settings are then not saved).
[[nodiscard]] int runProgram(ProgramParts& parts);

}  // namespace app
