#pragma once
// Binds each of the 17 match actions to one input: a key, a joystick button, axis or hat,
// or a switch or channel of a transmitter interface. The screen works on a private copy of
// the settings: OK stores the whole copy, Back and Escape drop it, Defaults resets the
// copy's bindings. A clicked row waits for the next input of any device, so while it runs
// the screen polls every device itself and keeps the transmitter interfaces open. Construct,
// run, delete. Main thread only.

#include <array>
#include <cstdint>
#include <memory>

#include "app/screen.h"
#include "app/settings.h"
#include "engine/gui/button.h"
#include "engine/gui/screen_element.h"
#include "platform/ppm/pulse_device.h"

namespace screens {

class KeyConfigScreen : public app::Screen {
public:
    static constexpr int kRowPlaces = 20;
    static constexpr int kNoRow = -1;
    // An axis is taken when its calibrated value rises to this from below.
    static constexpr float kAxisCaptureValue = 500.0f;

    // The transmitter port is opened through `pulseOpener`.
    explicit KeyConfigScreen(ppm::PulseDeviceOpener& pulseOpener = ppm::deviceFileOpener());
    ~KeyConfigScreen() override;

    [[nodiscard]] Status load() override;
    void release() override;
    // Closes every transmitter interface once the loop has ended; the result is never set.
    [[nodiscard]] std::int32_t run() override;
    void begin() override;
    void poll() override;
    void keys() override;
    void render() override;

    // The first input that fired this frame, in the fixed order keys, joysticks, serial
    // interfaces, transmitter port; false when none did.
    [[nodiscard]] bool captureBinding(std::int32_t& kind, std::int32_t& code);
    // Row i shows action i.
    void initBindingRows();
    // Every row's binding button and action label made anew, then disableAxisRows.
    void layoutBindingRows();
    // Greys out the channel rows the selected controller drives itself.
    void disableAxisRows();

    [[nodiscard]] gui::Button* bindingButton(int row) const;
    [[nodiscard]] gui::Button* actionLabel(int row) const;
    [[nodiscard]] gui::Button* defaultsButton() const { return defaults.get(); }
    [[nodiscard]] gui::ScreenElement* highlightElement() const { return highlight.get(); }
    [[nodiscard]] const app::Settings& settingsCopy() const { return *copy; }
    [[nodiscard]] int captureRow() const { return captureAt; }
    [[nodiscard]] int rowCount() const { return rows; }

private:
    [[nodiscard]] bool hasRow(int row) const { return row >= 0 && row < rows; }
    void showRowTexts(int row);
    void startCaptureOnClick();
    void finishCapture(std::int32_t kind, std::int32_t code);
    void readTransmitterRecords();
    [[nodiscard]] bool axisCrossedUp(int controller, int axis) const;

    ppm::PulseDeviceOpener& opener;
    std::unique_ptr<gui::Button> defaults;
    std::unique_ptr<gui::ScreenElement> highlight;
    std::array<std::unique_ptr<gui::Button>, kRowPlaces> bindingButtons;
    std::array<std::unique_ptr<gui::Button>, kRowPlaces> actionLabels;
    std::unique_ptr<app::Settings> copy;
    int captureAt = kNoRow;
    std::array<int, app::kActionCount> rowActions{};
    std::array<bool, kRowPlaces> gapBefore{};
    int rows = 0;
};

}  // namespace screens
