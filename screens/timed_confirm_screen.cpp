/*
 * Asks a question on a panel with two buttons of its own and gives up after a time limit. load
 * builds the elements and takes the start time, keys passes a button click to answer, and update
 * compares the elapsed time with the limit. Both ways end by setting the inherited result and
 * done.
 */
#include "screens/timed_confirm_screen.h"

#include "app/language_entries.h"
#include "app/language_table.h"
#include "app/services.h"
#include "engine/sys/clock.h"

namespace screens {

TimedConfirmScreen::TimedConfirmScreen(std::string_view question, std::uint32_t timeLimitMs)
    : questionText(question.substr(0, kMaxQuestionLength)), limitMs(timeLimitMs) {
    showOk = false;
    showBack = false;
    hoverStyle = true;
    backgroundName = ".\\blankscreen_lowres.jpg";
}

TimedConfirmScreen::~TimedConfirmScreen() { TimedConfirmScreen::release(); }

Status TimedConfirmScreen::load() {
    // Nothing is built when the base fails to load; keys and render allow for null elements.
    if (const Status s = Screen::load(); s != S_OK) return s;
    render::Renderer* r = app::currentRenderer();
    input::InputEngine* in = app::services().input;
    const app::LanguageTable& texts = app::languageTable();
    titleLabel()->setText("");
    yes = std::make_unique<gui::Button>(texts.entry(app::lang::kYes).c_str(), 0.6f, 0.6f, 0.2f, 0.075f, r,
                                        buttonTexture(), in);
    no = std::make_unique<gui::Button>(texts.entry(app::lang::kNo).c_str(), 0.2f, 0.6f, 0.2f, 0.075f, r,
                                       buttonTexture(), in);
    label = std::make_unique<gui::TextLabel>(questionText.c_str(), 0.2f, 0.2f, 0.6f, 0.5f, r, in);
    panel = std::make_unique<gui::ScreenElement>(0.0f, 0.18f, 1.0f, 0.64f, r, blackTexture(), in);
    // Taken last, so the time spent building the elements does not count against the player.
    startMs = sys::timeMs();
    sinceStartMs = 0;
    return S_OK;
}

void TimedConfirmScreen::release() {
    no.reset();
    yes.reset();
    label.reset();
    panel.reset();
    Screen::release();
}

void TimedConfirmScreen::answer(std::int32_t value) {
    app::playClickSound();
    result = value;
    done = true;
}

void TimedConfirmScreen::keys() {
    Screen::keys();
    // Escape is the base's: it closes with its click and the answer still no.
    if (done) return;
    if (yes && yes->wasClicked()) {
        answer(kYes);
    } else if (no && no->wasClicked()) {
        answer(kNo);
    }
}

void TimedConfirmScreen::update() {
    Screen::update();
    // Only a time past the limit ends the question: with a limit of 15000, 15000 ms still waits
    // and 15001 ms answers no.
    sinceStartMs = sys::elapsedMs(startMs, sys::timeMs());
    // Silently: nobody pressed anything.
    if (sinceStartMs > limitMs) {
        result = kNo;
        done = true;
    }
}

void TimedConfirmScreen::render() {
    Screen::render();
    render::Renderer* r = app::currentRenderer();
    if (r == nullptr) return;
    // Drawn first so that it lies behind the buttons and the question.
    if (panel) (void)panel->draw(r, 0x99FFFFFFu);
    if (yes) app::drawButtonState(*this, *yes);
    if (no) app::drawButtonState(*this, *no);
    if (label) (void)label->draw(r, 0xFFFFFFFFu);
}

}  // namespace screens
