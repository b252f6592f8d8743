#pragma once
// The screens fixture with every kind of input device a binding or a calibration can come
// from: scripted keys and mouse, SDL's virtual joysticks read through the SDL backend, a
// pseudo-terminal standing in for the COM1 serial transmitter and a recorded pulse port.

#include <chrono>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "app/services.h"
#include "app/settings.h"
#include "engine/input/input_engine.h"
#include "engine/input/serial_transmitter.h"
#include "engine/input/transmitters.h"
#include "platform/input/scripted_input_backend.h"
#include "platform/input/sdl_input_backend.h"
#include "platform/input/sdl_virtual_joystick.h"
#include "platform/ppm/pulse_device.h"
#include "platform/serial/serial_port.h"
#include "tests/screens/screens_fixture.h"

namespace screenstest {

// Keyboard and mouse from the script, joysticks from SDL.
class ScriptedKeysSdlJoysticks final : public input::InputBackend {
public:
    explicit ScriptedKeysSdlJoysticks(std::unique_ptr<input::ScriptedInputBackend> scripted)
        : keys(std::move(scripted)), sticks(input::createSdlInputBackend()) {}

    Status createKeyboard() override { return keys->createKeyboard(); }
    Status createMouse(bool foreground, bool exclusive) override { return keys->createMouse(foreground, exclusive); }
    Status readKeyboard(std::array<std::uint8_t, input::kKeyCount>& k) override { return keys->readKeyboard(k); }
    Status readMouse(std::array<std::uint8_t, input::kMouseButtonCount>& b) override { return keys->readMouse(b); }
    Status acquireKeyboard() override { return keys->acquireKeyboard(); }
    Status acquireMouse() override { return keys->acquireMouse(); }
    void releaseKeyboardAndMouse() override { keys->releaseKeyboardAndMouse(); }
    Status enumerateJoysticks(std::vector<input::JoystickInfo>& found) override {
        return sticks->enumerateJoysticks(found);
    }
    Status openJoystick(int index, input::JoystickInfo& info) override { return sticks->openJoystick(index, info); }
    Status readJoystick(int index, input::JoystickState& state) override { return sticks->readJoystick(index, state); }
    Status acquireJoystick(int index) override { return sticks->acquireJoystick(index); }
    void closeJoysticks() override { sticks->closeJoysticks(); }

private:
    std::unique_ptr<input::ScriptedInputBackend> keys;
    std::unique_ptr<input::InputBackend> sticks;
};

// SDL axis units for a calibrated joystick reading of -1000..1000.
inline int sdlAxis(int reading) { return reading >= 1000 ? 32767 : reading * 32768 / 1000; }

// A pulse ring of one frame repeated: the synchronisation gap, then the channel widths in
// the program's unit (driver units / 10).
inline ppm::Stamps pulseStamps(const std::vector<std::uint64_t>& widths) {
    std::vector<std::uint64_t> gaps{90000};
    for (const std::uint64_t w : widths) gaps.push_back(w * 10);
    ppm::Stamps s{};
    s[0] = 1000;
    for (std::size_t i = 1; i < s.size(); ++i) s[i] = s[i - 1] + gaps[(i - 1) % gaps.size()];
    return s;
}

class InputDevicesFixture : public ScreensFixture {
protected:
    InputDevicesFixture() {
        auto scripted = std::make_unique<input::ScriptedInputBackend>();
        keys = scripted.get();
        input = std::make_unique<input::InputEngine>(std::make_unique<ScriptedKeysSdlJoysticks>(std::move(scripted)));
        EXPECT_EQ(input->createKeyboard(), S_OK);
        EXPECT_EQ(input->createMouse(true, false), S_OK);
        app::services().input = input.get();
        app::Settings& s = app::globalSettings();
        s.serialDevicePaths[0] = cable.devicePath();
        s.pulseDevicePath = "/dev/qx-pulse-test";
    }
    ~InputDevicesFixture() override {
        input::closeTransmitters(input::transmitterPlaces());
        app::services().input = nullptr;
        input.reset();
    }

    // Attaches `count` virtual joysticks (each with `axes` axes, 8 buttons and a hat) and
    // opens them in the input engine.
    void attachSticks(int count, int axes) {
        for (int i = 0; i < count; ++i) {
            sticks.push_back(std::make_unique<input::VirtualJoystick>(axes, 8, 1));
            ASSERT_TRUE(sticks.back()->ok());
        }
        input->releaseJoysticks();
        (void)input->openJoysticks();
        ASSERT_EQ(input->joystickCount(), count);
    }

    // A 36-byte frame of the serial transmitter: switch bits and eight channel bytes.
    void sendSerialFrame(std::uint8_t switches, std::uint8_t channel) {
        input::SerialFrame frame{};
        frame[1] = switches;
        for (int c = 0; c < 8; ++c) frame[static_cast<std::size_t>(2 + c)] = channel;
        ASSERT_TRUE(cable.write(frame));
    }

    // The pseudo-terminal delivers a moment after the write: frames that wait for it
    // give it real time.
    static void letBytesArrive() { std::this_thread::sleep_for(std::chrono::milliseconds(3)); }

    serial::PseudoTerminal cable;
    ppm::RecordingPulseOpener pulses;
    std::vector<std::unique_ptr<input::VirtualJoystick>> sticks;
};

}  // namespace screenstest
