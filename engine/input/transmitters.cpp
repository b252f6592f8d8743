/*
 * Opens and closes one shared set of transmitter interfaces and steadies the axis values of
 * controller records. Opening fills just the empty places, so a repeated call keeps the existing
 * objects, while closing empties the places so that the next open builds new ones. Smoothing
 * touches none of this state and works only on the two records it is given.
 */
#include "engine/input/transmitters.h"

#include <cmath>
#include <cstdlib>

namespace input {

TransmitterPlaces& transmitterPlaces() {
    static TransmitterPlaces places;
    return places;
}

void openTransmitters(TransmitterPlaces& places, const TransmitterDevicePaths& paths, ppm::PulseDeviceOpener& opener) {
    if (places.serial[0] == nullptr) {
        places.serial[0] = std::make_unique<SerialTransmitter>();
        (void)places.serial[0]->openSerialTransmitter(1, paths.serial[0]);
    }
    if (places.port == nullptr) {
        places.port = std::make_unique<TransmitterPort>(opener);
        (void)places.port->openTransmitterPort(paths.pulse);
    }
}

void closeTransmitters(TransmitterPlaces& places) {
    for (auto& place : places.serial) {
        place.reset();
    }
    places.port.reset();
}

void smoothChannels(const ControllerRecord& previous, ControllerRecord& current) {
    for (int axis = 0; axis < kAxisCount; ++axis) {
        const float before = previous.axisValue(axis);
        float v = current.axisValue(axis);
        // Both lie in -1000..1000, so the difference converts safely.
        const int d = static_cast<int>(std::trunc(before - v));
        const int magnitude = std::abs(d);
        if (magnitude >= 1 && magnitude < 100) {
            const double scaled = magnitude * static_cast<double>(0.01f);
            // The single-precision 0.01 lies slightly below 0.01, so exact squares round down: a
            // move from 500 to 450 has magnitude 50, gives 24.99 and so a step of 24, and the axis
            // ends at 476. Magnitudes 1 to 10 give step 0 and hold the previous value.
            const auto step = static_cast<float>(std::trunc(scaled * scaled * 100.0));
            v = before >= v ? before - step : before + step;
        }
        if (v > -10.0f && v < 10.0f) {
            v = 0.0f;
        }
        current.setAxisValue(axis, v);
    }
}

}  // namespace input
