/*
 * Lets the player rebind actions on a private copy of the settings, which replaces the global ones
 * when OK is clicked. begin fills the copy and opens the transmitters, load lays out one row per
 * action, and run closes the transmitters at the end. On each poll the controller records in the
 * copy move on by one reading, keeping the previous one. In keys, a click on a row starts a
 * capture, and later calls look for a key, button, hat or axis crossing until finishCapture stores
 * it. captureAt holds the row being captured, or kNoRow.
 */
#include "screens/key_config_screen.h"

#include "app/language_entries.h"
#include "app/language_table.h"
#include "app/services.h"
#include "engine/input/input_engine.h"
#include "engine/input/transmitters.h"
#include "engine/render/renderer.h"
#include "screens/binding_texts.h"
#include "screens/language_entries.h"

namespace screens {

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
constexpr std::uint32_t kGreyedLabel = 0xEE555555u;
constexpr std::uint32_t kLabelColour = 0xFFEEEEEEu;
constexpr std::uint32_t kHighlightColour = 0x77FFFFFFu;
// With the rows in action order, the first column holds exactly actions 0 to 7, the channel
// actions that disableAxisRows may take over.
constexpr int kFirstColumnRows = 8;
constexpr int kLastChannelAction = 7;
constexpr int kButtonCount = input::kJoystickButtonCount;

// Row y in screen fractions: one line per row, one more before each row with a gap.
float rowY(int line) { return static_cast<float>(0.27 + 0.035 * line); }

}  // namespace

KeyConfigScreen::KeyConfigScreen(ppm::PulseDeviceOpener& pulseOpener)
    : opener(pulseOpener), copy(std::make_unique<app::Settings>()) {
    backgroundName = ".\\blankscreen.jpg";
    hoverStyle = true;
}

KeyConfigScreen::~KeyConfigScreen() { KeyConfigScreen::release(); }

gui::Button* KeyConfigScreen::bindingButton(int row) const {
    return row >= 0 && row < kRowPlaces ? bindingButtons[static_cast<std::size_t>(row)].get() : nullptr;
}

gui::Button* KeyConfigScreen::actionLabel(int row) const {
    return row >= 0 && row < kRowPlaces ? actionLabels[static_cast<std::size_t>(row)].get() : nullptr;
}

// ---- begin, load, release, run --------------------------------------------------------------

void KeyConfigScreen::begin() {
    Screen::begin();
    // Edits go to this copy, so leaving by Cancel or Escape needs no undo.
    app::assignSettings(*copy, app::globalSettings());
    // No input moved before the screen opened: nothing crosses on the first frame.
    copy->previousControllers = copy->controllers;
    input::openTransmitters(input::transmitterPlaces(), app::transmitterDevicePaths(app::globalSettings()), opener);
}

Status KeyConfigScreen::load() {
    if (const Status s = Screen::load(); s != S_OK) return s;
    render::Renderer* r = app::currentRenderer();
    input::InputEngine* in = app::services().input;
    const app::LanguageTable& texts = app::languageTable();
    if (gui::TextLabel* title = titleLabel(); title != nullptr) {
        title->setText("Configure Keys");
        title->setTextColours(kWhite, 0xFF333333u);
        title->setTextScale(1.35f);
        // Centred from the title's width, so text and scale are set first.
        title->setPosition(0.5f - title->width() / 2.0f, 0.19f);
    }
    captureAt = kNoRow;
    defaults = std::make_unique<gui::Button>(texts.entry(lang::kDefaults).c_str(), 0.1f, 0.72f, 0.16f, 0.06f, r,
                                             buttonTexture(), in);
    if (okButton() != nullptr) okButton()->setPosition(0.7f, 0.72f);
    if (backButton() != nullptr) {
        backButton()->setPosition(0.45f, 0.72f);
        backButton()->setText(texts.entry(lang::kCancel).c_str());
    }
    // The row-to-action table has to be filled before the layout, which looks up each row's texts
    // through it.
    initBindingRows();
    layoutBindingRows();
    highlight = std::make_unique<gui::ScreenElement>(0.0f, 0.0f, 0.1f, 0.1f, r, blackTexture(), in);
    return S_OK;
}

