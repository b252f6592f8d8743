// quarvelind-matchdriver: one machine of a networked match for tests, without a display,
// sound or input devices. The program starts as it does for a player (settings, language,
// the systems, the shared data of the data folder) on the null and recording backends, then
// runs the waiting room in host or join mode on the given port, and the match it starts on
// real sockets. See driverUsage for the options and the exit status.

#include <cstdio>
#include <memory>
#include <span>

#include "app/bitmap_fonts.h"
#include "app/frame_pacer.h"
#include "app/program.h"
#include "app/settings.h"
#include "engine/gui/texture_font.h"
#include "engine/sys/rand15.h"
#include "platform/audio/null_audio_device.h"
#include "platform/gfx/recording_device.h"
#include "platform/input/scripted_input_backend.h"
#include "platform/registry/store.h"
#include "platform/window/app_window.h"
#include "platform/window/event_pump.h"
#include "platform/window/message_box.h"
#include "tools/matchdriver/driver_room.h"
#include "tools/matchdriver/driver_run.h"

namespace {

constexpr std::int32_t kWidth = 640;
constexpr std::int32_t kHeight = 480;

// The stick the own aircraft is flown with: every axis, the slider included.
input::ScriptedInputBackend::Joystick scriptedJoystick() {
    input::ScriptedInputBackend::Joystick stick;
    stick.info.productName = "Scripted stick";
    stick.info.instanceName = "Scripted stick";
    stick.info.axisCount = input::kJoystickAxisCount;
    stick.info.buttonCount = 8;
    stick.info.hasAxis.fill(true);
    return stick;
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    const auto options = matchdriver::parseDriverOptions(std::span<char* const>(argv + 1, argv + argc), error);
    if (!options) {
        std::fprintf(stderr, "%s\n%s", error.c_str(), matchdriver::driverUsage(argv[0]).c_str());
        return 2;
    }
    matchdriver::DriverRun run(*options);
    if (!run.log.open(options->logFile)) {
        std::fprintf(stderr, "cannot write %s\n", options->logFile.c_str());
        return 2;
    }
    sys::srand15(options->seed);

    registry::MemoryStore store;
    window::ScriptedEventPump pump;
    window::ScriptedMessageBoxes boxes;
    app::FramePacer pacer;
    app::ProgramParts parts;
    parts.startFolder = sys::ContentFolder(options->dataFolder);
    parts.settingsStore = &store;
    parts.desktopSize = [](std::int32_t& w, std::int32_t& h) {
        w = kWidth;
        h = kHeight;
        return true;
    };
    parts.makeWindow = [](const std::string&, const window::Rect& outer) -> std::unique_ptr<window::AppWindow> {
        auto made = std::make_unique<window::FakeAppWindow>(kWidth, kHeight);
        made->place(outer);
        return made;
    };
    parts.pump = &pump;
    parts.boxes = &boxes;
    parts.pacer = &pacer;
    parts.systems.inputBackend = [&run] {
        auto backend = std::make_unique<input::ScriptedInputBackend>();
        backend->attachJoystick(scriptedJoystick());
        run.input = backend.get();
        return backend;
    };
    parts.systems.audioDevice = [] { return std::make_unique<audio::NullAudioDevice>(); };
    parts.systems.graphicsSystem = [] { return std::make_unique<gfx::RecordingSystem>(); };
    parts.systems.defaultFont = gui::makeDefaultTextureFont;
    const sys::ContentFolder start = parts.startFolder;
    parts.systems.rendererReady = [start](render::Renderer& r) { app::loadBitmapFonts(r, start); };
    parts.runFirstScreen = [&run] {
        // The own aircraft is flown from the scripted joystick, the first joystick controller.
        app::globalSettings().singlePilot.controller = app::kFirstJoystickController;
        std::unique_ptr<matchdriver::DriverRoom> room = matchdriver::makeDriverRoom(run);
        (void)room->run();
    };
    const int status = app::runProgram(parts);
    run.log.close();
    if (status != 0) return status;
    return run.succeeded() ? 0 : 3;
}
