/*
 * Reads a ring of edge timestamps from the pulse device, decodes it into channel widths and feeds
 * these to a controller record. Opening takes two enabling requests, and closing undoes those that
 * succeeded. Each read saves the old channels and then either decodes the new stamps or clears the
 * widths, and lastReadOk tells feedControllerRecord which of the two happened.
 */
#include "engine/input/transmitter_port.h"

#include <algorithm>

namespace input {

namespace {
// The remainder of a negative number is negative in C++, so kPulseSlots is added: -1 becomes the
// last slot.
constexpr int wrap(int i) { return (i % kPulseSlots + kPulseSlots) % kPulseSlots; }
}  // namespace

void PulseFrameDecoder::decode(const ppm::Stamps& stamps) {
    const int oldest = static_cast<int>(std::min_element(stamps.begin(), stamps.end()) - stamps.begin());
    const int newest = static_cast<int>(std::max_element(stamps.begin(), stamps.end()) - stamps.begin());
    for (int k = 1; k < kPulseSlots; ++k) {
        const int i = wrap(oldest + k);
        // Slot i holds the time from the stamp before it up to its own. Adding 5 rounds to the
        // nearest unit: 15004 gives 1500 and 15005 gives 1501.
        interval[static_cast<std::size_t>(i)] =
            (stamps[static_cast<std::size_t>(i)] - stamps[static_cast<std::size_t>(wrap(i - 1))] + 5) / 10;
    }
    interval[static_cast<std::size_t>(oldest)] = 0;

    const std::uint64_t longest = *std::max_element(interval.begin(), interval.end());
    const auto threshold = static_cast<std::uint64_t>(0.9 * static_cast<double>(longest));
    bool inFrame = false;
    int counted = 0;
    int index = newest;
    // Walks back in time from the newest stamp. The first gap met ends the frame and the second
    // one precedes it: with gaps at slots 13 and 4, slots 12 down to 5 are counted, and channels 0
    // to 7 are then copied forwards from slots 5 to 12. Channels past the count keep their earlier
    // widths.
    for (int step = 0; step < kPulseSlots; ++step, index = wrap(index - 1)) {
        const bool gap = interval[static_cast<std::size_t>(index)] > threshold;
        if (!inFrame) {
            inFrame = gap;
            continue;
        }
        if (!gap) {
            ++counted;
            continue;
        }
        const int first = wrap(index + 1);
        for (int c = 0; c < counted; ++c) {
            channel[static_cast<std::size_t>(c)] = interval[static_cast<std::size_t>(wrap(first + c))];
        }
        count = counted;
        return;
    }
    count = 0;
}

void PulseFrameDecoder::clearChannels() { channel.fill(0); }

TransmitterPort::~TransmitterPort() { closeTransmitterPort(); }

int TransmitterPort::openTransmitterPort(const std::string& devicePath) {
    closeTransmitterPort();
    ppm::DeviceError error = ppm::DeviceError::None;
    device = opener.open(devicePath, error);
    if (device == nullptr) {
        return error == ppm::DeviceError::AccessDenied ? 3 : 1;
    }
    error = device->request(ppm::kEnableFirst);
    if (error != ppm::DeviceError::None) {
        closeTransmitterPort();
        return error == ppm::DeviceError::AccessDenied ? 3 : error == ppm::DeviceError::OutOfMemory ? 5 : 2;
    }
    // Set only after the request succeeded, since closeTransmitterPort uses the flags to choose
    // what to undo.
    firstEnabled = true;
    error = device->request(ppm::kEnableSecond);
    if (error != ppm::DeviceError::None) {
        closeTransmitterPort();
        return error == ppm::DeviceError::OutOfMemory ? 5 : 4;
    }
    secondEnabled = true;
    return 0;
}

void TransmitterPort::closeTransmitterPort() {
    if (device != nullptr) {
        // The requests are undone in reverse order, and before the device is released, as they
        // need it open.
        if (secondEnabled) {
            (void)device->request(ppm::kDisableSecond);
        }
        if (firstEnabled) {
            (void)device->request(ppm::kDisableFirst);
        }
    }
    device.reset();
    firstEnabled = secondEnabled = lastReadOk = false;
    lastStamps.fill(0);
    decoder = PulseFrameDecoder{};
    previous.fill(0);
}

bool TransmitterPort::readTransmitterPort() {
    previous = decoder.channels();
    ppm::Stamps stamps{};
    lastReadOk = device != nullptr && device->read(stamps);
    if (!lastReadOk) {
        decoder.clearChannels();
        return false;
    }
    lastStamps = stamps;
    decoder.decode(stamps);
    return true;
}

std::uint32_t TransmitterPort::transmitterPortChannel(int channel) const {
    if (channel < 0 || channel >= kPulseSlots) {
        return 0;
    }
    return static_cast<std::uint32_t>(decoder.channels()[static_cast<std::size_t>(channel)]);
}

void TransmitterPort::feedControllerRecord(ControllerRecord& record) const {
    for (int axis = 0; axis < kAxisCount; ++axis) {
        // Without a good read the value is set directly, passing by calibration and inversion.
        if (lastReadOk) {
            // Widths are far below 2^31 in any sensible unit; a wild one must not wrap negative.
            const auto width = std::min<std::uint32_t>(transmitterPortChannel(axis), 0x7FFFFFFF);
            record.setRawAxis(axis, static_cast<int>(width));
        } else {
            record.setAxisValue(axis, 0.0f);
        }
    }
}

}  // namespace input
