/*
 * Runs the options menu, where a click opens one settings screen at a time or ends the menu. The
 * key pass asks each button in turn and gives the child to one helper, which frees the menu's
 * resources, runs and deletes the child and loads the menu again. Only the controller screen's
 * result is used here.
 */
#include "screens/options_screen.h"

#include "app/services.h"
#include "app/settings.h"
#include "engine/render/renderer.h"
#include "screens/controller_screen.h"
#include "screens/display_screen.h"
#include "screens/key_config_screen.h"
#include "screens/sound_screen.h"

namespace screens {

namespace {

struct Place {
    float x;
    float y;
};
// Indexed by Choice, so the order must follow that enum; Back is the last place.
constexpr std::array<Place, OptionsScreen::kChoiceCount> kPlaces{
    {{0.264f, 0.345f}, {0.264f, 0.428f}, {0.576f, 0.345f}, {0.576f, 0.428f}, {0.419f, 0.554f}}};

}  // namespace

OptionsScreen::OptionsScreen() {
    backgroundName = ".\\optionsscreen.jpg";
    showOk = false;
    showBack = false;
}

OptionsScreen::~OptionsScreen() { OptionsScreen::release(); }

Status OptionsScreen::load() {
    // The buttons are built with the base's texture, so a failed base load returns before any is
    // made.
    if (const Status s = Screen::load(); s != S_OK) return s;
    if (titleLabel() != nullptr) titleLabel()->setText(nullptr);
    render::Renderer* r = app::currentRenderer();
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        // The picture carries the words.
        buttons[i] = std::make_unique<gui::Button>(kPlaces[i].x, kPlaces[i].y, 0.16f, 0.064f, r, buttonTexture(),
                                                   app::services().input);
    }
    return S_OK;
}

void OptionsScreen::release() {
    // Widgets first: they point at the base's pictures.
    for (auto& b : buttons) b.reset();
    Screen::release();
}

std::int32_t OptionsScreen::runChild(app::Screen& child) { return child.run(); }

std::int32_t OptionsScreen::openChild(std::unique_ptr<app::Screen> child) {
    app::playClickSound();
    release();
    // The child is still alive here and is deleted before the reload, so its resources and the
    // menu's are not held together.
    const std::int32_t r = runChild(*child);
    child.reset();
    // A menu that cannot load again shows what it can; Escape still closes it.
    (void)load();
    return r;
}

void OptionsScreen::keys() {
    // Escape is the base's: one click, the menu done.
    Screen::keys();
    if (done) return;
    // A null button counts as not clicked, which covers a menu whose reload failed after a child
    // closed.
    auto clicked = [this](Choice which) { return buttons[which] != nullptr && buttons[which]->wasClicked(); };
    app::Settings& s = app::globalSettings();
    if (clicked(kController)) {
        const std::int32_t chosen = openChild(std::make_unique<ControllerScreen>(s.singlePilot.controller));
        // An answer of -1 keeps the controller already set; any other value replaces it.
        if (chosen != -1) s.singlePilot.controller = chosen;
    }
    if (clicked(kKeys)) (void)openChild(std::make_unique<KeyConfigScreen>());
    if (clicked(kDisplay)) (void)openChild(std::make_unique<DisplayScreen>());
    if (clicked(kSound)) (void)openChild(std::make_unique<SoundScreen>());
    if (clicked(kBack)) {
        app::playClickSound();
        done = true;
    }
}

void OptionsScreen::render() {
    Screen::render();
    for (const auto& b : buttons) {
        if (b != nullptr) app::drawButton(*b);
    }
}

}  // namespace screens
