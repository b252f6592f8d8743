/*
 * Gathers the bytes of a serial transmitter into whole frames and answers channel and switch
 * questions from the newest one. Each read first moves the current frame to previous, so a switch
 * press is the difference between two reads.
 */
#include "engine/input/serial_transmitter.h"

namespace input {

namespace {
// A poll takes at most this much of a backlog; at 9600 baud that is seconds of frames.
constexpr int kMaxChunksPerRead = 16;
}  // namespace

int SerialTransmitter::openSerialTransmitter(int portNumber, const std::string& devicePath) {
    closeSerialTransmitter();
    serial::OpenError error = serial::OpenError::None;
    device = serial::SerialPort::open(devicePath, error);
    if (device == nullptr) {
        return error == serial::OpenError::NotFound ? 2 : 3;
    }
    port = portNumber;
    return 0;
}

void SerialTransmitter::closeSerialTransmitter() {
    device.reset();
    port = 0;
    partialCount = 0;
    current.fill(0);
}

// The count survives between calls: 50 bytes arriving with none pending publish one frame and
// leave 14 waiting for the next 22.
void SerialTransmitter::take(std::span<const std::uint8_t> bytes) {
    for (const std::uint8_t b : bytes) {
        partial[partialCount++] = b;
        if (partialCount == kSerialFrameBytes) {
            current = partial;
            partialCount = 0;
        }
    }
}

bool SerialTransmitter::readSerialTransmitter() {
    // This happens even when nothing new arrives; current then equals previous, so a held switch
    // counts as pressed for one read only.
    previous = current;
    if (device == nullptr) {
        current.fill(0);
        return false;
    }
    std::array<std::uint8_t, 256> chunk{};
    for (int i = 0; i < kMaxChunksPerRead; ++i) {
        const long n = device->read(chunk);
        if (n < 0) {
            current.fill(0);
            // Half a frame from before the failure must not be joined to bytes that arrive later.
            partialCount = 0;
            return false;
        }
        if (n == 0) {
            break;
        }
        take(std::span(chunk.data(), static_cast<std::size_t>(n)));
    }
    return true;
}

int SerialTransmitter::serialChannel(int channel) const {
    return (channel >= 0 && channel < 8) ? current[static_cast<std::size_t>(2 + channel)] : 0;
}

bool SerialTransmitter::serialSwitchHeld(int button) const {
    return button >= 0 && button < 8 && ((current[1] >> button) & 1) != 0;
}

bool SerialTransmitter::serialSwitchPressed(int button) const {
    // The held test comes first and also rejects a button outside 0..7 before the shift.
    return serialSwitchHeld(button) && ((previous[1] >> button) & 1) == 0;
}

}  // namespace input