void KeyConfigScreen::release() {
    // Widgets first: they point at the base's pictures.
    defaults.reset();
    highlight.reset();
    for (auto& b : bindingButtons) b.reset();
    for (auto& l : actionLabels) l.reset();
    // No rows and no capture until a load lays them out again.
    rows = 0;
    captureAt = kNoRow;
    Screen::release();
}

std::int32_t KeyConfigScreen::run() {
    const std::int32_t r = Screen::run();
    // Closes here what begin opened, whichever way the screen was left.
    input::closeTransmitters(input::transmitterPlaces());
    return r;
}

// ---- rows ------------------------------------------------------------------------------------

void KeyConfigScreen::initBindingRows() {
    for (int i = 0; i < app::kActionCount; ++i) rowActions[static_cast<std::size_t>(i)] = i;
}

void KeyConfigScreen::layoutBindingRows() {
    for (auto& b : bindingButtons) b.reset();
    for (auto& l : actionLabels) l.reset();
    gapBefore.fill(false);
    rows = app::kActionCount;
    // The chat row stands apart from the view rows above it.
    gapBefore[15] = true;
    render::Renderer* r = app::currentRenderer();
    input::InputEngine* in = app::services().input;
    int gaps = 0;
    for (int row = 0; row < rows; ++row) {
        const bool second = row >= kFirstColumnRows;
        // Gaps are counted per column, so one in the first does not push the second down.
        if (row == kFirstColumnRows) gaps = 0;
        if (gapBefore[static_cast<std::size_t>(row)]) ++gaps;
        const int line = (second ? row - kFirstColumnRows : row) + gaps;
        const float y = rowY(line);
        auto& binding = bindingButtons[static_cast<std::size_t>(row)];
        auto& label = actionLabels[static_cast<std::size_t>(row)];
        // The action label begins 0.15 to the right of the binding and lies partly over it. Clicks
        // are read from the binding button, never from the label.
        binding = std::make_unique<gui::Button>("", second ? 0.56f : 0.12f, y, 0.35f, 0.03f, r, nullptr, in);
        label = std::make_unique<gui::Button>("", second ? 0.71f : 0.27f, y, 0.25f, 0.03f, r, nullptr, in);
        binding->setTextAlign(gui::align::Centre, gui::align::Left);
        label->setTextAlign(gui::align::Centre, gui::align::Left);
        showRowTexts(row);
    }
    // Has to follow showRowTexts, which would otherwise put the key names back over "Controller".
    disableAxisRows();
}

void KeyConfigScreen::showRowTexts(int row) {
    gui::Button* binding = bindingButton(row);
    gui::Button* label = actionLabel(row);
    if (binding == nullptr || label == nullptr) return;
    const int action = rowActions[static_cast<std::size_t>(row)];
    const app::KeyBinding& bound = copy->keyBindings[static_cast<std::size_t>(action)];
    binding->setText(bindingText(bound.kind, bound.code).c_str());
    label->setText(actionName(action).c_str());
}

// Marks the rows of actions the chosen controller flies itself. With the keyboard chosen nothing
// changes. A joystick with at most two axes takes over actions 0 and 1 only in the sense of the
// next loop's test, which leaves rows whose action is above 7 alone in any case.
void KeyConfigScreen::disableAxisRows() {
    // The controller comes from the global settings, not from the copy being edited.
    const std::int32_t controller = app::globalSettings().singlePilot.controller;
    if (controller == app::kKeyboardController) return;
    const input::InputEngine* in = app::services().input;
    // A stick with only two axes flies the aileron and elevator: the throttle stays on keys.
    const bool twoAxisStick = controller >= app::kFirstJoystickController && in != nullptr &&
                              in->joystickAxisCount(controller - app::kFirstJoystickController) <= 2;
    for (int row = 0; row < rows; ++row) {
        const int action = rowActions[static_cast<std::size_t>(row)];
        if (action > kLastChannelAction) continue;
        if (twoAxisStick && action <= 1) continue;
        if (gui::Button* binding = bindingButton(row); binding != nullptr) {
            binding->setText("Controller");
            binding->setVisible(false);
        }
    }
}

// ---- poll ------------------------------------------------------------------------------------

void KeyConfigScreen::poll() {
    Screen::poll();
    input::InputEngine* in = app::services().input;
    if (in != nullptr) {
        // The joysticks are polled before their axes are copied into the records below.
        for (int j = 0; j < in->joystickCount(); ++j) (void)in->pollJoystick(j);
    }
    readTransmitterRecords();
}

