#pragma once
// Chooses the controller that flies the player's aircraft (0 keyboard, 1 the serial
// interface on COM1, 5 the transmitter port, 6 + j joystick j) and sets up its record:
// which axis drives each of the four flight channels, inverted axes, smoothing, and a
// calibration in two steps (centre, then both ends of every axis). The eight axes show
// live as bars. Run returns the chosen controller after OK, -1 after Escape; only OK
// stores, and only the record of the controller shown. Construct, run, delete. Main
// thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "app/screen.h"
#include "engine/gui/button.h"
#include "engine/gui/check_box.h"
#include "engine/gui/radio_group.h"
#include "engine/gui/text_label.h"
#include "engine/input/controller_record.h"
#include "platform/input/input_backend.h"
#include "platform/ppm/pulse_device.h"
#include "screens/controller_calibration.h"

namespace screens {

class ControllerScreen : public app::Screen {
public:
    enum CalibrationState : int { kIdle = 0, kTakingCentre = 1, kTakingRange = 2 };
    // The choice rows in the order they stand: throttle, elevator, aileron, rudder; then
    // the row of invert boxes.
    static constexpr std::array<int, 4> kRowChannels{1, 3, 4, 2};
    static constexpr int kInvertRow = 4;
    static constexpr int kBoxRows = 5;
    static constexpr std::uint32_t kBarColour = 0xFF0000FFu;

    // The transmitter port is opened through `pulseOpener`.
    explicit ControllerScreen(std::int32_t controller,
                              ppm::PulseDeviceOpener& pulseOpener = ppm::deviceFileOpener());
    ~ControllerScreen() override;

    [[nodiscard]] Status load() override;
    void release() override;
    void begin() override;
    void poll() override;
    void keys() override;
    void update() override;
    void render() override;

    // The working record of this frame from the shown device (for the keyboard: from the
    // held keys of the channel actions), smoothed where it asks for it, and the bars.
    void readLiveAxes();
    void autoCentreAxes();
    void resetUnmovedAxes();

    [[nodiscard]] std::int32_t controller() const { return shown; }
    [[nodiscard]] std::int32_t appliedController() const { return applied; }
    [[nodiscard]] int calibrationState() const { return state; }
    [[nodiscard]] int shownCalibrationState() const { return stateShown; }
    [[nodiscard]] const input::ControllerRecord& workingRecord() const { return working; }
    [[nodiscard]] const AxisRanges& calibrationRanges() const { return ranges; }
    // 0 outside 0..7.
    [[nodiscard]] int barValueOf(int axis) const;
    // The axis chosen for row 0..3 (kRowChannels), -1 for none.
    [[nodiscard]] int channelChoice(int row) const;
    [[nodiscard]] const std::string& deviceName() const { return name; }
    [[nodiscard]] gui::Button* calibrateButton() const { return calibrate.get(); }
    [[nodiscard]] gui::Button* previousArrow() const { return previous.get(); }
    [[nodiscard]] gui::Button* nextArrow() const { return next.get(); }
    [[nodiscard]] gui::Button* helpButton() const { return help.get(); }
    [[nodiscard]] gui::TextLabel* deviceLabel() const { return deviceText.get(); }
    [[nodiscard]] gui::TextLabel* statusLabel() const { return status.get(); }
    // Null outside rows 0..4 and axes 0..7.
    [[nodiscard]] gui::CheckBox* axisBox(int row, int axis) const;
    [[nodiscard]] gui::RadioGroup* rowGroup(int row) const;
    [[nodiscard]] gui::RadioGroup* smoothingGroup() const { return smoothing.get(); }

protected:
    // Two channels chose one axis: the text shown, the screen released meanwhile.
    virtual void tellAxisShared(const std::string& text);

private:
    void makeWidgets();
    void showRecordInWidgets();
    void readWidgets();
    void followController();
    void switchDevice();
    void nameDevice();
    void followCalibrationState();
    void measureRange();
    void applyCalibration();
    void stepNext();
    void stepPrevious();
    void storeIfChannelsDiffer();
    void drawBars(render::Renderer& renderer) const;
    void readKeyboardChannels();
    [[nodiscard]] int rawAxis(int axis) const;
    [[nodiscard]] bool isSerial(std::int32_t c) const;

    ppm::PulseDeviceOpener& opener;
    input::JoystickInfo deviceInfo;
    std::unique_ptr<gui::Button> calibrate;
    std::unique_ptr<gui::Button> previous;
    std::unique_ptr<gui::Button> next;
    std::unique_ptr<gui::TextLabel> deviceText;
    std::unique_ptr<gui::Button> help;
    std::unique_ptr<gui::TextLabel> status;
    std::array<std::array<std::unique_ptr<gui::CheckBox>, input::kAxisCount>, kBoxRows> boxes;
    std::array<std::unique_ptr<gui::CheckBox>, 2> smoothingBoxes;  // off, on
    std::array<std::unique_ptr<gui::RadioGroup>, 4> rowGroups;
    std::unique_ptr<gui::RadioGroup> smoothing;
    std::int32_t shown;
    std::int32_t applied = -1;   // the device opened for, -1 after load
    std::int32_t recordOf = -1;  // whose record the working record holds
    std::array<int, input::kAxisCount> bars{};
    AxisRanges ranges;
    int state = kIdle;
    int stateShown = kIdle;
    input::ControllerRecord previousRecord;
    input::ControllerRecord working;
    std::array<int, 4> choices{};
    std::string name;
};

}  // namespace screens
