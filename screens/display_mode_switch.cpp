// The display screen's switch between windowed and full-screen use. The graphics host
// builds every device from the settings, so a mode on trial is written into them for the
// rebuild and taken out again when it is declined or fails: afterwards the settings hold a
// display choice only once it has been kept.

#include "app/language_entries.h"
#include "app/language_table.h"
#include "app/message_screen.h"
#include "app/process_flags.h"
#include "app/services.h"
#include "app/startup_rules.h"
#include "engine/input/input_engine.h"
#include "engine/render/renderer.h"
#include "platform/base/log.h"
#include "platform/window/app_window.h"
#include "screens/display_screen.h"
#include "screens/timed_confirm_screen.h"

namespace screens {

namespace {

// What a trial rebuild changes in the settings.
struct DisplayFields {
    bool windowed;
    std::int32_t displayModeIndex;
    bool immediatePresentation;
};

void putDisplayFields(app::Settings& s, const DisplayFields& f) {
    s.windowed = f.windowed;
    s.displayModeIndex = f.displayModeIndex;
    s.immediatePresentation = f.immediatePresentation;
}

}  // namespace

std::int32_t DisplayScreen::askToKeepMode(const std::string& question, std::uint32_t limitMs) {
    TimedConfirmScreen prompt(question, limitMs);
    return prompt.run();
}

void DisplayScreen::tellModeFailed(const std::string& text) {
    app::MessageScreen message(text);
    (void)message.run();
}

void DisplayScreen::setWindowedStyle() {
    window::AppWindow* w = app::services().window;
    if (w != nullptr) w->applyStyle(app::windowedStyle());
    app::loopFlags().appActive = true;
    reset();
    if (w != nullptr) {
        // The window layer places a frame only by its size; the frame keeps its corner.
        w->setOuterSize(w->screenWidth() * 5 / 6, w->screenHeight() * 5 / 6);
    }
}

void DisplayScreen::setFullscreenStyle() {
    if (window::AppWindow* w = app::services().window; w != nullptr) w->applyStyle(window::kFullScreenStyle);
    app::loopFlags().appActive = true;
    reset();
}

void DisplayScreen::applyDisplayMode() {
    app::Settings& s = app::globalSettings();
    if (windowedOn && s.windowed) return;
    // Full screen in a mode the adapter does not offer is never tried.
    if (!windowedOn && chosenMode < 0) return;
    const bool oldWindowed = s.windowed;
    s.windowed = windowedOn;
    app::loopFlags().appActive = false;
    release();
    if (windowedOn) {
        // Back to a window needs no confirmation: the player can always see it.
        setWindowedStyle();
        storeDisplayChoice();
    } else {
        switchToFullScreen(oldWindowed);
    }
    app::loopFlags().appActive = true;
}

void DisplayScreen::switchToFullScreen(bool oldWindowed) {
    app::Settings& s = app::globalSettings();
    const DisplayFields before{oldWindowed, s.displayModeIndex, s.immediatePresentation};
    putDisplayFields(s, {false, chosenMode, immediateOn});
    if (window::AppWindow* w = app::services().window; w != nullptr) w->applyStyle(window::kFullScreenStyle);
    app::GraphicsHost* host = app::services().graphics;
    if (host != nullptr) host->recreate();
    if (app::loopFlags().quitRequested) {
        // Not even a window could be made; the program is ending and has said why.
        putDisplayFields(s, before);
        return;
    }
    // The host goes on in a window when the full-screen device cannot be made.
    const bool madeFullScreen = host != nullptr && host->hasDevice() && !s.windowed;
    if (!madeFullScreen) {
        qxlog::write(qxlog::Level::Warning, "display", "full-screen mode %d could not be set", chosenMode);
        putDisplayFields(s, before);
        restoreDisplay(oldWindowed);
        release();
        tellModeFailed(app::languageTable().entry(app::lang::kDisplayModeFailed));
        (void)load();
        return;
    }
    app::loopFlags().appActive = true;
    const std::int32_t answer =
        askToKeepMode(app::languageTable().entry(app::lang::kKeepDisplayMode), kKeepModeLimitMs);
    if (answer == TimedConfirmScreen::kYes) {
        storeDisplayChoice();
        return;
    }
    // No, Escape or no answer in time: exactly the display there was.
    putDisplayFields(s, before);
    restoreDisplay(oldWindowed);
}

void DisplayScreen::restoreDisplay(bool oldWindowed) {
    if (oldWindowed) {
        setWindowedStyle();
    } else {
        setFullscreenStyle();
    }
}

void DisplayScreen::storeDisplayChoice() {
    app::Settings& s = app::globalSettings();
    s.windowed = windowedOn;
    s.immediatePresentation = immediateOn;
    s.displayModeIndex = chosenMode;
    s.displayWidth = listedWidth(sizeAt);
    s.displayHeight = listedHeight(sizeAt);
    s.displayFormat = mode.format;
    s.displayRefreshHz = listedRate(refreshAt);
    storeQualityOptions();
    // The new device may allow less than the old one.
    if (const render::Renderer* r = app::currentRenderer(); r != nullptr && r->graphicsSystem() != nullptr) {
        app::clampQualityToCaps(app::queryGraphicsCaps(*r->graphicsSystem(), r->deviceCaps(), r->backBufferFormat()),
                                s);
    }
    begin();
    reset();
}

}  // namespace screens
