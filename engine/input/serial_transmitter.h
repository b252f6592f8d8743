#pragma once
// A transmitter interface box on a serial port (controllers 1 to 4, COM1 to COM4): it sends
// 36-byte frames, byte 1 the switch bits, bytes 2 to 9 the eight channels 0..255. At 9600
// baud a frame takes longer than a frame of the program, so bytes are gathered across reads
// and only whole frames are published. Main thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/serial/serial_port.h"

namespace input {

inline constexpr std::size_t kSerialFrameBytes = 36;
using SerialFrame = std::array<std::uint8_t, kSerialFrameBytes>;

class SerialTransmitter {
public:
    SerialTransmitter() = default;
    ~SerialTransmitter() = default;
    SerialTransmitter(const SerialTransmitter&) = delete;
    SerialTransmitter& operator=(const SerialTransmitter&) = delete;

    // Opens COM`portNumber` at the device path its setting names: 0, 2 when there is no such
    // device (or no path), 3 for any other failure (busy, refused, not a serial port).
    [[nodiscard]] int openSerialTransmitter(int portNumber, const std::string& devicePath);
    void closeSerialTransmitter();
    // Keeps the previous frame and takes what has arrived; the newest whole frame becomes the
    // current one. False, with a zero frame, when the port is closed or failed.
    bool readSerialTransmitter();

    // 0 outside 0..7.
    [[nodiscard]] int serialChannel(int channel) const;
    // Switches 0..7; false outside.
    [[nodiscard]] bool serialSwitchHeld(int button) const;
    [[nodiscard]] bool serialSwitchPressed(int button) const;

    [[nodiscard]] int portNumber() const { return port; }
    [[nodiscard]] bool isOpen() const { return device != nullptr; }
    [[nodiscard]] const SerialFrame& currentFrame() const { return current; }
    [[nodiscard]] const SerialFrame& previousFrame() const { return previous; }
    // Bytes of a frame still being received.
    [[nodiscard]] std::size_t pendingBytes() const { return partialCount; }

private:
    void take(std::span<const std::uint8_t> bytes);

    std::unique_ptr<serial::SerialPort> device;
    int port = 0;
    SerialFrame current{};
    SerialFrame previous{};
    SerialFrame partial{};
    std::size_t partialCount = 0;
};

}  // namespace input
