/*
 * Shows one text on a panel with a button of its own, until a click or key sets done. load()
 * builds the elements anew and release() drops them, so the screen can go through a device rebuild
 * in the middle of its run.
 */
#include "app/message_screen.h"

#include "app/language_entries.h"
#include "app/language_table.h"
#include "app/services.h"
#include "engine/input/input_engine.h"

namespace app {

namespace {
constexpr int kEscape = 1;
constexpr int kReturn = 28;
constexpr int kKeypadEnter = 156;
}  // namespace

MessageScreen::MessageScreen(std::string_view text) : message(text.substr(0, kMaxTextLength)) {
    // The base's own buttons stay off; ownOk takes their place.
    showOk = false;
    showBack = false;
    backgroundName = ".\\blankscreen_lowres.jpg";
}

// The modal loop does not release a screen when it ends, so the elements go here at the latest.
MessageScreen::~MessageScreen() { MessageScreen::release(); }

Status MessageScreen::load() {
    if (const Status s = Screen::load(); s != S_OK) return s;
    render::Renderer* r = currentRenderer();
    input::InputEngine* in = services().input;
    titleLabel()->setText("");
    ownOk = std::make_unique<gui::Button>(languageTable().entry(lang::kOk).c_str(), 0.4f, 0.65f, 0.2f, 0.075f, r,
                                             buttonTexture(), in);
    label = std::make_unique<gui::TextLabel>(message.c_str(), 0.2f, 0.2f, 0.6f, 0.5f, r, in);
    panel = std::make_unique<gui::ScreenElement>(0.0f, 0.18f, 1.0f, 0.64f, r, blackTexture(), in);
    return S_OK;
}

// The elements go before the base's release, since they were given textures obtained from Screen.
// Resetting empty pointers is harmless, so it may run twice.
void MessageScreen::release() {
    ownOk.reset();
    label.reset();
    panel.reset();
    Screen::release();
}

void MessageScreen::keys() {
    Screen::keys();
    // Escape has already closed it with its click; one key, one click.
    if (done) return;
    const input::InputEngine* in = services().input;
    const bool clicked = ownOk && ownOk->wasClicked();
    const bool key = in != nullptr &&
                     (in->isKeyPressed(kEscape) || in->isKeyPressed(kReturn) || in->isKeyPressed(kKeypadEnter));
    if (clicked || key) {
        playClickSound();
        done = true;
    }
}

void MessageScreen::render() {
    Screen::render();
    render::Renderer* r = currentRenderer();
    // The order is the stacking: the panel covers the background, button and text lie on top.
    if (panel) (void)panel->draw(r, 0x99FFFFFFu);
    if (ownOk) drawButtonState(*this, *ownOk);
    if (label) (void)label->draw(r, 0xFFFFFFFFu);
}

}  // namespace app