void KeyConfigScreen::readTransmitterRecords() {
    const input::InputEngine* in = app::services().input;
    input::TransmitterPlaces& places = input::transmitterPlaces();
    // The keyboard's record (0) is the flight screen's to write, not this screen's.
    for (int c = app::kFirstSerialController; c < app::kControllerCount; ++c) {
        const auto at = static_cast<std::size_t>(c);
        input::ControllerRecord& current = copy->controllers[at];
        // Shifted before the new reading, and also for a place without a device. There both
        // records become equal, so an old crossing is not reported again on the next frame.
        copy->previousControllers[at] = current;
        if (c < app::kTransmitterPortController) {
            // Serial controllers are numbered from 1 and their places from 0, hence the
            // subtraction; captureBinding uses the same relation.
            input::SerialTransmitter* serial = places.serial[static_cast<std::size_t>(c - 1)].get();
            if (serial == nullptr) continue;
            (void)serial->readSerialTransmitter();
            for (int a = 0; a < input::kAxisCount; ++a) current.setRawAxis(a, serial->serialChannel(a));
        } else if (c == app::kTransmitterPortController) {
            if (places.port == nullptr) continue;
            (void)places.port->readTransmitterPort();
            places.port->feedControllerRecord(current);
        } else {
            const int j = c - app::kFirstJoystickController;
            if (in == nullptr || j >= in->joystickCount()) continue;
            for (int a = 0; a < input::kAxisCount; ++a) current.setRawAxis(a, in->joystickAxis(j, a));
        }
    }
}

// ---- keys ------------------------------------------------------------------------------------

void KeyConfigScreen::keys() {
    // Escape is the base's: one click, the screen done, the copy dropped.
    Screen::keys();
    if (done) return;
    if (backButton() != nullptr && backButton()->wasClicked()) {
        app::playClickSound();
        done = true;
        return;
    }
    if (okButton() != nullptr && okButton()->wasClicked()) {
        app::playClickSound();
        // The one place where the edited copy reaches the global settings.
        app::assignSettings(app::globalSettings(), *copy);
        done = true;
        return;
    }
    if (defaults != nullptr && defaults->wasClicked()) {
        app::playClickSound();
        // Changes the copy only, so Cancel still discards it. All texts are rewritten first and
        // the controller rows marked again afterwards.
        app::defaultKeyBindings(*copy);
        for (int row = 0; row < rows; ++row) showRowTexts(row);
        disableAxisRows();
    }
    if (captureAt == kNoRow) {
        startCaptureOnClick();
        // Returning here keeps the frame of the click out of the capture; inputs are looked at
        // from the next call on.
        return;
    }
    std::int32_t kind = 0;
    std::int32_t code = 0;
    if (captureBinding(kind, code)) finishCapture(kind, code);
}

void KeyConfigScreen::startCaptureOnClick() {
    int clicked = kNoRow;
    for (int row = 0; row < rows; ++row) {
        // If several rows report a click in the same frame, the last one is taken.
        if (gui::Button* b = bindingButton(row); b != nullptr && b->wasClicked()) clicked = row;
    }
    if (clicked == kNoRow) return;
    captureAt = clicked;
    bindingButton(clicked)->setText(app::languageTable().entry(lang::kPressKey).c_str());
    actionLabel(clicked)->setText("");
    // The other rows and the defaults button are hidden for the length of the capture;
    // finishCapture brings them back.
    for (int row = 0; row < rows; ++row) {
        if (row == clicked) continue;
        bindingButton(row)->setVisible(false);
        actionLabel(row)->setVisible(false);
        actionLabel(row)->setTextColours(kGreyedLabel, 0);
    }
    if (defaults != nullptr) defaults->setVisible(false);
}

void KeyConfigScreen::finishCapture(std::int32_t kind, std::int32_t code) {
    // The row is translated to its action before storing. Other rows keep their bindings, so one
    // input can serve several actions.
    copy->keyBindings[static_cast<std::size_t>(rowActions[static_cast<std::size_t>(captureAt)])] = {kind, code};
    for (int row = 0; row < rows; ++row) {
        bindingButton(row)->setVisible(true);
        actionLabel(row)->setVisible(true);
        actionLabel(row)->setTextColours(kWhite, 0);
    }
    if (defaults != nullptr) defaults->setVisible(true);
    // Everything was just made visible, so the controller rows have to be hidden again. The
    // captured row's texts come last and replace the prompt and the emptied label; captureAt is
    // still needed for that and is cleared afterwards.
    disableAxisRows();
    showRowTexts(captureAt);
    captureAt = kNoRow;
}

