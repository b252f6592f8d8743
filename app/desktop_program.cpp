/*
 * Fills the program's parts with pointers to backends owned here and with factories for the rest.
 * The constructor opens no window, sound or graphics device; the callbacks do that when the
 * start-up calls them. Both desktop callbacks go through connectToDesktop first. They capture this
 * object, and the parts hold plain pointers into it, so it must outlive every use of its parts.
 */
#include "app/desktop_program.h"

#include "app/bitmap_fonts.h"
#include "app/frame_pacer.h"
#include "app/init_systems.h"
#include "app/screen.h"
#include "app/settings.h"
#include "engine/gui/texture_font.h"
#include "engine/sys/clock.h"
#include "platform/base/log.h"
#include "platform/audio/openal_audio_device.h"
#include "platform/gfx/gl/graphics_factory.h"
#include "platform/input/sdl_input_backend.h"
#include "platform/registry/store.h"
#include "platform/shell/shell.h"
#include "platform/window/sdl_event_pump.h"
#include "platform/window/sdl_message_boxes.h"
#include "platform/window/sdl_window.h"
#include "platform/window/video_connection.h"

namespace app {

DesktopProgram::DesktopProgram(const std::filesystem::path& startFolder, const std::filesystem::path& configFolder)
    : pump(std::make_unique<window::SdlEventPump>([] { return sys::timeMs(); })),
      boxes(std::make_unique<window::SdlMessageBoxes>()),
      opener(std::make_unique<shell::XdgDocumentOpener>()),
      pacer(std::make_unique<FramePacer>()) {
    // With no folder the store stays null, and the lock path and the log callback keep their
    // defaults.
    if (!configFolder.empty()) {
        store = registry::FileStore::open(configFolder);
        parts.instanceLockPath = (configFolder / "instance.lock").string();
        parts.openLog = [] { (void)qxlog::openLogFile(qxlog::userLogFile()); };
    }
    parts.startFolder = sys::ContentFolder(startFolder);
    parts.settingsStore = store.get();
    // False means that there is no desktop connection at all; an unknown size is only logged.
    parts.desktopSize = [this](std::int32_t& w, std::int32_t& h) {
        if (!connectToDesktop()) return false;
        // A desktop that does not say its size still takes a window.
        if (!video->desktopSize(w, h)) {
            qxlog::write(qxlog::Level::Warning, "window", "the desktop's size is unknown");
        }
        return true;
    };
    parts.makeWindow = [this](const std::string& title,
                              const window::Rect& outer) -> std::unique_ptr<window::AppWindow> {
        if (!connectToDesktop()) return nullptr;
        window::WindowPlacement placement;
        placement.x = outer.x;
        placement.y = outer.y;
        // The rectangle's sizes must not be negative: the cast would turn -1 into 4294967295.
        placement.width = static_cast<std::uint32_t>(outer.width);
        placement.height = static_cast<std::uint32_t>(outer.height);
        std::unique_ptr<window::SdlWindow> made = window::SdlWindow::create(title, placement);
        if (made != nullptr) {
            qxlog::write(qxlog::Level::Info, "window", "window of %dx%d opened on the %s display", outer.width,
                         outer.height, video->driverName().c_str());
        }
        // The caller owns the window; null tells it that the window could not be made.
        return made;
    };
    parts.pacer = pacer.get();
    parts.pump = pump.get();
    parts.boxes = boxes.get();
    parts.opener = opener.get();
    parts.systems.inputBackend = [] { return input::createSdlInputBackend(); };
    parts.systems.audioDevice = [] { return std::make_unique<audio::OpenAlAudioDevice>(); };
    parts.systems.graphicsSystem = [] { return gfx::createGraphicsSystem(gfx::Backend::OpenGl); };
    parts.systems.defaultFont = gui::makeDefaultTextureFont;
    // Copied into the callback by value, so loading the fonts after a device rebuild does not
    // reach back into the parts.
    const sys::ContentFolder start = parts.startFolder;
    parts.systems.rendererReady = [start](render::Renderer& r) { loadBitmapFonts(r, start); };
}

// Defined here because the header only forward-declares the backends, and unique_ptr needs the
// complete types to delete them.
DesktopProgram::~DesktopProgram() = default;

// Opens the connection once and reuses it. After a failure the pointer stays null, so the next
// call tries again and logs its own reason.
bool DesktopProgram::connectToDesktop() {
    if (video != nullptr) return true;
    std::string reason;
    video = window::VideoConnection::open(reason);
    if (video == nullptr) {
        qxlog::write(qxlog::Level::Error, "window", "cannot open the program's window: %s", reason.c_str());
    }
    return video != nullptr;
}

}  // namespace app
