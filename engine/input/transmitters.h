#pragma once
// The process-wide transmitter places: COM1 to COM4 and the transmitter port, empty at start.
// The flight screens and the key configuration screen open them when they load and close
// them when they release. Main thread only.

#include <array>
#include <memory>
#include <string>

#include "engine/input/controller_record.h"
#include "engine/input/serial_transmitter.h"
#include "engine/input/transmitter_port.h"

namespace input {

inline constexpr int kSerialPlaces = 4;

// Device paths from the settings: COM1 to COM4, and the pulse-timing device (empty: none).
struct TransmitterDevicePaths {
    std::array<std::string, kSerialPlaces> serial;
    std::string pulse;
};

struct TransmitterPlaces {
    std::array<std::unique_ptr<SerialTransmitter>, kSerialPlaces> serial;
    std::unique_ptr<TransmitterPort> port;
};

[[nodiscard]] TransmitterPlaces& transmitterPlaces();

// Fills the COM1 place and the port place when they are empty and opens them. Open failures
// are not reported: a failed interface stays in its place, closed, and reads as zero.
void openTransmitters(TransmitterPlaces& places, const TransmitterDevicePaths& paths,
                      ppm::PulseDeviceOpener& opener = ppm::deviceFileOpener());
// Deletes every interface and empties the places.
void closeTransmitters(TransmitterPlaces& places);

// Smooths the transmitter's jitter: an axis that moved by 1 to 99 since the previous frame
// moves from its previous value by only d x d / 100 (rounded down through the single-precision
// 0.01), a larger move is taken as it is, and values within 10 of the centre become 0.
void smoothChannels(const ControllerRecord& previous, ControllerRecord& current);

}  // namespace input