// True only for the step from below the threshold to it or above, between two successive readings.
// A stick or slider resting beyond the threshold is therefore not captured until it drops below
// and rises again.
bool KeyConfigScreen::axisCrossedUp(int controller, int axis) const {
    const auto at = static_cast<std::size_t>(controller);
    return copy->controllers[at].axisValue(axis) >= kAxisCaptureValue &&
           copy->previousControllers[at].axisValue(axis) < kAxisCaptureValue;
}

// Takes the first input found, in a fixed order: keys, then for each joystick its buttons, hats
// and axes, then the serial transmitters, then the port. When nothing is found, kind and code are
// left untouched.
bool KeyConfigScreen::captureBinding(std::int32_t& kind, std::int32_t& code) {
    const input::InputEngine* in = app::services().input;
    // Code of a device input: its index in the second byte, its controller in the first.
    auto take = [&](std::int32_t k, int index, int controller) {
        kind = k;
        // Button 3 on controller 5 gives 3 * 256 + 5 = 773. The controller number has to stay
        // below 256 to be separable again.
        code = index * 256 + controller;
        return true;
    };
    if (in != nullptr) {
        for (const int key : captureKeyOrder()) {
            if (in->isKeyPressed(key)) {
                kind = app::kBindKey;
                // A key has no controller part; its code is the key number itself.
                code = key;
                return true;
            }
        }
        for (int j = 0; j < in->joystickCount(); ++j) {
            const int controller = app::kFirstJoystickController + j;
            for (int b = 0; b < kButtonCount; ++b) {
                if (in->joystickButtonPressed(j, b)) return take(app::kBindButton, b, controller);
            }
            for (int h = 0; h < input::kPovCount; ++h) {
                if (in->povPressed(j, h)) return take(app::kBindHat, h, controller);
            }
            for (int a = 0; a < input::kAxisCount; ++a) {
                if (axisCrossedUp(controller, a)) return take(app::kBindAxis, a, controller);
            }
        }
    }
    const input::TransmitterPlaces& places = input::transmitterPlaces();
    for (int n = 1; n <= input::kSerialPlaces; ++n) {
        const input::SerialTransmitter* serial = places.serial[static_cast<std::size_t>(n - 1)].get();
        if (serial == nullptr) continue;
        for (int i = 0; i < input::kAxisCount; ++i) {
            // Switch and axis are tested in pairs by index, so axis 0 comes before switch 1.
            if (serial->serialSwitchPressed(i)) return take(app::kBindButton, i, n);
            if (axisCrossedUp(n, i)) return take(app::kBindAxis, i, n);
        }
    }
    // The port's record is read whether or not the port opened.
    for (int a = 0; a < input::kAxisCount; ++a) {
        if (axisCrossedUp(app::kTransmitterPortController, a)) return take(app::kBindAxis, a, app::kTransmitterPortController);
    }
    return false;
}

// ---- render ----------------------------------------------------------------------------------

void KeyConfigScreen::render() {
    Screen::render();
    render::Renderer* r = app::currentRenderer();
    // Also covers a renderer that has no device at the moment; the rows are then skipped for this
    // frame.
    if (r == nullptr || r->device() == nullptr) return;
    if (defaults != nullptr) app::drawButtonState(*this, *defaults);
    for (int row = 0; row < rows; ++row) {
        gui::Button* binding = bindingButton(row);
        gui::Button* label = actionLabel(row);
        if (binding == nullptr || label == nullptr) continue;
        // One highlight element serves all rows and is moved to the one under the mouse. It is
        // drawn before the texts so that they lie on top, and it reaches 0.02 further left while
        // its right edge matches the button's.
        if (binding->isVisible() && binding->isMouseOver() && highlight != nullptr) {
            highlight->setPosition(binding->x() - 0.02f, binding->y());
            highlight->setSize(binding->width() + 0.02f, binding->height());
            (void)highlight->draw(r, kHighlightColour);
        }
        app::drawButton(*binding);
        (void)label->draw(r, kLabelColour);
    }
}

}  // namespace screens
