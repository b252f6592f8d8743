#include "app/program.h"

#include "app/language_entries.h"
#include "app/language_table.h"
#include "app/message_screen.h"
#include "app/screen.h"
#include "app/process_flags.h"
#include "app/services.h"
#include "app/settings.h"
#include "app/settings_storage.h"
#include "app/startup_data.h"
#include "app/startup_rules.h"
#include "app/window_proc.h"
#include "engine/sound/sound_calls.h"
#include "engine/sys/clock.h"
#include "engine/sys/rand15.h"
#include "platform/base/log.h"
#include "platform/window/instance_lock.h"
#include "platform/window/message_box.h"

namespace app {

namespace {
constexpr int kStartFailed = 1;

// Shown when no language file loads, so it cannot come from one.
constexpr const char* kNoLanguageText =
    "No language file could be read from the \"languages\" folder beside the program.\n"
    "The program cannot start without one.";

void sayWithoutLanguage(const ProgramParts& p) {
    qxlog::write(qxlog::Level::Error, "app", "no language file could be read from %s",
                 p.startFolder.pathForNotice("languages").c_str());
    if (p.boxes != nullptr) {
        (void)p.boxes->show("Quarvelind", kNoLanguageText, window::BoxButtons::Ok, window::BoxIcon::Stop);
    }
}

void forgetServices() {
    services() = Services{};
    screenEnvironment() = ScreenEnvironment{};
}

int endFailedStart() {
    releaseStartupData();
    shutdownSystems();
    forgetServices();
    return kStartFailed;
}

sound::SoundContext soundContext(const ProgramParts& p) {
    return sound::SoundContext{systems().sound.get(), globalSettings().soundOn, p.startFolder.subfolder("sounds")};
}

bool anotherInstanceRuns(const ProgramParts& p, std::unique_ptr<window::InstanceLock>& lock) {
    if (p.instanceLockPath.empty()) return false;
    // A lock that cannot be made at all does not keep the program from running.
    return window::InstanceLock::acquire(p.instanceLockPath, lock) == window::InstanceLock::Result::HeldElsewhere;
}

std::unique_ptr<window::AppWindow> openWindow(const ProgramParts& p) {
    std::int32_t screenW = 0;
    std::int32_t screenH = 0;
    if (p.desktopSize && !p.desktopSize(screenW, screenH)) return nullptr;
    const window::Rect outer = chooseWindowRect(globalSettings(), screenW, screenH);
    return p.makeWindow ? p.makeWindow(languageTable().entry(lang::kTitle), outer) : nullptr;
}

void startTracking(window::AppWindow& w) {
    // The first size seen is no resize.
    WindowGeometry& g = windowGeometry();
    g.clientWidth = static_cast<std::int32_t>(w.clientWidth());
    g.clientHeight = static_cast<std::int32_t>(w.clientHeight());
    trackWindowSize();
}
}  // namespace

int runProgram(ProgramParts& p) {
    // The lock is a file, not a window looked up by its title, so it needs neither the
    // settings nor the language, and comes first: a second start leaves before it writes
    // anything, the log included.
    std::unique_ptr<window::InstanceLock> lock;
    if (anotherInstanceRuns(p, lock)) return 0;
    if (p.openLog) p.openLog();

    Settings& s = globalSettings();
    if (p.settingsStore != nullptr && !loadSettings(s, *p.settingsStore)) {
        qxlog::write(qxlog::Level::Warning, "app", "the settings could not all be read; the rest are defaults");
    }
    if (!loadProgramLanguage(p.startFolder)) {
        sayWithoutLanguage(p);
        return kStartFailed;
    }
    sys::initClock();
    sys::srand15(sys::timeMs() % 65536u);

    services().boxes = p.boxes;
    services().opener = p.opener;
    services().pump = p.pump;
    std::unique_ptr<window::AppWindow> win = openWindow(p);
    if (win == nullptr) return endFailedStart();
    services().window = win.get();
    win->applyStyle(windowedStyle());

    if (initSystems(*win, p.systems) != S_OK) return endFailedStart();
    startTracking(*win);
    StartupHooks hooks;
    hooks.loadBitmapFonts = p.loadBitmapFonts;
    // From here on notices are screens in the window, with the screens' folders and sounds.
    screenEnvironment().startFolder = p.startFolder;
    screenEnvironment().sounds = soundContext(p);
    screenEnvironment().pacer = p.pacer;
    hooks.showMessage = [](const std::string& text) {
        MessageScreen message(text);
        (void)message.run();
    };
    if (loadStartupData(p.startFolder, soundContext(p), hooks) != S_OK) return endFailedStart();

    if (p.runFirstScreen) p.runFirstScreen();

    releaseStartupData();
    shutdownSystems();
    if (s.windowed) {
        const window::Rect r = win->outerRect();
        s.windowX = r.x;
        s.windowY = r.y;
        s.windowWidth = r.width;
        s.windowHeight = r.height;
    }
    forgetServices();
    win.reset();
    if (p.settingsStore != nullptr && !saveSettings(s, *p.settingsStore)) {
        qxlog::write(qxlog::Level::Error, "app", "the settings could not be saved");
    }
    return 0;
}

}  // namespace app
