// Program entry: the real backends handed to the program's start-up, which runs in its
// fixed order and gives the exit status.

#include "app/bitmap_fonts.h"
#include "app/program.h"
#include "app/init_systems.h"
#include "app/login_screen.h"
#include "app/screen.h"
#include "app/settings.h"
#include "engine/gui/texture_font.h"
#include "engine/sys/clock.h"
#include "platform/audio/openal_audio_device.h"
#include "platform/gfx/gl/graphics_factory.h"
#include "platform/input/sdl_input_backend.h"
#include "platform/registry/store.h"
#include "platform/shell/shell.h"
#include "platform/window/sdl_event_pump.h"
#include "platform/window/sdl_message_boxes.h"
#include "platform/window/sdl_window.h"

int main() {
    const std::filesystem::path configFolder = registry::userConfigFolder();
    std::unique_ptr<registry::FileStore> store = registry::FileStore::open(configFolder);
    window::SdlEventPump pump([] { return sys::timeMs(); });
    window::SdlMessageBoxes boxes;
    shell::XdgDocumentOpener opener;

    app::ProgramParts parts;
    parts.startFolder = sys::ContentFolder(shell::startFolder());
    parts.settingsStore = store.get();
    if (!configFolder.empty()) parts.instanceLockPath = (configFolder / "instance.lock").string();
    parts.desktopSize = [](std::int32_t& w, std::int32_t& h) { window::desktopSize(w, h); };
    parts.makeWindow = [](const std::string& title, const window::Rect& outer) -> std::unique_ptr<window::AppWindow> {
        window::WindowPlacement placement;
        placement.x = outer.x;
        placement.y = outer.y;
        placement.width = static_cast<std::uint32_t>(outer.width);
        placement.height = static_cast<std::uint32_t>(outer.height);
        return window::SdlWindow::create(title, placement);
    };
    parts.pump = &pump;
    parts.boxes = &boxes;
    parts.opener = &opener;
    parts.systems.inputBackend = [] { return input::createSdlInputBackend(); };
    parts.systems.audioDevice = [] { return std::make_unique<audio::OpenAlAudioDevice>(); };
    parts.systems.graphicsSystem = [] { return gfx::createGraphicsSystem(gfx::Backend::OpenGl); };
    const sys::ContentFolder start = parts.startFolder;
    parts.systems.defaultFont = gui::makeDefaultTextureFont;
    parts.systems.rendererReady = [start](render::Renderer& r) { app::loadBitmapFonts(r, start); };
    parts.runFirstScreen = [start] {
        app::ScreenEnvironment& env = app::screenEnvironment();
        env.startFolder = start;
        env.sounds = {app::systems().sound.get(), app::globalSettings().soundOn, start.subfolder("sounds")};
        app::LoginScreen screen;
        (void)screen.run();
    };
    return app::runProgram(parts);
}
