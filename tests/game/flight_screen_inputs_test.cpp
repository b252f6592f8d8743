#include <gtest/gtest.h>

#include <vector>

#include "engine/input/transmitters.h"
#include "game/flight_screen.h"
#include "tests/game/flight_screen_rig.h"

namespace {

using flighttest::FlightRig;
using flighttest::RecordingFlight;

constexpr int kSerial = 1;
constexpr int kPort = 5;
constexpr int kStick = 6;
constexpr int kAbsentStick = 7;

class ReadInputsTest : public FlightRig {
protected:
    // One frame's poll, with a fresh pulse ring of these widths waiting for the port.
    void poll(RecordingFlight& flight, std::uint64_t firstWidth) {
        pulses.queueStamps(screenstest::pulseStamps({firstWidth, 540, 540, 540, 540, 540, 540, 540}));
        flight.readInputs();
    }
    [[nodiscard]] static const input::ControllerRecord& record(int controller) {
        return app::globalSettings().controllers[static_cast<std::size_t>(controller)];
    }
    [[nodiscard]] static const input::ControllerRecord& previous(int controller) {
        return app::globalSettings().previousControllers[static_cast<std::size_t>(controller)];
    }
};

TEST_F(ReadInputsTest, EveryDeviceReachesItsControllerRecordThroughItsCalibration) {
    attachSticks(1, 4);
    app::Settings& s = app::globalSettings();
    s.controllers[kPort].smoothing = 0;  // the port is smoothed whatever its flag says
    s.controllers[kStick].smoothing = 1;
    s.controllers[kAbsentStick].setAxisValue(0, 700.0f);
    s.controllers[app::kKeyboardController].setAxisValue(3, 640.0f);
    RecordingFlight flight(pulses);
    ASSERT_EQ(flight.load(), S_OK);

    sticks.at(0)->setAxis(0, screenstest::sdlAxis(500));
    sticks.at(0)->setAxis(1, screenstest::sdlAxis(-1000));
    sendSerialFrame(0, 165);
    for (int i = 0; i < 400 && record(kSerial).axisValue(0) != 999.0f; ++i) {
        letBytesArrive();
        poll(flight, 560);
    }
    // Serial defaults: 75..165 around 120 on axes 0 to 3, the second inverted; the others
    // keep the plain range.
    EXPECT_FLOAT_EQ(record(kSerial).axisValue(0), 999.0f);
    EXPECT_FLOAT_EQ(record(kSerial).axisValue(1), -999.0f);
    EXPECT_FLOAT_EQ(record(kSerial).axisValue(5), 165.0f);
    // The port's first channel: 20 above its centre of 540 over a range of 170.
    EXPECT_FLOAT_EQ(record(kPort).axisValue(0), 117.0f);
    EXPECT_FLOAT_EQ(record(kStick).axisValue(0), 500.0f);
    EXPECT_FLOAT_EQ(record(kStick).axisValue(1), -1000.0f);
    EXPECT_FLOAT_EQ(record(kStick).axisValue(6), 0.0f) << "an axis the stick lacks";
    EXPECT_FLOAT_EQ(record(kAbsentStick).axisValue(0), 0.0f) << "no such joystick";
    EXPECT_FLOAT_EQ(record(app::kKeyboardController).axisValue(3), 640.0f) << "keyboard flying writes it";

    // Small moves: the port (always) and the flagged stick move toward them by d x d / 100.
    sticks.at(0)->setAxis(0, screenstest::sdlAxis(520));
    poll(flight, 562);
    EXPECT_FLOAT_EQ(previous(kPort).axisValue(0), 117.0f);
    EXPECT_FLOAT_EQ(record(kPort).axisValue(0), 118.0f) << "129 smoothed from 117";
    EXPECT_FLOAT_EQ(previous(kStick).axisValue(0), 500.0f);
    EXPECT_FLOAT_EQ(record(kStick).axisValue(0), 503.0f) << "520 smoothed from 500";
    EXPECT_FLOAT_EQ(record(kSerial).axisValue(0), 999.0f);

    // Closed interfaces read 0.
    flight.release();
    flight.readInputs();
    EXPECT_FLOAT_EQ(record(kSerial).axisValue(0), 0.0f);
    EXPECT_FLOAT_EQ(record(kPort).axisValue(0), 0.0f);
    EXPECT_FLOAT_EQ(record(kStick).axisValue(1), -1000.0f) << "the joystick is no transmitter";
}

}  // namespace
